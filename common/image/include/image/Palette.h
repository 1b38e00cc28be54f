#pragma once
// Colour tables of image blocks: the default palette, the nearest-colour
// lookup with its cache, and median-cut palettes of deep images.
#include <cstdint>
#include <memory>
#include <vector>

#include "image/ImageBlock.h"

namespace image {

// count entries of (blue, green, red, 0): the sixteen base colours, repeated in
// groups at falling intensity when count is above 16.
std::vector<uint8_t> DefaultPalette(int count);

// True when the count entries are the grey ramp entry i = (i, i, i).
bool IsGreyRamp(const uint8_t* table, int count);

// Nearest table entry of a colour, with a cache keyed by the colour's 15-bit key
// (blue >> 3) * 1024 + (green >> 3) * 32 + (red >> 3). The first colour looked
// up for a key decides the index for every colour of that key until Free.
class NearestCache {
public:
    static constexpr int kKeys = 32768;
    static int Key(int r, int g, int b) { return (b >> 3) * 1024 + (g >> 3) * 32 + (r >> 3); }

    // Index in table (count entries of blue, green, red, 0); 0 when the cache
    // cannot be allocated.
    int Lookup(int r, int g, int b, const uint8_t* table, int count)
    {
        if (!m_index && !Allocate()) return 0;
        const int key = Key(r, g, b);
        if (m_filled[key]) return m_index[key];
        return Search(key, r, g, b, table, count);
    }
    // Allocates an empty cache; false when the memory is not there.
    bool Allocate();
    void Free();
    bool Allocated() const { return m_index != nullptr; }

private:
    int Search(int key, int r, int g, int b, const uint8_t* table, int count);
    std::unique_ptr<uint8_t[]> m_filled;
    std::unique_ptr<int[]> m_index;
};

// Histogram of a 16-, 24- or 32-bit block for MedianCut (32768 counts, each
// saturating at 65535).
std::vector<uint16_t> ColorHistogram(const BlockView& v);

// count entries of (blue, green, red, 0) for the pixels of a 16-, 24- or 32-bit
// block by median cut; the default palette when memory fails.
std::vector<uint8_t> MedianCutPalette(int count, const BlockView& v);

}  // namespace image
