/*
 * Scans a picture through SANE behind a TWAIN-like interface. InitTwain takes a share in the
 * process-wide SANE session, and UninitTwain or the destructor gives it back. SelectDataSource
 * picks a device and remembers it in the profile; AcquireImage picks one itself if needed, reads
 * one to three frames and hands them to BlockFromFrames, which builds a 1-, 8- or 24-bit block.
 * One mutex guards the session count and the SANE calls.
 */
#include "Scanner.h"

#include "platform/profile.h"

#include <sane/sane.h>

#include <algorithm>
#include <cstdint>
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
    // The count rises only after a successful start, so a failed sane_init is tried again by the
    // next caller.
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
    // The list ends with a null pointer and belongs to SANE, which may reuse it at the next query,
    // so the names are copied under the lock.
    for (const SANE_Device** d = list; *d; ++d)
        if ((*d)->name) names.emplace_back((*d)->name);
    return names;
}

// The bytes a line needs at least; 0 for a shape no frame can have.
int64_t LineBytes(const ScanFrame& f)
{
    if (f.pixelsPerLine <= 0 || (f.depth != 1 && f.depth != 8 && f.depth != 16)) return 0;
    const int64_t samples = int64_t(f.pixelsPerLine) * (f.format == ScanFormat::Rgb ? 3 : 1);
    // Rounds up to whole bytes: 10 one-bit grey pixels need (10 + 7) / 8 = 2.
    return (samples * f.depth + 7) / 8;
}

// The complete lines of a frame; 0 when its shape does not add up.
int Lines(const ScanFrame& f)
{
    const int64_t need = LineBytes(f);
    // Lines may be padded but not too short. This test also keeps the divisor below above zero.
    if (need == 0 || f.bytesPerLine < need) return 0;
    // A partial last line is dropped: 1050 bytes at 100 per line make 10 lines. A negative f.lines
    // means the count is unknown, and the data alone decides.
    int64_t lines = int64_t(f.bytes.size()) / f.bytesPerLine;
    if (f.lines >= 0) lines = std::min<int64_t>(lines, f.lines);
    return int(std::min<int64_t>(lines, INT32_MAX));
}

bool ReadFrame(SANE_Handle h, ScanFrame& f, bool& last)
{
    SANE_Parameters p{};
    // The parameters are asked for after sane_start because SANE guarantees them only once the
    // scan has begun.
    if (sane_start(h) != SANE_STATUS_GOOD || sane_get_parameters(h, &p) != SANE_STATUS_GOOD) return false;
    if (p.format < SANE_FRAME_GRAY || p.format > SANE_FRAME_BLUE) return false;
    // The cast relies on ScanFormat numbering its values as SANE_Frame does.
    f.format = ScanFormat(p.format);
    f.depth = p.depth;
    f.pixelsPerLine = p.pixels_per_line;
    f.bytesPerLine = p.bytes_per_line;
    f.lines = p.lines;
    last = p.last_frame != 0;
    if (LineBytes(f) == 0 || f.bytesPerLine < LineBytes(f)) return false;
    // Lines may be unknown until the scan ends; the data is bounded by what
    // any image block can hold.
    std::vector<uint8_t> chunk(64 * 1024);
    for (;;) {
        SANE_Int got = 0;
        const SANE_Status st = sane_read(h, chunk.data(), SANE_Int(chunk.size()), &got);
        // End of data is the one successful way out; an error discards the scan even if lines have
        // already arrived.
        if (st == SANE_STATUS_EOF) return true;
        if (st != SANE_STATUS_GOOD || got < 0 || got > SANE_Int(chunk.size())) return false;
        // Tested before the insert, so the buffer never grows past the limit.
        if (f.bytes.size() + size_t(got) > image::kMaxBlockBytes) return false;
        f.bytes.insert(f.bytes.end(), chunk.begin(), chunk.begin() + got);
    }
}

// Sample `channel` of pixel x of line y, as 8 bits.
uint8_t Sample(const ScanFrame& f, int y, int x, int channel)
{
    const int channels = f.format == ScanFormat::Rgb ? 3 : 1;
    const uint8_t* line = f.bytes.data() + int64_t(y) * f.bytesPerLine;
    const int64_t i = int64_t(x) * channels + channel;
    switch (f.depth) {
    // The leftmost pixel is in the highest bit: sample 10 is bit 5 of byte 1. A set bit gives 0, a
    // clear one 255.
    case 1: return (line[i >> 3] >> (7 - (i & 7))) & 1 ? 0 : 255;
    case 8: return line[i];
    default: {
        uint16_t v;
        // Copied because the address may be unaligned. SANE delivers 16-bit samples in the
        // machine's byte order, so the shift keeps the high byte: 0x1234 becomes 0x12.
        std::memcpy(&v, line + 2 * i, 2);
        return uint8_t(v >> 8);
    }
    }
}

