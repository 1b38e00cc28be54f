#pragma once
// PicturePort's image object: one picture held in memory, loaded from a file,
// resampled and drawn into a painter. Results are 1 for success and 0 for
// failure, with the reason in GetLastError().
#include <QImage>
#include <string>

class QPainter;

class CImageObject {
public:
    // Error codes of GetLastError().
    enum {
        kOk = 0,
        kNoMemory = -50,
        kUnknownType = -200,  // not a picture file this object reads
        kEmpty = -201,        // no picture held
        kDrawFailed = -204,
        kReadFailed = -300,   // a known type that could not be read
    };
    // Position argument of Draw that keeps the previous position.
    static constexpr int kKeepPosition = -60000;

    CImageObject() = default;

    // File type from the file's contents: 1 BMP, 0 not recognised.
    static int FileType(const std::string& path);

    // Loads a picture; draws it at (x, y) in natural size when a painter is
    // given. An unknown type keeps the current picture; a read failure leaves
    // the object empty.
    int Load(const std::string& path, QPainter* dc = nullptr, int x = -1, int y = -1);
    // Resamples the picture to width x height.
    int Scale(int width, int height);
    // Stretches the whole picture into the rectangle at (x, y) of width x height
    // in the painter's own units; -1 width or height means the picture's own,
    // kKeepPosition keeps the last position. (xSrc, ySrc) is the source corner.
    int Draw(QPainter* dc, int x = kKeepPosition, int y = kKeepPosition, int width = -1, int height = -1,
             int xSrc = 0, int ySrc = 0);

    int IsLoaded() const { return m_image.isNull() ? 0 : 1; }
    int GetWidth() const { return m_image.width(); }
    int GetHeight() const { return m_image.height(); }
    int GetBits() const { return m_bits; }
    int GetLastError() const { return m_lastError; }
    int GetFileType() const { return m_fileType; }
    const std::string& GetName() const { return m_name; }
    const QImage& Image() const { return m_image; }

private:
    QImage m_image;
    std::string m_name;
    int m_lastError = kOk;
    int m_fileType = 0;
    int m_bits = 0;
    int m_posX = 0, m_posY = 0;
};
