// The tone and colour operations of the image processor.
#include <algorithm>
#include <cstring>
#include <vector>

#include "ImageProcessor.h"
#include "image/ImageObject.h"

using image::BlockView;
using image::Rgb;

namespace {

struct Rect {
    int x1, y1, x2, y2, whole, small;
};

Rect Normalized(const CImageObject& img, int x1, int y1, int x2, int y2)
{
    Rect r{x1, y1, x2, y2, 0, 0};
    img.NormalizeRect(r.x1, r.y1, r.x2, r.y2, &r.whole, &r.small);
    return r;
}

// Every table entry through f; the display palette follows the table, and the
// nearest-colour cache, whose answers were for the old table, is emptied.
template <class F>
void ChangeTable(CImageObject& img, const BlockView& v, F f)
{
    for (int i = 0; i < v.entries; ++i) image::SetTableColor(v.table, i, f(image::TableColor(v.table, i)));
    img.SetDisplayPalette(CImageObject::MakeLogPalette(v.table, v.entries));
    img.FreeNearestCache();
}

// Every pixel of the rectangle of an indexed picture takes the table entry
// nearest to f of its colour. oldTable: the table its indices meant (null: the current one).
template <class F>
void RemapPixels(CImageObject& img, const BlockView& v, const Rect& r, F f, const uint8_t* oldTable = nullptr)
{
    const uint8_t* from = oldTable ? oldTable : v.table;
    for (int y = r.y1; y <= r.y2; ++y) {
        uint8_t* row = v.TopRow(y);
        for (int x = r.x1; x <= r.x2; ++x) img.WriteColor(v, row, x, f(image::TableColor(from, image::IndexAt(v.bits, row, x))));
    }
}

// Every pixel of the rectangle of a 16-, 24- or 32-bit picture through f, in
// place; clearFourth writes the fourth byte of 32-bit pixels as 0.
template <class F>
void ChangeDeepPixels(const BlockView& v, const Rect& r, F f, bool clearFourth)
{
    const int bytes = v.bits / 8;
    for (int y = r.y1; y <= r.y2; ++y) {
        uint8_t* row = v.TopRow(y);
        for (int x = r.x1; x <= r.x2; ++x) {
            uint8_t* p = row + x * bytes;
            const Rgb c = f(image::ReadPixel(v, row, x));
            if (bytes == 2) {
                image::Put16(p, image::Encode16(c.r, c.g, c.b));
                continue;
            }
            p[0] = c.b, p[1] = c.g, p[2] = c.r;
            if (bytes == 4 && clearFourth) p[3] = 0;
        }
    }
}

// A colour operation over a rectangle: the table way for whole indexed
// pictures, the pixel way for parts of them, in place above 8 bits. A deep
// picture that still keeps the palette of an earlier reduction shows that
// palette again when most of it changed.
template <class F>
void ChangeColors(CImageObject& img, const BlockView& v, const Rect& r, F f)
{
    if (v.bits <= 8) {
        if (r.whole) ChangeTable(img, v, f);
        else RemapPixels(img, v, r, f);
        return;
    }
    ChangeDeepPixels(v, r, f, false);
    if ((r.whole || !r.small) && !img.GetReducedPalette().entries.empty()) img.SetDisplayPalette(img.GetReducedPalette());
}

// Raises or lowers all three components one step at a time until the
// colour's luminance reaches the target.
Rgb AdjustTo(Rgb c, int target)
{
    int rgb[3] = {c.r, c.g, c.b};
    if (image::Luminance(c) < target)
        while (image::Luminance(rgb[0], rgb[1], rgb[2]) < target)
            for (int& k : rgb) k = std::min(k + 1, 255);
    else
        while (image::Luminance(rgb[0], rgb[1], rgb[2]) > target)
            for (int& k : rgb) k = std::max(k - 1, 0);
    return {uint8_t(rgb[0]), uint8_t(rgb[1]), uint8_t(rgb[2])};
}

}  // namespace

