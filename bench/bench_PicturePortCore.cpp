// PicturePort's image operations on large pictures: the median filter over a
// 2000 x 2000 24-bit picture and a blit of 2000 x 2000 24-bit pixels into an
// 8-bit picture.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "ImageProcessor.h"
#include "image/ImageObject.h"

namespace {

// A photograph-like 24-bit picture: smooth gradients with fine noise.
image::ImageBlock Photo(int w, int h)
{
    image::ImageBlock b = image::NewBlock(w, h, 24);
    image::BlockView v;
    image::Describe(b, v);
    uint32_t seed = 777;
    for (int y = 0; y < h; ++y) {
        uint8_t* row = v.TopRow(y);
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int noise = int(seed >> 27) - 16;
            row[3 * x] = uint8_t(std::clamp(x * 255 / w + noise, 0, 255));
            row[3 * x + 1] = uint8_t(std::clamp(y * 255 / h + noise, 0, 255));
            row[3 * x + 2] = uint8_t(((x / 16) ^ (y / 16)) & 0xFF);
        }
    }
    return b;
}

void BM_Median_2000x2000x24(benchmark::State& state)
{
    CImageObject o;
    o.CreateFromHandle(Photo(2000, 2000));
    CImageProcessor p(&o);
    for (auto _ : state)
        if (!p.MedianFilter(-1, -1, -1, -1)) state.SkipWithError("filter failed");
}
BENCHMARK(BM_Median_2000x2000x24)->Unit(benchmark::kMillisecond);

void BM_BlitInto8Bits_2000x2000(benchmark::State& state)
{
    CImageObject source, dest;
    source.CreateFromHandle(Photo(2000, 2000));
    dest.CreateBlank(2000, 2000, 1, 8, 0xFFFFFF);
    for (auto _ : state)
        if (!dest.BlitImage(&source, 0, 0, CImageObject::kBlitPlain, -1)) state.SkipWithError("blit failed");
}
BENCHMARK(BM_BlitInto8Bits_2000x2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
