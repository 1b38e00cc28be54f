// Composition: one picture drawn into another, plain, masked, blended or as a shadow.
#include <algorithm>
#include <vector>

#include "image/ImageObject.h"

// Depths of 16 bits and up store the colour itself, blue first for 24 and 32. Below that,
// NearestIndex picks a table entry, so m_nearest has to be allocated before the call, as BlitImage
// does.
void CImageObject::WriteColor(const image::BlockView& v, uint8_t* row, int x, image::Rgb c)
{
    switch (v.bits) {
    case 16: image::Put16(row + 2 * x, image::Encode16(c.r, c.g, c.b)); break;
    case 24: row[3 * x] = c.b, row[3 * x + 1] = c.g, row[3 * x + 2] = c.r; break;
    case 32: row[4 * x] = c.b, row[4 * x + 1] = c.g, row[4 * x + 2] = c.r, row[4 * x + 3] = 0; break;
    default: image::SetIndexAt(v.bits, row, x, NearestIndex(c.r, c.g, c.b, v.table, v.entries));
    }
}

int CImageObject::BlitImage(CImageObject* source, int x, int y, int kind, int parameter, int sx, int sy, int w, int h)
{
    image::BlockView d, s;
    if (sx < 0 || sy < 0 || !source || kind < kBlitPlain || kind > kBlitShadowed) return 0;
    if (!image::Describe(m_block, d) || !image::Describe(source->m_block, s) || d.bits < 8 || s.bits < 8) return 0;
    // A picture drawn into itself is read from a copy, so that no pixel is read
    // after it was written.
    image::ImageBlock copy;
    if (source == this) {
        copy = m_block.Clone();
        if (!copy) {
            m_lastError = kNoMemory;
            return 0;
        }
        // From here s reads the copy while d still writes the live block.
        image::Describe(copy, s);
    }
    if (w == -1) w = s.width;
    if (h == -1) h = s.height;
    // An explicit colour is packed with red in the low byte: 0x0000FF means pure red. For a
    // shadow, parameter is the shade factor, so the key colour comes from the source's top left
    // pixel instead.
    const image::Rgb transparent =
        parameter == -1 || kind == kBlitShadowed
            ? image::ReadPixel(s, s.TopRow(0), 0)
            : image::Rgb{uint8_t(parameter & 0xFF), uint8_t((parameter >> 8) & 0xFF), uint8_t((parameter >> 16) & 0xFF)};
    // Clips against the right and bottom edges. Drawing 20 columns at x = 90 into a width of 100
    // leaves 10. A negative x or y does not shrink the count; the loops skip those leading pixels.
    // The 64-bit sums cannot overflow on extreme coordinates.
    const int64_t cw = std::min({int64_t(w), int64_t(s.width), int64_t(d.width) - x, int64_t(s.width) - sx});
    const int64_t ch = std::min({int64_t(h), int64_t(s.height), int64_t(d.height) - y, int64_t(s.height) - sy});
    if (cw <= 0 || ch <= 0) return 0;
    m_nearest.Free();
    if (!m_nearest.Allocate()) {
        m_lastError = kNoMemory;
        return 0;
    }
    int p = parameter;
    // p is the percentage of the destination that remains. With p = 30, a destination value of 200
    // and a source value of 100 give (6000 + 7000) / 100 = 130.
    if (kind == kBlitBlended) p = p < 0 ? 1 : p > 99 ? 99 : p;
    // A shadow factor other than the interface's -1 can leave 0..255: limited.
    auto shade = [&](int c) { return uint8_t(std::clamp<int64_t>(((c - 80) * int64_t(parameter) + 8000) / 100, 0, 255)); };
    std::vector<image::Rgb> src(static_cast<size_t>(cw));
    for (int k = 0; k < ch; ++k) {
        const int64_t dy = int64_t(y) + k;
        if (dy < 0) continue;
        image::ReadRow(s, s.TopRow(sy + k), sx, int(cw), src.data());
        uint8_t* row = d.TopRow(int(dy));
        for (int j = 0; j < cw; ++j) {
            const int64_t dx = int64_t(x) + j;
            if (dx < 0) continue;
            const image::Rgb c = src[size_t(j)];
            switch (kind) {
            case kBlitPlain: WriteColor(d, row, int(dx), c); break;
            case kBlitMasked:
                if (!(c == transparent)) WriteColor(d, row, int(dx), c);
                break;
            case kBlitBlended: {
                const image::Rgb t = image::ReadPixel(d, row, int(dx));
                WriteColor(d, row, int(dx),
                           {uint8_t((p * t.r + (100 - p) * c.r) / 100), uint8_t((p * t.g + (100 - p) * c.g) / 100),
                            uint8_t((p * t.b + (100 - p) * c.b) / 100)});
                break;
            }
            default:
                // For a shadow the source is just a stencil: its colour decides whether the
                // destination pixel is shaded, never what is written. A factor of 50 turns 200
                // into (120 * 50 + 8000) / 100 = 140; -1 flattens any value to 78..80.
                if (!(c == transparent)) {
                    const image::Rgb t = image::ReadPixel(d, row, int(dx));
                    WriteColor(d, row, int(dx), {shade(t.r), shade(t.g), shade(t.b)});
                }
            }
        }
    }
    return 1;
}