bool CImageProcessor::BuildHistogram(CImageObject& image, int x1, int y1, int x2, int y2, Histogram& h)
{
    BlockView v;
    if (!image.View(v)) return false;
    const Rect r = Normalized(image, x1, y1, x2, y2);
    h.fill(0);
    std::vector<Rgb> row(size_t(r.x2 - r.x1 + 1));
    for (int y = r.y1; y <= r.y2; ++y) {
        image::ReadRow(v, v.TopRow(y), r.x1, int(row.size()), row.data());
        for (const Rgb& c : row) {
            ++h[size_t(image::Luminance(c))];
            ++h[256 + size_t(c.b)];
            ++h[512 + size_t(c.g)];
            ++h[768 + size_t(c.r)];
        }
    }
    h[0] = h[256] = h[512] = h[768] = 0;
    const int64_t largest = *std::max_element(h.begin(), h.begin() + 1024);
    if (largest == 0) return false;  // every pixel black: nothing to scale by
    for (int i = 0; i < 1024; ++i) h[size_t(i)] = int(int64_t(h[size_t(i)]) * 255 / largest);
    h[kMaximum] = *std::max_element(h.begin(), h.begin() + 1024);
    h[kThreshold] = h[kMaximum] / 25;
    int low = 256, high = -1;
    for (int i = 0; i < 256 && low == 256; ++i)
        if (h[size_t(i)] >= h[kThreshold]) low = i;
    for (int i = 255; i >= 0 && high == -1; --i)
        if (h[size_t(i)] >= h[kThreshold]) high = i;
    h[kLow] = std::min(low, 255);
    h[kHigh] = std::max(high, 0);
    return true;
}

int CImageProcessor::EqualizeContrast(int x1, int y1, int x2, int y2, int factor, CImageObject* image)
{
    CImageObject* img = Use(image);
    BlockView v;
    if (!img || !img->View(v) || v.bits == 1) return 0;
    const Rect r = Normalized(*img, x1, y1, x2, y2);
    Histogram h;
    if (!BuildHistogram(*img, r.x1, r.y1, r.x2, r.y2, h)) return 0;
    const int t = h[kLow], o = h[kHigh];
    if (!(t < 253 || o > 2)) return 0;
    int lo = 0, hi = 255;
    if (factor != -1) {
        lo = std::clamp(t * (200 - factor) / 100, 0, 255);
        hi = std::clamp(255 - (255 - o) * (200 - factor) / 100, 0, 255);
        while (lo > hi) --lo, ++hi;
        lo = std::min(lo, 255);
        hi = std::max(hi, 0);
    }
    const double F = 256.0 / (o - t + 1), G = (hi - lo + 1) / 256.0;
    auto adjust = [&](Rgb c) {
        const int J = std::max(image::Luminance(c) - t, 0);
        return AdjustTo(c, std::min(int((lo + F * J) * G), 255));
    };
    if (v.bits > 8) {
        ChangeDeepPixels(v, r, adjust, true);
        return 1;
    }
    const std::vector<uint8_t> before(v.table, v.table + 4 * v.entries);
    if (r.whole || !r.small) {
        const int threshold = h[kThreshold];
        ChangeTable(*img, v, [&](Rgb c) { return image::Luminance(c) <= threshold ? Rgb{} : adjust(c); });
    }
    if (r.whole) return 1;
    if (!r.small) {
        // The table changed under the pixels outside the rectangle: each takes
        // the entry nearest to the colour it had, so it keeps its look.
        for (int y = 0; y < v.height; ++y) {
            uint8_t* row = v.TopRow(y);
            for (int x = 0; x < v.width; ++x) {
                if (y >= r.y1 && y <= r.y2 && x >= r.x1 && x <= r.x2) continue;
                img->WriteColor(v, row, x, image::TableColor(before.data(), image::IndexAt(v.bits, row, x)));
            }
        }
    }
    RemapPixels(*img, v, r, adjust, before.data());
    return 1;
}

int CImageProcessor::ChangeContrast(int factor, int x1, int y1, int x2, int y2, CImageObject* image)
{
    CImageObject* img = Use(image);
    if (!img || !img->IsLoaded() || img->GetBits() == 1) return 0;
    if (factor == 100) return 1;
    return EqualizeContrast(x1, y1, x2, y2, factor, img);
}

void CImageProcessor::ScaleColor(int factor, int& c1, int& c2, int& c3)
{
    for (int* c : {&c1, &c2, &c3}) {
        const int e = factor * *c / 100;
        *c = e > 255 ? 255 : (e == 0 && factor > 100) ? factor * 255 / 100 - 256 : e;
    }
}

