#pragma once
// Fax pages for the tests: bilevel pictures 1728 pixels wide, written to TIFF
// files and decoded again with libtiff.
#include <cstdint>
#include <string>
#include <vector>

namespace faxtest {

struct Bitmap {
    int width = 1728;
    int height = 0;
    std::vector<uint8_t> bits;  // rows of width / 8 bytes, first pixel in the top bit, 1 black
    bool operator==(const Bitmap& o) const { return width == o.width && height == o.height && bits == o.bits; }
};

// A page of `height` lines: blank bands, text-like blocks and lines that
// differ from their neighbours, so both codings have work to do.
Bitmap TestPage(int height, int seed);

enum class Coding { T4OneD, T4TwoD, T6 };

struct TiffOptions {
    Coding coding = Coding::T4OneD;
    bool fine = false;
    bool bigEndian = false;
    int fillOrder = 1;
};

// One strip per page; false when libtiff failed.
bool WriteFaxTiff(const std::string& path, const std::vector<Bitmap>& pages, const TiffOptions& o);
// Every page of a fax TIFF; `error` says why decoding failed (pages then empty).
std::vector<Bitmap> DecodeFaxTiff(const std::string& path, std::string* error = nullptr);
// ImageLength and T4Options/Compression of each page as libtiff reads them.
struct PageTags {
    uint32_t length = 0;
    uint16_t compression = 0;
    uint32_t t4Options = 0;
    float yResolution = 0;
    uint32_t rowsPerStrip = 0;
};
std::vector<PageTags> ReadPageTags(const std::string& path);
// A one-page file whose strip is exactly `data`, written by the engine's own
// TIFF writer; false when it could not be written.
bool WriteRawPage(const std::string& path, const std::vector<uint8_t>& data, uint32_t lines,
                  uint16_t compression = 3, bool twoD = false, bool fine = false);
// The coded data of each page's strip, as stored in the file.
std::vector<std::vector<uint8_t>> RawStrips(const std::string& path);

}  // namespace faxtest
