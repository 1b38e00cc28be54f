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

#include <string>

namespace pictureport {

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
