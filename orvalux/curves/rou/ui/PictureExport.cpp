// Saving and showing a page's picture.
#include "PictureExport.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QProcess>

#include "AppGlobals.h"
#include "platform/message.h"

// Picks the format from the lower-cased last suffix, so "Scan.JPG" is written as JPEG; an unknown
// suffix, a null image and a failed write all end in the same message and false.
bool SavePagePicture(const QImage& image, const QString& path) {
    const QString ext = QFileInfo(path).suffix().toLower();
    const char* format = ext == "bmp" ? "BMP" : (ext == "jpg" || ext == "jpeg") ? "JPEG" : nullptr;
    bool ok = false;
    if (format && !image.isNull()) {
        QImageWriter writer(path, format);
        ok = writer.write(image.convertToFormat(QImage::Format_RGB888));
    }
    if (!ok)
        platform::ShowMessage2(g_bEnglish, "保存文件失败!", "Save file fail!", platform::MsgButtons::Ok,
                               platform::MsgIcon::Info);
    return ok;
}

// True means only that xdg-open was started, not that a viewer showed the picture.
bool OpenPictureInViewer(const QString& path) { return QProcess::startDetached("xdg-open", {path}); }
