#pragma once
// What the FormatTool tests share: results and run documents written with the
// project's own run-file writer, ".ZELB" files built field by field from their
// layout, folders in a scratch directory, and the colour tables loaded once.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <AppGlobals.h>
#include <RunFile.h>
#include <SpecData.h>
#include <SpecDataList.h>
#include <Tristim.h>
#include <platform/appdir.h>
#include <platform/codepage.h>

#include "testsupport/bytes.h"
#include "testsupport/fixture.h"

namespace fmt_test {

// A lamp-like relative spectrum: a phosphor hump and a blue line.
inline float Lamp(double w) {
    return float(std::exp(-std::pow((w - 570.0) / 70.0, 2)) + 0.6 * std::exp(-std::pow((w - 452.0) / 12.0, 2)));
}

// A result with a distinct value in every reported field, on 380..780 nm by 1 nm.
inline CSpecData Result(const std::string& number, int i = 0) {
    CSpecData d;
    d.m_strNumber = number;
    d.m_strModel = "LED-A 型";
    d.m_strDate = "2024-03-04 05:06:07";
    d.m_strT = "25.3";
    d.m_fU = 220.46f + float(i);
    d.m_fI = 0.1234f;
    d.m_fP = 12.3456f;
    d.m_fPF = 0.9871f;
    d.m_fPh = 1234.56f;
    d.m_fRad = 4.3219f;
    d.m_fx = 0.31274f, d.m_fy = 0.32902f, d.m_fu = 0.19781f, d.m_fv = 0.46831f;
    d.m_fdC = 0.00312f;
    d.m_fCCT = 6504.4f;
    d.m_fPur = 3.4567f;
    d.m_fRedRatio = 12.3456f, d.m_fGreenRatio = 70.1234f, d.m_fBlueRatio = 17.5311f;
    d.m_fDomWL = 481.26f, d.m_fPeakWL = 452.04f, d.m_fHW = 21.55f;
    d.m_fRa = 82.46f;
    for (int k = 0; k < 15; ++k) d.m_fRi[k] = 60.4f + 2.0f * float(k);
    d.m_fSpect1 = 380.0f, d.m_fSpect2 = 780.0f, d.m_fInterval = 1.0f;
    d.m_arSpectrum.resize(401);
    for (int k = 0; k < 401; ++k) d.m_arSpectrum[size_t(k)] = Lamp(380.0 + k);
    d.m_fAbsK = 1234.5f;
    return d;
}

inline void WriteRun(const std::string& path, const std::vector<CSpecData>& results) {
    CSpecDataList list;
    for (const CSpecData& r : results) list.Add(r);
    ASSERT_TRUE(SaveRunFile(path, list)) << path;
}

inline std::string ReadText(const std::string& path) {
    const std::vector<uint8_t> b = testsupport::ReadBytes(path);
    return std::string(b.begin(), b.end());
}

// The fields of a ".ZELB" file that a test may want to vary.
struct Zelb {
    std::string tag = "ZEL-50B_TYPE_608";
    int kind = 1;
    float step = 1.0f, start = 380.0f, end = 780.0f;
    int count = -1;                // values written; -1: as the grid asks (1 nm for steps 1 and 5)
    std::vector<float> spectrum;   // empty: the lamp curve on the grid
    float x = 0.3127f, y = 0.3290f;
    int electric = 1;
    float sphere = 26.55f;
    std::string lampType = "ZL-5 灯", date = "2024-05-06 07:08:09";
    float rad = 1.2345f, scale = 2.5f, duv = 0.00421f;
    int lampNumber = 7;
};

inline int Version(const std::string& tag) {
    static const char* const tags[] = {"_N", "_O", "_P", "_Q", "_603", "_606", "_607", "_608"};
    for (int v = 0; v < 8; ++v)
        if (tag.size() >= 4 && tag.substr(tag.rfind('_')) == tags[v]) return v;
    return 7;
}

// The file, field by field in the order of its layout.
inline std::vector<uint8_t> ZelbBytes(Zelb z) {
    using namespace testsupport;
    const float spacing = z.step == 1.0f || z.step == 5.0f ? 1.0f : z.step;
    if (z.count < 0) z.count = int(std::lround((z.end - z.start) / spacing)) + 1;
    if (z.spectrum.empty())
        for (int k = 0; k < z.count; ++k) z.spectrum.push_back(Lamp(z.start + k * spacing));
    const int v = Version(z.tag);
    std::vector<uint8_t> b;
    PutStr(b, z.tag);
    PutI32(b, z.kind);
    PutI32(b, 99);
    PutF(b, z.step), PutF(b, z.start), PutF(b, z.end);
    for (int k = 0; k < z.count; ++k) PutF(b, z.spectrum[size_t(k)]);
    PutF(b, z.x), PutF(b, z.y), PutF(b, 0.9f), PutF(b, 0.9f);  // stored u', v' that do not agree
    for (float f : {6504.4f, 481.26f, 3.4567f, 452.04f, 21.55f, 12.3456f, 82.46f}) PutF(b, f);
    for (int k = 0; k < 15; ++k) PutF(b, 60.4f + 2.0f * float(k));
    PutF(b, -1.0f);
    PutF(b, 1234.56f), PutF(b, 98.76f);  // flux, efficacy
    PutI32(b, z.electric);
    for (float f : {220.46f, 0.1234f, 12.3456f, 0.9871f}) PutF(b, f);
    if (z.electric != 1)
        for (int k = 0; k < 4; ++k) PutF(b, -2.0f);
    PutI32(b, 1), PutI32(b, 2), PutI32(b, 3), PutF(b, -3.0f);
    PutF(b, z.sphere);
    PutF(b, -4.0f), PutF(b, -5.0f), PutI32(b, 4), PutI32(b, 5), PutI32(b, 6);
    PutStr(b, platform::Utf8ToGbk(z.lampType));
    PutStr(b, "a"), PutStr(b, "b"), PutStr(b, "c");
    PutI32(b, 8);
    PutStr(b, z.date);
    if (v > 0) PutStr(b, "d");
    PutI32(b, 9);
    PutF(b, z.rad), PutF(b, -6.0f), PutF(b, z.scale);
    if (v > 1) PutStr(b, "e");
    if (v > 2) PutF(b, z.duv);
    if (v > 3) PutI32(b, 10), PutI32(b, 11);
    if (v > 4)
        for (int k = 0; k < z.count; ++k) PutI32(b, k), PutI32(b, -k);
    if (v > 5) PutF(b, 380.0f), PutF(b, 800.0f);
    if (v > 6) PutI32(b, z.lampNumber);
    return b;
}

class FormatToolTest : public testsupport::ScratchTest {
protected:
    void SetUp() override {
        ScratchTest::SetUp();
        std::setlocale(LC_ALL, "de_DE.UTF-8");  // a decimal comma anywhere would show
        platform::SetProgramDir(ORVA_APPDIR);
        g_bEnglish = 1;
        static const bool loaded = [] {
            std::string c1, c2;
            return CC_ReadCallerCodes(ORVA_APPDIR, &c1, &c2) && CC_Init(c1, c2, ORVA_APPDIR) == 1;
        }();
        ASSERT_TRUE(loaded);
    }
    // A new folder in the scratch directory, its text ending in '/'.
    std::string Folder(const std::string& name) {
        std::filesystem::create_directories(m_dir + name);
        return m_dir + name + "/";
    }
};

}  // namespace fmt_test

