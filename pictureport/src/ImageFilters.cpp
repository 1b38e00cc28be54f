// The neighbourhood filters of the image processor.
#include <algorithm>
#include <new>
#include <vector>

#include "ImageProcessor.h"
#include "image/ImageObject.h"

using image::BlockView;
using image::Rgb;

namespace {

enum Kind { kMedian, kLowPass, kEdge };

const unsigned kBoxKernel[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
// The weights sum to 24: a centre of 120 among neighbours of 60 gives (16 * 120 + 8 * 60) / 24 =
// 100, where kBoxKernel gives 600 / 9 = 66.
const unsigned kCentreKernel[9] = {1, 1, 1, 1, 16, 1, 1, 1, 1};

// The luminance of every pixel, stored row by stored row.
void Luminances(const BlockView& v, std::vector<uint8_t>& lum)
{
    std::vector<Rgb> row(size_t(v.width), Rgb{});
    for (int r = 0; r < v.height; ++r) {
        image::ReadRow(v, v.Row(r), 0, v.width, row.data());
        uint8_t* out = lum.data() + size_t(r) * size_t(v.width);
        for (int x = 0; x < v.width; ++x) out[x] = uint8_t(image::Luminance(row[size_t(x)]));
    }
}

inline void Sort2(int& a, int& b)
{
    // Taken before b is overwritten, since b may hold the smaller value.
    const int lo = std::min(a, b);
    b = std::max(a, b);
    a = lo;
}

// The fifth smallest of nine distinct values, by a fixed network of exchanges.
int MedianOf9(int* p)
{
    // The first three lines sort each triple of p.
    Sort2(p[1], p[2]), Sort2(p[4], p[5]), Sort2(p[7], p[8]);
    Sort2(p[0], p[1]), Sort2(p[3], p[4]), Sort2(p[6], p[7]);
    Sort2(p[1], p[2]), Sort2(p[4], p[5]), Sort2(p[7], p[8]);
    // From here to the first exchange two lines down, the largest of the three minima moves to
    // p[6], the median of the medians to p[4] and the smallest of the maxima to p[2].
    Sort2(p[0], p[3]), Sort2(p[5], p[8]), Sort2(p[4], p[7]);
    Sort2(p[3], p[6]), Sort2(p[1], p[4]), Sort2(p[2], p[5]);
    Sort2(p[4], p[7]), Sort2(p[4], p[2]), Sort2(p[6], p[4]);
    Sort2(p[4], p[2]);
    return p[4];
}

// Six fifths of c, capped where the result would leave a byte: 213 gives 255, 214 would give 256.
inline uint8_t Brighten(int c) { return uint8_t(c < 214 ? 6 * c / 5 : 255); }

}  // namespace

CImageObject* CImageProcessor::Use(CImageObject* image)
{
    // A null image means the one remembered from an earlier call.
    if (image) m_image = image;
    return m_image;
}

int CImageProcessor::MedianFilter(int x1, int y1, int x2, int y2, CImageObject* image)
{
    return Filter(kMedian, x1, y1, x2, y2, nullptr, image);
}

// A caller's kernel needs nine weights in Filter's neighbour order, so the first three weigh the
// row below the pixel.
int CImageProcessor::LowPassFilter(int x1, int y1, int x2, int y2, const unsigned* kernel, CImageObject* image)
{
    return Filter(kLowPass, x1, y1, x2, y2, kernel ? kernel : kBoxKernel, image);
}

int CImageProcessor::HighPassFilter(int x1, int y1, int x2, int y2, CImageObject* image)
{
    // The low-pass filter's outcome is this filter's: a refused picture or a
    // failed allocation is not reported as done.
    return Filter(kLowPass, x1, y1, x2, y2, kCentreKernel, image);
}

int CImageProcessor::EdgeEnhance(int x1, int y1, int x2, int y2, CImageObject* image)
{
    return Filter(kEdge, x1, y1, x2, y2, nullptr, image);
}

// Reads the untouched picture and writes to a clone, so a changed pixel never feeds into its
// neighbours' results.
int CImageProcessor::Filter(int kind, int x1, int y1, int x2, int y2, const unsigned* kernel, CImageObject* image)
{
    CImageObject* img = Use(image);
    BlockView s;
    if (!img || !img->View(s) || s.bits == 1) return 0;
    unsigned weight = 0;
    for (int i = 0; kernel && i < 9; ++i) weight += kernel[i];
    if (kernel && weight == 0) return 0;
    img->NormalizeRect(x1, y1, x2, y2);
    // Two pixels of border stay as they are.
    x1 = std::max(x1, 2);
    y1 = std::max(y1, 2);
    // The limits are inclusive and keep the 3 by 3 neighbourhood inside the picture: at width 10,
    // x ends at 8 and reads column 9.
    x2 = std::min(x2, s.width - 2);
    y2 = std::min(y2, s.height - 2);

    image::ImageBlock block = img->Block().Clone();
    BlockView d;
    std::vector<uint8_t> lum;
    try {
        lum.resize(size_t(s.width) * size_t(s.height));
    } catch (const std::bad_alloc&) {
        // An emptied block fails Describe, so both allocation failures share one exit.
        block = {};
    }
    if (!image::Describe(block, d)) {
        img->SetLastError(CImageObject::kNoMemory);
        return 0;
    }
    Luminances(s, lum);
    const int W = s.width;
    const int bytes = s.bits / 8;
    for (int y = y1; y <= y2; ++y) {
        const int r = s.height - 1 - y;  // stored row; the row below is r - 1
        uint8_t* out = d.Row(r);
        for (int x = x1; x <= x2; ++x) {
            // Neighbours 0..8: the row below, this row, the row above, left to right.
            int Y[9];
            for (int i = 0; i < 9; ++i) Y[i] = lum[size_t(r - 1 + i / 3) * size_t(W) + size_t(x - 1 + i % 3)];
            if (kind == kMedian) {
                // Stable by luminance: equal luminances keep the neighbours' order.
                int keys[9];
                // The index in the low four bits makes equal luminances distinct and tells where
                // the median came from: luminance 100 at neighbour 4 gives 1604, and 1604 & 15 is
                // 4.
                for (int i = 0; i < 9; ++i) keys[i] = Y[i] * 16 + i;
                const int n = MedianOf9(keys) & 15;
                const uint8_t* src = s.Row(r - 1 + n / 3) + (x - 1 + n % 3) * bytes;
                switch (s.bits) {
                case 16: image::Put16(out + 2 * x, image::Get16(src) & 0x7FFF); break;
                case 24: out[3 * x] = src[0], out[3 * x + 1] = src[1], out[3 * x + 2] = src[2]; break;
                case 32: out[4 * x] = src[0], out[4 * x + 1] = src[1], out[4 * x + 2] = src[2], out[4 * x + 3] = 0; break;
                default: img->WriteColor(d, out, x, image::ReadPixel(s, s.Row(r - 1 + n / 3), x - 1 + n % 3));
                }
                continue;
            }
            const Rgb c = image::ReadPixel(s, s.Row(r), x);
            if (kind == kLowPass) {
                unsigned sum = 0;
                for (int i = 0; i < 9; ++i) sum += kernel[i] * unsigned(Y[i]);
                // T is the weighted mean, C the pixel's own luminance. Components scale by T / C,
                // so T = 100 and C = 50 turn 40 into 80; at C = 0 there is no ratio and all three
                // become T / 2.
                const int T = int(sum / weight), C = Y[4];
                auto scale = [&](int v) { return uint8_t(std::min(C > 0 ? T * v / C : T / 2, 255)); };
                img->WriteColor(d, out, x, {scale(c.r), scale(c.g), scale(c.b)});
                continue;
            }
            // Compares opposite groups of three neighbours: two pairs of diagonal corners, right
            // and left columns, rows below and above. A left column of 50 and a right one of 80
            // give B = 30, over the limit of 20, so the pixel is brightened.
            const int A = std::abs((Y[1] + Y[2] + Y[5]) / 3 - (Y[3] + Y[6] + Y[7]) / 3);
            const int B = std::abs((Y[2] + Y[5] + Y[8]) / 3 - (Y[0] + Y[3] + Y[6]) / 3);
            const int Cc = std::abs((Y[0] + Y[1] + Y[3]) / 3 - (Y[5] + Y[7] + Y[8]) / 3);
            const int D = std::abs((Y[0] + Y[1] + Y[2]) / 3 - (Y[6] + Y[7] + Y[8]) / 3);
            if (std::max({A, B, Cc, D}) > 20) img->WriteColor(d, out, x, {Brighten(c.r), Brighten(c.g), Brighten(c.b)});
            else if (s.bits == 16) out[2 * x + 1] &= 0x7F;
            else if (s.bits == 32) out[4 * x + 3] = 0;
        }
    }
    // The image takes the new pixels only here, so the earlier returns leave its picture
    // unchanged.
    img->ReplaceBlock(std::move(block));
    return 1;
}
