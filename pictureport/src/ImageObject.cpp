/*
 * Reads a BMP file into a QImage, resizes that picture in place and paints it with a QPainter.
 * Load checks the file's signature before it touches the current picture, so an unknown type
 * leaves the old one, while a failed read leaves none. The methods return 1 or 0, and m_lastError
 * mostly tells why.
 */
#include "PicturePort.h"

#include <QFile>
#include <QPainter>

int CImageObject::FileType(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QByteArray head = f.read(2);
    return head == "BM" ? 1 : 0;
}

int CImageObject::Load(const std::string& path, QPainter* dc, int x, int y)
{
    const int type = FileType(path);
    if (type == 0) {
        m_lastError = kUnknownType;
        return 0;
    }
    m_image = QImage();
    m_fileType = 0;
    m_bits = 0;
    m_name = path;
    QImage img;
    if (!img.load(QString::fromStdString(path), "BMP") || img.isNull()) {
        m_lastError = kReadFailed;
        return 0;
    }
    m_bits = img.depth();
    m_image = std::move(img);
    m_fileType = type;
    m_lastError = kOk;
    // A failed draw does not fail the load, though Draw may then replace m_lastError.
    if (dc) Draw(dc, x, y, -1, -1, 0, 0);
    return 1;
}

int CImageObject::Scale(int width, int height)
{
    if (m_image.isNull()) {
        m_lastError = kEmpty;
        return 0;
    }
    // Refused sizes leave both the picture and m_lastError as they were.
    if (width <= 0 || height <= 0) return 0;
    QImage scaled = m_image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled.isNull()) {
        m_lastError = kNoMemory;
        return 0;  // the old picture stays
    }
    m_image = std::move(scaled);
    m_lastError = kOk;
    return 1;
}

int CImageObject::Draw(QPainter* dc, int x, int y, int width, int height, int xSrc, int ySrc)
{
    // The position is stored even when nothing can be drawn.
    if (x != kKeepPosition) m_posX = x;
    if (y != kKeepPosition) m_posY = y;
    if (m_image.isNull()) {
        m_lastError = kEmpty;
        return 0;
    }
    if (!dc || !dc->isActive()) {
        m_lastError = kDrawFailed;
        return 0;
    }
    if (width == -1) width = m_image.width();
    if (height == -1) height = m_image.height();
    dc->drawImage(QRect(m_posX, m_posY, width, height), m_image,
                  QRect(xSrc, ySrc, m_image.width(), m_image.height()));
    m_lastError = kOk;
    return 1;
}
