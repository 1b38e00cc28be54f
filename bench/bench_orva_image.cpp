// The image object on large pictures: a quarter turn and the reduction to 8
// bits of a 4000 x 3000 24-bit picture, and the header information of a
// 20000 x 20000 JPEG file.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "image/ImageLoad.h"
#include "image/ImageObject.h"

namespace {

// A photograph-like 24-bit picture: smooth gradients with fine noise, so that
// the reduction meets many thousands of distinct colours.
const image::ImageBlock& Photo()
{
    static const image::ImageBlock block = [] {
        image::ImageBlock b = image::NewBlock(4000, 3000, 24);
        image::BlockView v;
        image::Describe(b, v);
        uint32_t seed = 12345;
        for (int y = 0; y < v.height; ++y) {
            uint8_t* row = v.TopRow(y);
            for (int x = 0; x < v.width; ++x) {
                seed = seed * 1664525u + 1013904223u;
                const int noise = int(seed >> 28) - 8;
                row[3 * x] = uint8_t(std::clamp(x * 255 / v.width + noise, 0, 255));
                row[3 * x + 1] = uint8_t(std::clamp(y * 255 / v.height + noise, 0, 255));
                row[3 * x + 2] = uint8_t(std::clamp(((x / 8) ^ (y / 8)) & 0xFF, 0, 255));
            }
        }
        return b;
    }();
    return block;
}

void BM_Rotate90_4000x3000x24(benchmark::State& state)
{
    CImageObject o;
    o.CreateFromHandle(Photo().Clone());
    for (auto _ : state)
        if (!o.Rotate(90)) state.SkipWithError("rotation failed");
}
BENCHMARK(BM_Rotate90_4000x3000x24)->Unit(benchmark::kMillisecond);

void BM_ReduceTo8Bits_4000x3000x24(benchmark::State& state)
{
    CImageObject o;
    for (auto _ : state) {
        state.PauseTiming();
        o.CreateFromHandle(Photo().Clone());
        state.ResumeTiming();
        if (!o.ChangeFormat(8)) state.SkipWithError("reduction failed");
    }
}
BENCHMARK(BM_ReduceTo8Bits_4000x3000x24)->Unit(benchmark::kMillisecond);

// A JPEG file of 20000 x 20000 pixels whose header is complete and whose data
// is cut off: only a header reader can finish on it.
struct BigJpeg {
    std::string dir, path;
    BigJpeg()
    {
        char tmpl[] = "/tmp/orva_bench_jpeg_XXXXXX";
        dir = mkdtemp(tmpl);
        path = dir + "/big.jpg";
        CImageObject small;
        small.CreateBlank(16, 16, 1, 24, 0x336699);
        imageload::SaveJPG(path, small.Block(), 50);
        std::ifstream in(path, std::ios::binary);
        std::string b((std::istreambuf_iterator<char>(in)), {});
        const size_t sof = b.find("\xFF\xC0"), sos = b.find("\xFF\xDA");
        b[sof + 5] = b[sof + 7] = char(20000 >> 8);
        b[sof + 6] = b[sof + 8] = char(20000 & 0xFF);
        b.resize(sos + 2 + (size_t(uint8_t(b[sos + 2])) << 8 | uint8_t(b[sos + 3])));
        std::ofstream(path, std::ios::binary) << b;
    }
    ~BigJpeg() { std::filesystem::remove_all(dir); }
};

void BM_JpegInfo_20000x20000(benchmark::State& state)
{
    static BigJpeg file;
    CImageObject o;
    for (auto _ : state) {
        int w = 0, h = 0, planes = 0, bits = 0, colors = 0;
        if (!o.GetFileInfo(file.path, &w, &h, &planes, &bits, &colors) || w != 20000)
            state.SkipWithError("no information");
    }
}
BENCHMARK(BM_JpegInfo_20000x20000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
