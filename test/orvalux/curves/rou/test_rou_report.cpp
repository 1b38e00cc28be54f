// The printed reflectance/transmittance report, on a recording device and as
// a PDF.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>

#include "AppGlobals.h"
#include "RouData.h"
#include "RouReport.h"
#include "testsupport/fixture.h"
#include "testsupport/recording_device.h"

using testsupport::RecordingDevice;

namespace {

class RouReportTest : public testsupport::ScratchTest {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "test";
        static char* argv[] = {name, nullptr};
        if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);
    }
    void SetUp() override {
        ScratchTest::SetUp();
        g_bEnglish = 1;
    }
    static CRouData Record() {
        CRouData r(380, 780);
        r.m_bHaveData = 1;
        r.m_iKind = 1;
        r.m_iTestType = 0;
        r.m_arRatio.assign(401, 0.5f);
        r.m_arSpectrum.assign(401, 0.7f);
        r.m_fLumRatio = 0.5f;
        r.m_fX = 0.4476f;
        r.m_fY = 0.4074f;
        r.m_fCCT = 850;
        r.m_fIntTime = 60;
        r.m_fPeakCount = 32767;
        r.m_iMaxAD = 65536;
        r.m_bHaveElec = 1;
        r.m_fVoltage = 220.0f;
        r.m_fCurrent = 0.1234f;
        r.m_fPower = 27.15f;
        r.m_fPF = 0.98f;
        r.m_strModel = "F-2";
        return r;
    }
};

TEST_F(RouReportTest, BodyTextsAndNothingWithoutData) {
    CRouData r = Record();
    RecordingDevice dev(2100, 2970);
    {
        QPainter p(&dev);
        EXPECT_EQ(DrawReportPage(r, p, 100, 200, 2000, 2700), 1);
        DrawTestInfo(r, p, 100, 200, 2000, 2700, 0);
    }
    for (const char* t : {"Spectrum Test Report", "Reflectance: 0.500", "Tc <= 1000K", "CIE1931 OSTRELIN",
                          "V = 220.0 V     I = 0.1234 A    P = 27.15 W PF = 0.9800",
                          "Status:  Integral T = 60 ms  Ip = 32767 (50%)", "Model:F-2"})
        EXPECT_NE(dev.FindText(t), nullptr) << t;
    EXPECT_EQ(r.m_iKind, 1);

    CRouData empty;
    RecordingDevice none(200, 200);
    {
        QPainter p(&none);
        EXPECT_EQ(DrawReportPage(empty, p, 0, 0, 200, 200), 0);
    }
    EXPECT_TRUE(none.Ops().empty());
}

TEST_F(RouReportTest, PdfOfTheReport) {
    for (int english : {1, 0}) {
        g_bEnglish = english;
        CRouData r = Record();
        const QString path = QString::fromStdString(m_dir) + (english ? "report en.pdf" : "report zh.pdf");
        {
            QPdfWriter pdf(path);
            pdf.setPageSize(QPageSize(QPageSize::A4));
            pdf.setResolution(300);
            QPainter p(&pdf);
            const int w = pdf.width(), h = pdf.height();
            ASSERT_EQ(DrawReportPage(r, p, w / 12, h / 12, w - w / 12, h - h / 6), 1);
            DrawTestInfo(r, p, w / 12, h / 12, w - w / 12, h - h / 6, 1);
        }
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.read(5).startsWith("%PDF"));
        EXPECT_GT(f.size(), 2000);
        // A copy for the build's screenshots folder.
        QFile::remove(QString(ORVA_BINARY_DIR) + "screenshots/" + QFileInfo(path).fileName());
        QDir().mkpath(QString(ORVA_BINARY_DIR) + "screenshots");
        QFile::copy(path, QString(ORVA_BINARY_DIR) + "screenshots/" + QFileInfo(path).fileName());
    }
    g_bEnglish = 1;
}

}  // namespace
