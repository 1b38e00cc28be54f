#include "FaxPages.h"

#include "fax/TiffFax.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace faxtest {

namespace {

thread_local std::string g_lastError;

void Quiet(const char*, const char* fmt, va_list ap) {
    char buf[512];
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    g_lastError = buf;
}

struct QuietTiff {
    TIFFErrorHandler e, w;
    QuietTiff() : e(TIFFSetErrorHandler(Quiet)), w(TIFFSetWarningHandler(nullptr)) { g_lastError.clear(); }
    ~QuietTiff() {
        TIFFSetErrorHandler(e);
        TIFFSetWarningHandler(w);
    }
};

}  // namespace

Bitmap TestPage(int height, int seed) {
    Bitmap b;
    b.height = height;
    const int stride = b.width / 8;
    b.bits.assign(static_cast<size_t>(stride) * height, 0);
    uint32_t r = 0x9E3779B9u * static_cast<uint32_t>(seed + 1);
    auto next = [&] {
        r ^= r << 13;
        r ^= r >> 17;
        r ^= r << 5;
        return r;
    };
    for (int y = 0; y < height; ++y) {
        const int band = (y / 16) % 4;
        if (band == 0) continue;  // blank band
        uint8_t* row = b.bits.data() + static_cast<size_t>(y) * stride;
        if (band == 1) {
            // text-like: short black runs at varying places
            for (int k = 0; k < 40; ++k) {
                const int x = static_cast<int>(next() % (b.width - 24));
                const int len = 1 + static_cast<int>(next() % 20);
                for (int i = x; i < x + len; ++i) row[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
            }
        } else if (band == 2) {
            // a block that repeats from line to line, with its edges moving
            const int x0 = 100 + (y % 7), x1 = 900 + (y % 5) * 3;
            for (int i = x0; i < x1; ++i) row[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
        } else {
            // one thin line every other row
            if (y % 2 == 0)
                for (int i = 0; i < b.width; i += 3) row[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
        }
    }
    return b;
}

bool WriteFaxTiff(const std::string& path, const std::vector<Bitmap>& pages, const TiffOptions& o) {
    QuietTiff quiet;
    TIFF* t = TIFFOpen(path.c_str(), o.bigEndian ? "wb" : "wl");
    if (!t) return false;
    bool ok = true;
    for (size_t p = 0; p < pages.size() && ok; ++p) {
        const Bitmap& b = pages[p];
        TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(b.width));
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(b.height));
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(t, TIFFTAG_FILLORDER, o.fillOrder == 2 ? FILLORDER_LSB2MSB : FILLORDER_MSB2LSB);
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(b.height));
        TIFFSetField(t, TIFFTAG_XRESOLUTION, 204.0f);
        TIFFSetField(t, TIFFTAG_YRESOLUTION, o.fine ? 196.0f : 98.0f);
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(t, TIFFTAG_PAGENUMBER, static_cast<uint16_t>(p), static_cast<uint16_t>(pages.size()));
        if (o.coding == Coding::T6) {
            TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
        } else {
            TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX3);
            TIFFSetField(t, TIFFTAG_GROUP3OPTIONS, o.coding == Coding::T4TwoD ? GROUP3OPT_2DENCODING : 0);
        }
        std::vector<uint8_t> row(b.width / 8);
        for (int y = 0; y < b.height && ok; ++y) {
            std::copy_n(b.bits.begin() + static_cast<long>(y) * (b.width / 8), row.size(), row.begin());
            ok = TIFFWriteScanline(t, row.data(), static_cast<uint32_t>(y), 0) == 1;
        }
        ok = ok && TIFFWriteDirectory(t) == 1;
    }
    TIFFClose(t);
    return ok;
}

std::vector<Bitmap> DecodeFaxTiff(const std::string& path, std::string* error) {
    QuietTiff quiet;
    std::vector<Bitmap> pages;
    TIFF* t = TIFFOpen(path.c_str(), "r");
    if (!t) {
        if (error) *error = "cannot open: " + g_lastError;
        return {};
    }
    do {
        uint32_t w = 0, h = 0;
        TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
        TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
        Bitmap b;
        b.width = static_cast<int>(w);
        b.height = static_cast<int>(h);
        b.bits.assign(static_cast<size_t>(w / 8) * h, 0);
        for (uint32_t y = 0; y < h; ++y) {
            if (TIFFReadScanline(t, b.bits.data() + static_cast<size_t>(y) * (w / 8), y, 0) != 1 ||
                !g_lastError.empty()) {
                if (error) *error = "page " + std::to_string(pages.size()) + " line " + std::to_string(y) + ": " + g_lastError;
                TIFFClose(t);
                return {};
            }
        }
        pages.push_back(std::move(b));
    } while (TIFFReadDirectory(t));
    TIFFClose(t);
    return pages;
}

std::vector<PageTags> ReadPageTags(const std::string& path) {
    QuietTiff quiet;
    std::vector<PageTags> tags;
    TIFF* t = TIFFOpen(path.c_str(), "r");
    if (!t) return tags;
    do {
        PageTags p;
        TIFFGetField(t, TIFFTAG_IMAGELENGTH, &p.length);
        TIFFGetField(t, TIFFTAG_COMPRESSION, &p.compression);
        TIFFGetField(t, TIFFTAG_GROUP3OPTIONS, &p.t4Options);
        TIFFGetField(t, TIFFTAG_YRESOLUTION, &p.yResolution);
        TIFFGetField(t, TIFFTAG_ROWSPERSTRIP, &p.rowsPerStrip);
        tags.push_back(p);
    } while (TIFFReadDirectory(t));
    TIFFClose(t);
    return tags;
}

bool WriteRawPage(const std::string& path, const std::vector<uint8_t>& data, uint32_t lines, uint16_t compression,
                  bool twoD, bool fine) {
    fax::PageFile f;
    fax::TiffWriter w;
    if (!f.Create(path) || !fax::WriteTiffHeader(f, w) || !f.Write(data.data(), data.size())) return false;
    w.page.imageLength = lines;
    w.page.compression = compression;
    w.page.t4Options = twoD ? 1 : 0;
    w.page.yResolution = fine ? fax::kYResFine : fax::kYResNormal;
    return fax::WriteTiffPage(f, w) == fax::kTiffDirectorySize && f.Close();
}

std::vector<std::vector<uint8_t>> RawStrips(const std::string& path) {
    QuietTiff quiet;
    std::vector<std::vector<uint8_t>> strips;
    TIFF* t = TIFFOpen(path.c_str(), "r");
    if (!t) return strips;
    do {
        uint64_t* counts = nullptr;
        if (!TIFFGetField(t, TIFFTAG_STRIPBYTECOUNTS, &counts) || !counts) break;
        std::vector<uint8_t> data(counts[0]);
        const tmsize_t n = TIFFReadRawStrip(t, 0, data.data(), static_cast<tmsize_t>(data.size()));
        data.resize(n < 0 ? 0 : static_cast<size_t>(n));
        strips.push_back(std::move(data));
    } while (TIFFReadDirectory(t));
    TIFFClose(t);
    return strips;
}

}  // namespace faxtest
