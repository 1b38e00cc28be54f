#include "Scanner.h"

#include "platform/profile.h"

#include <sane/sane.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace pictureport {

namespace {

const char kSection[] = "TWAIN";
const char kKey[] = "DataSource";

platform::Profile SourceProfile() { return platform::Profile::ForIniFile("PicturePort.ini"); }

// SANE is one per process: started by the first scanner that opens it and
// stopped by the last one that closes it.
std::mutex g_saneMutex;
int g_saneUsers = 0;

bool SaneUp()
{
    std::lock_guard<std::mutex> lock(g_saneMutex);
    if (g_saneUsers == 0) {
        SANE_Int version = 0;
        if (sane_init(&version, nullptr) != SANE_STATUS_GOOD) return false;
    }
    ++g_saneUsers;
    return true;
}

void SaneDown()
{
    std::lock_guard<std::mutex> lock(g_saneMutex);
    if (g_saneUsers > 0 && --g_saneUsers == 0) sane_exit();
}

std::vector<std::string> Devices()
{
    std::vector<std::string> names;
    std::lock_guard<std::mutex> lock(g_saneMutex);
    const SANE_Device** list = nullptr;
    if (sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list) return names;
    for (const SANE_Device** d = list; *d; ++d)
        if ((*d)->name) names.emplace_back((*d)->name);
    return names;
}

// One frame as the device sent it.
struct Frame {
    SANE_Parameters p{};
    std::vector<uint8_t> bytes;
    int lines = 0;
};

// The bytes a line needs at least: a device that reports fewer is refused.
int64_t LineBytes(const SANE_Parameters& p)
{
    const int64_t samples = int64_t(p.pixels_per_line) * (p.format == SANE_FRAME_RGB ? 3 : 1);
    return (samples * p.depth + 7) / 8;
}

bool ReadFrame(SANE_Handle h, Frame& f)
{
    if (sane_start(h) != SANE_STATUS_GOOD || sane_get_parameters(h, &f.p) != SANE_STATUS_GOOD) return false;
    const SANE_Parameters& p = f.p;
    const bool knownFormat = p.format == SANE_FRAME_GRAY || p.format == SANE_FRAME_RGB ||
                             p.format == SANE_FRAME_RED || p.format == SANE_FRAME_GREEN ||
                             p.format == SANE_FRAME_BLUE;
    if (!knownFormat || (p.depth != 1 && p.depth != 8 && p.depth != 16) || p.pixels_per_line <= 0 ||
        p.bytes_per_line < LineBytes(p) || LineBytes(p) <= 0)
        return false;
    // Lines may be unknown (-1) before the scan ends; the data is bounded by
    // what any image block can hold.
    const uint64_t limit = image::kMaxBlockBytes;
    std::vector<uint8_t> chunk(64 * 1024);
    for (;;) {
        SANE_Int got = 0;
        const SANE_Status st = sane_read(h, chunk.data(), SANE_Int(chunk.size()), &got);
        if (st == SANE_STATUS_EOF) break;
        if (st != SANE_STATUS_GOOD || got < 0 || got > SANE_Int(chunk.size())) return false;
        if (f.bytes.size() + size_t(got) > limit) return false;
        f.bytes.insert(f.bytes.end(), chunk.begin(), chunk.begin() + got);
    }
    int64_t lines = int64_t(f.bytes.size()) / p.bytes_per_line;
    if (p.lines > 0) lines = std::min<int64_t>(lines, p.lines);
    f.lines = int(lines);
    return f.lines > 0;
}

// Sample `channel` of pixel x of line y, as 8 bits.
uint8_t Sample(const Frame& f, int y, int x, int channel)
{
    const int channels = f.p.format == SANE_FRAME_RGB ? 3 : 1;
    const uint8_t* line = f.bytes.data() + int64_t(y) * f.p.bytes_per_line;
    const int64_t i = int64_t(x) * channels + channel;
    switch (f.p.depth) {
    case 1: return (line[i >> 3] >> (7 - (i & 7))) & 1 ? 0 : 255;  // a set bit is black
    case 8: return line[i];
    default: {
        uint16_t v;
        std::memcpy(&v, line + 2 * i, 2);  // samples in the machine's byte order
        return uint8_t(v >> 8);
    }
    }
}

image::ImageBlock GreyBlock(const Frame& f)
{
    const int w = f.p.pixels_per_line, h = f.lines;
    if (f.p.depth == 1) {
        // Line art stays 1 bit: entry 0 white, entry 1 black, as the bits come.
        const uint8_t table[8] = {255, 255, 255, 0, 0, 0, 0, 0};
        image::ImageBlock block = image::NewBlock(w, h, 1, table, 2);
        image::BlockView v;
        if (!image::Describe(block, v)) return {};
        for (int y = 0; y < h; ++y)
            std::memcpy(v.TopRow(y), f.bytes.data() + int64_t(y) * f.p.bytes_per_line, size_t((w + 7) / 8));
        return block;
    }
    uint8_t table[256 * 4];
    for (int i = 0; i < 256; ++i) image::SetTableColor(table, i, {uint8_t(i), uint8_t(i), uint8_t(i)});
    image::ImageBlock block = image::NewBlock(w, h, 8, table, 256);
    image::BlockView v;
    if (!image::Describe(block, v)) return {};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) v.TopRow(y)[x] = Sample(f, y, x, 0);
    return block;
}

