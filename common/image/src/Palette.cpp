/*
 * Builds colour tables and finds the nearest entry for a colour. For a reduced palette,
 * ColorHistogram counts an image's pixels in a 32 x 32 x 32 colour cube, MedianCut splits that
 * cube into boxes and averages each one, and MedianCutPalette turns the resulting triples into a
 * four-byte table. The nearest-colour cache uses the same cell keys as the histogram.
 */
#include "image/Palette.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "image/ImageLoad.h"

namespace image {

namespace {

const Rgb kBaseColors[16] = {
    {255, 255, 255}, {0, 0, 0},       {255, 0, 0},     {0, 0, 255},     {0, 255, 0},     {150, 150, 150},
    {255, 255, 0},   {0, 150, 150},   {150, 0, 150},   {150, 150, 0},   {0, 255, 255},   {255, 0, 255},
    {255, 120, 120}, {120, 255, 120}, {120, 120, 255}, {90, 90, 90},
};

}  // namespace

// Repeats the 16 base colours in groups that get darker by equal steps. With 256 entries there are
// 16 groups: white is 255 in the first and 255 * 1 / 16 = 15 in the last. A count of 2 gives just
// white and black, and a count of 0 or less an empty table.
std::vector<uint8_t> DefaultPalette(int count)
{
    std::vector<uint8_t> t(size_t(std::max(count, 0)) * 4, 0);
    const int groups = (count + 15) / 16;
    for (int i = 0; i < groups; ++i)
        for (int k = 0; k < 16 && 16 * i + k < count; ++k) {
            const Rgb c = kBaseColors[k];
            const int f = groups - i;
            SetTableColor(t.data(), 16 * i + k,
                          {uint8_t(c.r * f / groups), uint8_t(c.g * f / groups), uint8_t(c.b * f / groups)});
        }
    return t;
}

// Entry i must be exactly grey level i, so a 16-entry ramp in steps of 17 does not qualify. An
// empty table does.
bool IsGreyRamp(const uint8_t* table, int count)
{
    for (int i = 0; i < count; ++i)
        if (!(TableColor(table, i) == Rgb{uint8_t(i), uint8_t(i), uint8_t(i)})) return false;
    return true;
}

bool NearestCache::Allocate()
{
    // The flags start at zero, but the indices are left uninitialised: m_index[key] means
    // something only where m_filled[key] is 1.
    m_filled.reset(new (std::nothrow) uint8_t[kKeys]());
    m_index.reset(new (std::nothrow) int[kKeys]);
    if (!m_filled || !m_index) {
        // Either both arrays exist or neither does.
        Free();
        return false;
    }
    return true;
}

void NearestCache::Free()
{
    m_filled.reset();
    m_index.reset();
}

// The result is stored for the whole cell, so the first colour searched decides the index for
// later colours with the same key.
int NearestCache::Search(int key, int r, int g, int b, const uint8_t* table, int count)
{
    m_filled[key] = 1;
    int best = 100000, bestIndex = 0;
    for (int i = 0; i < count; ++i) {
        // Table entries lie in the order blue, green, red.
        const int dr = r - table[4 * i + 2], dg = g - table[4 * i + 1], db = b - table[4 * i];
        const int d = dr * dr + dg * dg + db * db;
        if (d < best) {
            bestIndex = i;
            // A distance of 0 or 1 is taken at once, so an earlier entry one level off wins over
            // an exact match further on.
            if (d <= 1) break;
            best = d;
        }
    }
    m_index[key] = bestIndex;
    return bestIndex;
}

std::vector<uint16_t> ColorHistogram(const BlockView& v)
{
    std::vector<uint16_t> h(NearestCache::kKeys, 0);
    for (int r = 0; r < v.height; ++r) {
        const uint8_t* row = v.Row(r);
        for (int x = 0; x < v.width; ++x) {
            const Rgb c = ReadPixel(v, row, x);
            uint16_t& n = h[size_t(NearestCache::Key(c.r, c.g, c.b))];
            // Counts stop at 65535. Wrapping would turn 70000 pixels of one colour into 4464 and
            // could even make a cell look empty.
            if (n != 65535) ++n;
        }
    }
    return h;
}

std::vector<uint8_t> MedianCutPalette(int count, const BlockView& v)
{
    std::vector<uint16_t> histogram;
    std::vector<uint8_t> rgb;
    try {
        histogram = ColorHistogram(v);
        rgb.assign(size_t(count) * 3, 0);
    } catch (const std::bad_alloc&) {
        // When memory is short the caller still gets a table of the requested size, only not
        // fitted to the image.
        return DefaultPalette(count);
    }
    imageload::MedianCut(histogram.data(), rgb.data(), count);
    std::vector<uint8_t> t(size_t(count) * 4, 0);
    for (int i = 0; i < count; ++i) SetTableColor(t.data(), i, {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]});
    return t;
}

}  // namespace image