image::ImageBlock GreyBlock(const ScanFrame& f)
{
    const int w = f.pixelsPerLine, h = Lines(f);
    if (h <= 0) return {};
    if (f.depth == 1) {
        // Entry 0 is white and entry 1 black, which matches the scan's bits, so whole lines can be
        // copied without inverting them.
        const uint8_t table[8] = {255, 255, 255, 0, 0, 0, 0, 0};
        image::ImageBlock block = image::NewBlock(w, h, 1, table, 2);
        image::BlockView v;
        if (!image::Describe(block, v)) return {};
        for (int y = 0; y < h; ++y)
            std::memcpy(v.TopRow(y), f.bytes.data() + int64_t(y) * f.bytesPerLine, size_t((w + 7) / 8));
        return block;
    }
    uint8_t table[256 * 4];
    // Entry i is grey level i, so a sample serves directly as its pixel's index.
    for (int i = 0; i < 256; ++i) image::SetTableColor(table, i, {uint8_t(i), uint8_t(i), uint8_t(i)});
    image::ImageBlock block = image::NewBlock(w, h, 8, table, 256);
    image::BlockView v;
    if (!image::Describe(block, v)) return {};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) v.TopRow(y)[x] = Sample(f, y, x, 0);
    return block;
}

image::ImageBlock ColourBlock(const std::vector<ScanFrame>& frames)
{
    // The frames that supply red, green and blue, in that order. One RGB frame fills all three
    // places; a missing colour gives an empty block.
    const ScanFrame* by[3] = {};
    for (const ScanFrame& f : frames) {
        if (f.format == ScanFormat::Rgb) by[0] = by[1] = by[2] = &f;
        else if (f.format != ScanFormat::Gray) by[int(f.format) - int(ScanFormat::Red)] = &f;
    }
    if (!by[0] || !by[1] || !by[2]) return {};
    int w = INT32_MAX, h = INT32_MAX;
    // The smallest width and height of the three, so that Sample stays inside each frame even if
    // their sizes differ.
    for (const ScanFrame* f : by) w = std::min(w, f->pixelsPerLine), h = std::min(h, Lines(*f));
    if (h <= 0) return {};
    image::ImageBlock block = image::NewBlock(w, h, 24);
    image::BlockView v;
    if (!image::Describe(block, v)) return {};
    for (int y = 0; y < h; ++y) {
        // Pixels are stored blue first, so channel c goes to byte 2 - c. A single-colour frame has
        // only channel 0.
        uint8_t* row = v.TopRow(y);
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                row[3 * x + 2 - c] = Sample(*by[c], y, x, by[c]->format == ScanFormat::Rgb ? c : 0);
    }
    return block;
}

}  // namespace

image::ImageBlock BlockFromFrames(const std::vector<ScanFrame>& frames)
{
    // More than one grey frame falls through to ColourBlock, which finds no colours and returns an
    // empty block.
    if (frames.size() == 1 && frames[0].format == ScanFormat::Gray) return GreyBlock(frames[0]);
    return ColourBlock(frames);
}

CScanner::~CScanner() { UninitTwain(); }

int CScanner::InitTwain(void*)
{
    // Each scanner counts once in g_saneUsers, however often this is called.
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
    // A remembered device that is no longer present gives way to the first one found.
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
    // ChooseSource has to run before the lock below, because Devices takes the same non-recursive
    // mutex. Its choice is not saved here, so only SelectDataSource changes the profile.
    if (!m_open || (m_source.empty() && !ChooseSource(false))) return 0;
    // SANE's calls are not made from two threads at once: one scan at a time.
    std::lock_guard<std::mutex> lock(g_saneMutex);
    SANE_Handle h = nullptr;
    if (sane_open(m_source.c_str(), &h) != SANE_STATUS_GOOD || !h) return 0;
    std::vector<ScanFrame> frames;
    bool ok = true, last = false;
    // One frame, or one per colour; a device that never says "last" is
    // stopped after three.
    while (ok && !last && frames.size() < 3) {
        frames.emplace_back();
        ok = ReadFrame(h, frames.back(), last);
    }
    // Cancel and close run after a failed read too, before the result is judged, so the device is
    // released either way.
    sane_cancel(h);
    sane_close(h);
    if (!ok) return 0;
    *block = BlockFromFrames(frames);
    return *block ? 1 : 0;
}

}  // namespace pictureport
