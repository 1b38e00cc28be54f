#pragma once
// The scanner calls of the image control, on SANE: open the scanner access,
// choose the source, acquire one picture as an image block, close again.
//
// The source is a SANE device name. The chosen one is kept in PicturePort's
// profile ("PicturePort.ini", section "TWAIN", key "DataSource") as the
// default source, and used while the device is there; otherwise the first
// device SANE lists is chosen. Each control has its own CScanner; SANE itself
// is started with the first one that opens and stopped with the last one that
// closes.
#include "image/ImageBlock.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pictureport {

// One frame of a scan as the device delivered it: grey, colour (red, green,
// blue samples interleaved), or one colour of a three-frame scan. Samples of
// 1, 8 or 16 bits (16 in the machine's byte order); for 1 bit a set bit is black.
enum class ScanFormat { Gray = 0, Rgb = 1, Red = 2, Green = 3, Blue = 4 };
struct ScanFrame {
    ScanFormat format = ScanFormat::Gray;
    int depth = 8;
    int pixelsPerLine = 0;
    int bytesPerLine = 0;
    int lines = -1;  // -1: unknown, as many as the data holds
    std::vector<uint8_t> bytes;
};

// The picture of a scan: a single grey frame gives 1-bit line art (entry 0
// white, entry 1 black) or an 8-bit grey ramp; a colour frame, or a red, green
// and blue frame, 24 bits. Complete lines only; frames whose shape does not add
// up (depth, line length, a missing colour) give an empty block.
image::ImageBlock BlockFromFrames(const std::vector<ScanFrame>& frames);

class CScanner {
public:
    CScanner() = default;
    ~CScanner();
    CScanner(const CScanner&) = delete;
    CScanner& operator=(const CScanner&) = delete;

    // window: the caller's window, unused here. 1 when the scanner access is
    // open (also when it already was), 0 when SANE cannot be started.
    int InitTwain(void* window);
    // Chooses the source (see above) and keeps it as the default; 1 when there
    // is one, 0 when the access is not open or there is no scanner.
    int SelectDataSource(void* window);
    // Scans one picture from the chosen (else the default) source into a new
    // block: 8-bit grey, 24-bit colour or 1-bit line art as the source
    // delivers, with the source's own settings (the two values after the block
    // are taken and not used). 1 with the block, 0 with it empty.
    int AcquireImage(image::ImageBlock* block, int, int);
    int UninitTwain();

private:
    bool ChooseSource(bool keep);
    bool m_open = false;
    std::string m_source;
};

}  // namespace pictureport
