// The scanner's frames as a device delivers them, turned into an image block:
// any shape (format, depth, line lengths, line count, a missing or doubled
// colour) gives either an empty block or one whose headers agree with its
// size and whose picture lies inside what the frames hold.
#include "FuzzSupport.h"
#include "Scanner.h"
#include "image/ImageBlock.h"

namespace {

using fuzz::Input;
using pictureport::ScanFormat;
using pictureport::ScanFrame;

// Each frame: format, depth, pixels a line (2 bytes), bytes a line (2 bytes),
// lines (1 byte, 255 unknown), the data's length (2 bytes), then the data.
std::vector<ScanFrame> Frames(Input in) {
    std::vector<ScanFrame> frames;
    size_t at = 0;
    auto byte = [&]() -> int { return at < in.size() ? in[at++] : 0; };
    const int count = 1 + byte() % 3;
    for (int k = 0; k < count; ++k) {
        ScanFrame f;
        f.format = static_cast<ScanFormat>(byte() % 5);
        static const int kDepths[] = {1, 8, 16};
        const int d = byte();
        f.depth = d < 3 ? kDepths[d] : d;
        f.pixelsPerLine = byte() | byte() << 8;
        f.bytesPerLine = byte() | byte() << 8;
        const int lines = byte();
        f.lines = lines == 255 ? -1 : lines;
        const size_t n = size_t(byte() | byte() << 8);
        const size_t take = std::min(n, in.size() - std::min(in.size(), at));
        f.bytes.assign(in.begin() + long(at), in.begin() + long(at + take));
        at += take;
        frames.push_back(std::move(f));
    }
    return frames;
}

void Run(Input in) {
    const std::vector<ScanFrame> frames = Frames(in);
    image::ImageBlock block = pictureport::BlockFromFrames(frames);
    if (!block) return;
    image::BlockView v;
    fuzz::Check(image::Describe(block, v), "a scan's block whose headers do not agree with it");
    size_t held = 0;
    int widest = 0;
    for (const ScanFrame& f : frames) held += f.bytes.size(), widest = std::max(widest, f.pixelsPerLine);
    fuzz::Check(v.width <= widest, "a scan's block wider than its frames' lines");
    // Every pixel comes from at least one bit of the frames.
    fuzz::Check(uint64_t(v.width) * uint64_t(v.height) <= uint64_t(held) * 8, "a scan's block larger than its data");
}

fuzz::Bytes Seed(std::vector<std::tuple<int, int, int, int, int>> shapes) {
    fuzz::Bytes s = {uint8_t(shapes.size() - 1)};
    for (auto [format, depthIndex, pixels, perLine, lines] : shapes) {
        const size_t n = size_t(perLine) * size_t(lines);
        for (int b : {format, depthIndex, pixels & 0xFF, pixels >> 8, perLine & 0xFF, perLine >> 8, lines,
                      int(n & 0xFF), int(n >> 8)})
            s.push_back(uint8_t(b));
        for (size_t i = 0; i < n; ++i) s.push_back(uint8_t(i * 37));
    }
    return s;
}

std::vector<fuzz::Reader> Table() {
    return {
        {"frames", Run,
         [](fuzz::SeedSink& s) {
             s.Add("gray8", Seed({{0, 1, 16, 16, 8}}));
             s.Add("lineart", Seed({{0, 0, 20, 3, 8}}));
             s.Add("rgb", Seed({{1, 1, 8, 24, 6}}));
             s.Add("rgb16", Seed({{1, 2, 4, 24, 4}}));
             s.Add("three", Seed({{2, 1, 8, 8, 4}, {3, 1, 8, 8, 4}, {4, 1, 8, 8, 4}}));
         }},
    };
}

}  // namespace

ORVA_FUZZ_TABLE(Table)