// A colour picture from one RGB frame or from three frames, one per colour.
image::ImageBlock ColourBlock(const std::vector<Frame>& frames)
{
    const Frame* by[3] = {};
    for (const Frame& f : frames) {
        if (f.p.format == SANE_FRAME_RGB) by[0] = by[1] = by[2] = &f;
        else if (f.p.format >= SANE_FRAME_RED && f.p.format <= SANE_FRAME_BLUE) by[f.p.format - SANE_FRAME_RED] = &f;
    }
    if (!by[0] || !by[1] || !by[2]) return {};
    int w = by[0]->p.pixels_per_line, h = by[0]->lines;
    for (const Frame* f : by) w = std::min(w, f->p.pixels_per_line), h = std::min(h, f->lines);
    image::ImageBlock block = image::NewBlock(w, h, 24);
    image::BlockView v;
    if (!image::Describe(block, v)) return {};
    for (int y = 0; y < h; ++y) {
        uint8_t* row = v.TopRow(y);
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                const bool rgb = by[c]->p.format == SANE_FRAME_RGB;
                row[3 * x + 2 - c] = Sample(*by[c], y, x, rgb ? c : 0);
            }
    }
    return block;
}

}  // namespace

CScanner::~CScanner() { UninitTwain(); }

int CScanner::InitTwain(void*)
{
    if (!m_open) m_open = SaneUp();
    return m_open ? 1 : 0;
}

int CScanner::UninitTwain()
{
    if (m_open) SaneDown();
    m_open = false;
    m_source.clear();
    return 1;
}

bool CScanner::ChooseSource(bool keep)
{
    const std::vector<std::string> devices = Devices();
    if (devices.empty()) return false;
    platform::Profile profile = SourceProfile();
    std::string source = profile.GetString(kSection, kKey, "");
    if (std::find(devices.begin(), devices.end(), source) == devices.end()) source = devices.front();
    m_source = source;
    if (keep) profile.WriteString(kSection, kKey, source);
    return true;
}

int CScanner::SelectDataSource(void*)
{
    if (!m_open) return 0;
    return ChooseSource(true) ? 1 : 0;
}

int CScanner::AcquireImage(image::ImageBlock* block, int, int)
{
    if (!block) return 0;
    *block = image::ImageBlock();
    if (!m_open || (m_source.empty() && !ChooseSource(false))) return 0;
    // SANE's calls are not made from two threads at once: one scan at a time.
    std::lock_guard<std::mutex> lock(g_saneMutex);
    SANE_Handle h = nullptr;
    if (sane_open(m_source.c_str(), &h) != SANE_STATUS_GOOD || !h) return 0;
    std::vector<Frame> frames;
    bool ok = true;
    // One frame, or one per colour; a device that never says "last" is
    // stopped after three.
    while (ok && frames.size() < 3) {
        frames.emplace_back();
        ok = ReadFrame(h, frames.back());
        if (ok && frames.back().p.last_frame) break;
    }
    sane_cancel(h);
    sane_close(h);
    if (!ok || frames.empty()) return 0;
    *block = frames.size() == 1 && frames[0].p.format == SANE_FRAME_GRAY ? GreyBlock(frames[0]) : ColourBlock(frames);
    return *block ? 1 : 0;
}

}  // namespace pictureport
