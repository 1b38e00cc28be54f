// The image object's members that work on Qt painters and paint devices.
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <cstring>

#include "image/ImageObject.h"

namespace {

// Keeps the order of the block's table, so a pixel's index selects the same colour in the QImage
// as in the block.
QVector<QRgb> ColorTable(const image::BlockView& v)
{
    QVector<QRgb> t(v.entries);
    for (int i = 0; i < v.entries; ++i) {
        const image::Rgb c = image::TableColor(v.table, i);
        t[i] = qRgb(c.r, c.g, c.b);
    }
    return t;
}

// The block's pixels as a top-down QImage of the nearest Qt format.
QImage ToQImage(const image::BlockView& v)
{
    static const QImage::Format kFormat[] = {QImage::Format_Mono, QImage::Format_Indexed8, QImage::Format_Indexed8,
                                              QImage::Format_RGB555, QImage::Format_BGR888, QImage::Format_RGB32};
    // Indexes kFormat by depth. A 4-bit block shares Format_Indexed8 with the 8-bit one, so its
    // pixels are unpacked to one byte each below; the other depths are copied as whole rows,
    // limited to the shorter of the two row lengths.
    const int slot = v.bits == 1 ? 0 : v.bits == 4 ? 1 : v.bits == 8 ? 2 : v.bits == 16 ? 3 : v.bits == 24 ? 4 : 5;
    QImage img(v.width, v.height, kFormat[slot]);
    if (img.isNull()) return img;
    if (v.bits <= 8) img.setColorTable(ColorTable(v));
    for (int y = 0; y < v.height; ++y) {
        const uint8_t* src = v.TopRow(y);
        uchar* dst = img.scanLine(y);
        if (v.bits == 4)
            for (int x = 0; x < v.width; ++x) dst[x] = uchar(image::Index4(src, x));
        else
            std::memcpy(dst, src, size_t(std::min<int64_t>(v.rowBytes, img.bytesPerLine())));
        if (v.bits == 32)  // the fourth byte is no alpha: show every pixel opaque
            for (int x = 0; x < v.width; ++x) dst[4 * x + 3] = 0xFF;
    }
    return img;
}

}  // namespace

int CImageObject::Draw(QPainter* dc, int x, int y, int width, int height, int xSrc, int ySrc)
{
    // The position is stored before any check, so a call that fails still moves the position that
    // a later kKeepPosition uses.
    if (x != kKeepPosition) m_posX = x;
    if (y != kKeepPosition) m_posY = y;
    if (width == -1) width = m_width;
    if (height == -1) height = m_height;
    image::BlockView v;
    if (!View(v)) return 0;
    if (!dc || !dc->isActive()) {
        m_lastError = kDrawFailed;
        return 0;
    }
    const QImage img = ToQImage(v);
    if (img.isNull()) {
        m_lastError = kNoMemory;
        return 0;
    }
    // The source rectangle has the picture's full size wherever its corner lies, so the stretch is
    // width / v.width: a 100-pixel picture drawn 200 wide is doubled.
    dc->drawImage(QRect(m_posX, m_posY, width, height), img, QRect(xSrc, ySrc, v.width, v.height));
    m_lastError = kOk;
    return 1;
}

int CImageObject::Load(const std::string& name, QPainter* dc, int x, int y)
{
    const int result = Load(name);
    // A failed draw does not change the result, which is the load's; it shows only in
    // GetLastError().
    if (result && dc) Draw(dc, x, y, -1, -1, 0, 0);
    return result;
}

int CImageObject::CreateFromFile(const std::string& name, QPainter* dc, int x, int y)
{
    // Load keeps the current picture when the file type is not recognised; resetting first makes
    // the object end up empty in that case too.
    Reset();
    return Load(name, dc, x, y);
}

int CImageObject::CreateFromDC(QPaintDevice* dc, int x, int y, int width, int height)
{
    QImage source;
    // devType() decides which cast is valid. Any other device leaves source null and is refused
    // below.
    if (dc && dc->devType() == QInternal::Image) source = *static_cast<QImage*>(dc);
    else if (dc && dc->devType() == QInternal::Pixmap) source = static_cast<QPixmap*>(dc)->toImage();
    if (source.isNull() || width <= 0 || height <= 0) {
        Reset();
        m_lastError = kNoMemory;
        return 0;
    }
    // Pixels outside the device come out black, as a copy from beyond a
    // device's edge does.
    const QImage part = source.copy(x, y, width, height).convertToFormat(QImage::Format_RGB32);
    if (part.isNull()) {
        Reset();
        m_lastError = kNoMemory;
        return 0;
    }
    // The stride is passed in 32-bit words, hence the division by 4; part stays alive until the
    // call returns.
    return CreateFromPixels(width, height, reinterpret_cast<const uint32_t*>(part.constBits()),
                            part.bytesPerLine() / 4);
}