namespace imageload {

namespace {

// A box of the 32 x 32 x 32 colour cube, bounds inclusive, shrunk to the cells
// that hold pixels.
struct Box {
    int lo[3], hi[3];  // red, green, blue
    uint64_t count = 0;
};

// Must number the cells as NearestCache::Key does, because ColorHistogram fills the array by Key
// and the code here reads it by Cell.
inline int Cell(int r, int g, int b) { return b * 1024 + g * 32 + r; }

// Recounts the box and pulls its bounds in to the outermost occupied cells. If there are no pixels
// the bounds stay as they were and only the count becomes 0.
void Shrink(const uint16_t* h, Box& box)
{
    // These start values lie outside 0 to 31, so the first occupied cell replaces both.
    int lo[3] = {32, 32, 32}, hi[3] = {-1, -1, -1};
    uint64_t n = 0;
    for (int b = box.lo[2]; b <= box.hi[2]; ++b)
        for (int g = box.lo[1]; g <= box.hi[1]; ++g)
            for (int r = box.lo[0]; r <= box.hi[0]; ++r) {
                const uint16_t c = h[Cell(r, g, b)];
                if (!c) continue;
                n += c;
                const int v[3] = {r, g, b};
                for (int a = 0; a < 3; ++a) {
                    lo[a] = std::min(lo[a], v[a]);
                    hi[a] = std::max(hi[a], v[a]);
                }
            }
    box.count = n;
    if (n)
        for (int a = 0; a < 3; ++a) {
            box.lo[a] = lo[a];
            box.hi[a] = hi[a];
        }
}

// Count of the box's slice at value s of axis a.
uint64_t Slice(const uint16_t* h, const Box& box, int a, int s)
{
    Box one = box;
    one.lo[a] = one.hi[a] = s;
    uint64_t n = 0;
    for (int b = one.lo[2]; b <= one.hi[2]; ++b)
        for (int g = one.lo[1]; g <= one.hi[1]; ++g)
            for (int r = one.lo[0]; r <= one.hi[0]; ++r) n += h[Cell(r, g, b)];
    return n;
}

// Widens 5 bits to 8 by repeating the top bits below, so that the ends are exact: 0 stays 0, 16
// becomes 132 and 31 becomes 255.
int Expand5(int v) { return (v << 3) | (v >> 2); }

}  // namespace

void MedianCut(const uint16_t* histogram, uint8_t* palette, int count)
{
    if (count <= 0) return;
    // If the image has fewer occupied cells than count, the entries left over stay black.
    std::memset(palette, 0, size_t(count) * 3);
    std::vector<Box> boxes;
    Box all{{0, 0, 0}, {31, 31, 31}};
    Shrink(histogram, all);
    if (all.count == 0) return;
    boxes.push_back(all);
    while (int(boxes.size()) < count) {
        // The most populous box that still spans more than one cell.
        int pick = -1;
        for (int i = 0; i < int(boxes.size()); ++i) {
            const Box& b = boxes[size_t(i)];
            const bool splittable = b.lo[0] < b.hi[0] || b.lo[1] < b.hi[1] || b.lo[2] < b.hi[2];
            // The strict comparison gives ties to the earlier box, which keeps the result
            // repeatable.
            if (splittable && (pick < 0 || b.count > boxes[size_t(pick)].count)) pick = i;
        }
        if (pick < 0) break;
        // This reference points into the vector, so it must not be used after the push_back below,
        // which may move the boxes.
        Box& box = boxes[size_t(pick)];
        // Along its longest side, green first on ties (the eye's most sensitive axis).
        int axis = 1;
        for (int a : {0, 2})
            if (box.hi[a] - box.lo[a] > box.hi[axis] - box.lo[axis]) axis = a;
        // Cut after the slice where half the box's pixels are reached, leaving
        // at least one slice on each side.
        uint64_t sum = 0;
        int cut = box.lo[axis];
        // Slices of 10, 50 and 40 pixels reach 60 of 100 at the second, so the cut falls there.
        // Stopping short of the last slice leaves it to the upper box. Since Shrink made both end
        // slices non-empty, neither half ends up without pixels.
        for (int s = box.lo[axis]; s < box.hi[axis]; ++s) {
            sum += Slice(histogram, box, axis, s);
            cut = s;
            if (2 * sum >= box.count) break;
        }
        Box upper = box;
        box.hi[axis] = cut;
        upper.lo[axis] = cut + 1;
        Shrink(histogram, box);
        Shrink(histogram, upper);
        boxes.push_back(upper);
    }
    for (size_t i = 0; i < boxes.size(); ++i) {
        const Box& box = boxes[i];
        // The sums need 64 bits: a full cube of saturated cells goes far beyond 32.
        uint64_t sum[3] = {0, 0, 0}, n = 0;
        for (int b = box.lo[2]; b <= box.hi[2]; ++b)
            for (int g = box.lo[1]; g <= box.hi[1]; ++g)
                for (int r = box.lo[0]; r <= box.hi[0]; ++r) {
                    const uint64_t c = histogram[Cell(r, g, b)];
                    n += c;
                    sum[0] += c * uint64_t(Expand5(r));
                    sum[1] += c * uint64_t(Expand5(g));
                    sum[2] += c * uint64_t(Expand5(b));
                }
        // Adding n / 2 rounds to nearest: two pixels at 0 and one at 8 give (8 + 1) / 3 = 3, not
        // 2.
        for (int a = 0; a < 3; ++a) palette[3 * i + size_t(a)] = uint8_t(n ? (sum[a] + n / 2) / n : 0);
    }
}

}  // namespace imageload
