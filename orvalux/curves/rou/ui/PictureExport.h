#pragma once
// Picture export of the scan pages: a capture of the page saved as a 24-bit
// BMP or JPEG (by the path's extension) and shown in the desktop's viewer.
#include <QImage>
#include <QString>

// Saves the image at 24 bits per pixel in the format of the extension (".BMP"
// or ".JPG"/".JPEG", any case). False after "Save file fail!" when the format
// is unknown or the file could not be written.
bool SavePagePicture(const QImage& image, const QString& path);
// Opens the saved picture in the desktop's viewer, passing the path as one
// argument (never through a shell). Nothing is reported when it cannot start.
bool OpenPictureInViewer(const QString& path);