int CImageProcessor::ChangeBrightness(int factor, int x1, int y1, int x2, int y2, CImageObject* image)
{
    CImageObject* img = Use(image);
    BlockView v;
    if (!img || !img->View(v) || v.bits == 1) return 0;
    if (factor == 100) return 1;
    factor = std::clamp(factor, 0, 200);
    ChangeColors(*img, v, Normalized(*img, x1, y1, x2, y2), [factor](Rgb c) {
        int r = c.r, g = c.g, b = c.b;
        ScaleColor(factor, r, g, b);
        return Rgb{uint8_t(r), uint8_t(g), uint8_t(b)};
    });
    img->SetLastError(CImageObject::kOk);
    return 1;
}

int CImageProcessor::ReverseColors(int x1, int y1, int x2, int y2, CImageObject* image)
{
    CImageObject* img = Use(image);
    BlockView v;
    if (!img || !img->View(v)) return 0;
    const Rect r = Normalized(*img, x1, y1, x2, y2);
    if (v.bits == 1) {
        for (int y = r.y1; y <= r.y2; ++y)
            for (int x = r.x1; x <= r.x2; ++x) v.TopRow(y)[x >> 3] ^= uint8_t(0x80 >> (x & 7));
    } else {
        ChangeColors(*img, v, r, [](Rgb c) { return Rgb{uint8_t(255 - c.r), uint8_t(255 - c.g), uint8_t(255 - c.b)}; });
        for (int y = r.y1; v.bits == 32 && y <= r.y2; ++y)  // the fourth byte too
            for (int x = r.x1; x <= r.x2; ++x) v.TopRow(y)[4 * x + 3] ^= 0xFF;
    }
    img->SetLastError(CImageObject::kOk);
    return 1;
}

int CImageProcessor::MakeGray(bool realise, CImageObject* image)
{
    CImageObject* img = Use(image);
    BlockView v;
    if (!img || !img->View(v)) return 0;
    auto grey = [](Rgb c) {
        const uint8_t y = uint8_t(image::Luminance(c));
        return Rgb{y, y, y};
    };
    if (v.bits == 4) {
        ChangeTable(*img, v, grey);
    } else if (v.bits == 8) {
        uint8_t map[256];
        for (int i = 0; i < 256; ++i) map[i] = grey(image::TableColor(v.table, i)).r;
        for (int r = 0; r < v.height; ++r)
            for (uint8_t* p = v.Row(r); p < v.Row(r) + v.width; ++p) *p = map[*p];
        for (int i = 0; i < 256; ++i) image::SetTableColor(v.table, i, {uint8_t(i), uint8_t(i), uint8_t(i)});
        img->FreeNearestCache();
    } else if (v.bits == 16) {
        for (int r = 0; r < v.height; ++r)
            for (int x = 0; x < v.width; ++x) {
                const uint16_t w = image::Get16(v.Row(r) + 2 * x);
                const int g5 = (59 * ((w >> 5) & 31) + 30 * ((w >> 10) & 31) + 11 * (w & 31)) / 100;
                image::Put16(v.Row(r) + 2 * x, uint32_t(g5 * 0x421));
            }
    } else if (v.bits > 16) {
        ChangeDeepPixels(v, Normalized(*img, -1, -1, -1, -1), grey, false);
    }
    if (v.bits > 1) img->SetupPalette();
    if (realise && img->GetPaletteBytes() > 0) img->SelectPalette(nullptr);
    img->SetLastError(CImageObject::kOk);
    return 1;
}

int CImageProcessor::Colorize(int x1, int y1, int x2, int y2, uint32_t color, CImageObject* image)
{
    CImageObject* img = Use(image);
    BlockView v;
    if (!img || !img->View(v) || v.bits == 1) return 0;
    const int cr = color & 0xFF, cg = (color >> 8) & 0xFF, cb = (color >> 16) & 0xFF;
    // 16-bit pictures are coloured like 24-bit ones.
    ChangeColors(*img, v, Normalized(*img, x1, y1, x2, y2), [=](Rgb c) {
        const int y = image::Luminance(c);
        return Rgb{uint8_t(y * cr / 255), uint8_t(y * cg / 255), uint8_t(y * cb / 255)};
    });
    img->SetLastError(CImageObject::kOk);
    return 1;
}
