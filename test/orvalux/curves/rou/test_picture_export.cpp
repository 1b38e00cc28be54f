// Pictures of the scan pages: readable 24-bit BMP and JPEG files.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QFile>
#include <QImageReader>

#include "AppGlobals.h"
#include "PictureExport.h"
#include "gui_scratch_test.h"

namespace {

// Saves plain images through SavePagePicture and reads the files back, so the checks rest on what
// reached the disk; the failing saves are judged by the messages they raise.
class PictureExportTest : public GuiScratchTest {};

TEST_F(PictureExportTest, BmpAndJpegWithBlanksInThePath) {
    QImage page(320, 200, QImage::Format_ARGB32);
    page.fill(QColor(10, 200, 30));
    for (const char* name : {"my page 1.BMP", "my page 2.JPG", "my page 3.jpeg"}) {
        const QString path = QString::fromStdString(m_dir) + name;
        ASSERT_TRUE(SavePagePicture(page, path)) << name;
        QImageReader reader(path);
        const QImage back = reader.read();
        ASSERT_FALSE(back.isNull()) << name;
        EXPECT_EQ(back.size(), page.size());
        // JPEG is lossy, so the green of 200 may come back a few steps off.
        EXPECT_NEAR(back.pixelColor(100, 100).green(), 200, 6);
    }
    // A BMP written at 24 bits: bits-per-pixel field of its header.
    QFile f(QString::fromStdString(m_dir) + "my page 1.BMP");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray head = f.read(30);
    // The count is a 16-bit little-endian field at offset 28, so its low byte holds the 24.
    EXPECT_EQ(static_cast<unsigned char>(head[28]), 24);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(PictureExportTest, FailuresAreReported) {
    QImage page(10, 10, QImage::Format_RGB32);
    page.fill(Qt::white);
    // Two separate causes, a suffix that is not accepted and a missing folder, must each give one
    // message.
    EXPECT_FALSE(SavePagePicture(page, QString::fromStdString(m_dir) + "x.gif"));
    EXPECT_FALSE(SavePagePicture(page, QString::fromStdString(m_dir) + "no folder/x.BMP"));
    EXPECT_EQ(Messages().size(), 2u);
    EXPECT_EQ(Messages().back(), "Save file fail!");
}

}  // namespace