namespace fmt_test {

// Compares a written report with its approved copy in test/fixtures/formattool;
// a difference leaves the written one in build/<preset>/golden-actual/ to compare.
inline void ExpectGolden(const std::string& writtenPath, const std::string& golden) {
    const std::string want = ReadText(std::string(ORVA_SOURCE_DIR) + "test/fixtures/formattool/" + golden);
    const std::string got = ReadText(writtenPath);
    if (got != want) {
        std::filesystem::create_directories(std::string(ORVA_BINARY_DIR) + "golden-actual");
        std::filesystem::copy_file(writtenPath, std::string(ORVA_BINARY_DIR) + "golden-actual/" + golden,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    EXPECT_TRUE(got == want) << golden << " differs; the written report is in " << ORVA_BINARY_DIR
                             << "golden-actual/";
}

// The section headers of a report, in order.
inline std::vector<std::string> Sections(const std::string& report) {
    std::vector<std::string> out;
    for (size_t at = 0; (at = report.find(">>", at)) != std::string::npos; at += 2)
        out.push_back(report.substr(at, report.find_first_of("\r\n", at) - at));
    return out;
}

// The lines of a report that start with `key`.
inline std::vector<std::string> Lines(const std::string& report, const std::string& key) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < report.size()) {
        size_t end = report.find("\r\n", at);
        if (end == std::string::npos) end = report.size();
        if (report.compare(at, key.size(), key) == 0) out.push_back(report.substr(at, end - at));
        at = end + 2;
    }
    return out;
}

}  // namespace fmt_test
