// The ".ZELB" reader: the fields of every version, the values it derives, and
// files that do not fit their own layout.
#include <platform/archive.h>

#include "formattool/ZelbResult.h"
#include "formattool_fixture.h"

using namespace fmt_test;

namespace {

struct ZelbTest : FormatToolTest {
    ZelbStatus Read(const Zelb& z, CZelbResult& r, bool* atEnd = nullptr) {
        platform::ArchiveReader ar(ZelbBytes(z));
        const ZelbStatus s = r.Serialize(ar);
        if (atEnd) *atEnd = ar.AtEnd();
        return s;
    }
    std::string Report(const Zelb& z) {
        CZelbResult r;
        EXPECT_EQ(Read(z, r), ZelbStatus::Ok);
        return BuildReport(ZelbReportValues(r), ReportKind::Zelb, {});
    }
};

const char* const kTags[] = {"ZEL-50B_TYPE_N",   "ZEL-50B_TYPE_O",   "ZEL-50B_TYPE_P",   "ZEL-50B_TYPE_Q",
                             "ZEL-50B_TYPE_603", "ZEL-50B_TYPE_606", "ZEL-50B_TYPE_607", "ZEL-50B_TYPE_608"};

}  // namespace

TEST_F(ZelbTest, EveryVersionReadsExactlyItsFields) {
    // The oldest file: fields 1 to 31 and 33 to 36, counted by hand from the
    // layout: 1835 bytes besides its five texts (401 values).
    Zelb n;
    n.tag = kTags[0], n.lampType = "", n.date = "";
    EXPECT_EQ(ZelbBytes(n).size(), 1835u + 1 + 3 * 2 + 1);  // "", "a", "b", "c", ""
    // Each later version adds its fields: a text, a text, 4, 8, 401 x 8, 8 and 4 bytes.
    const size_t added[] = {0, 2, 2, 4, 8, 401 * 8, 8, 4};
    size_t size = ZelbBytes(n).size();
    for (int v = 0; v < 8; ++v) {
        Zelb z;
        z.tag = kTags[v], z.lampType = "", z.date = "";
        size += added[v] + (v == 4 ? 2 : 0);  // the tags from _603 on are two characters longer
        EXPECT_EQ(ZelbBytes(z).size(), size) << z.tag;

        z.lampType = "ZL-5 灯", z.date = "2024-05-06";
        CZelbResult r;
        bool atEnd = false;
        ASSERT_EQ(Read(z, r, &atEnd), ZelbStatus::Ok) << z.tag;
        EXPECT_TRUE(atEnd) << z.tag;
        EXPECT_EQ(r.m_iLampNumber, v == 7 ? 7 : 1) << z.tag;
        EXPECT_FLOAT_EQ(r.m_fduv, v >= 3 ? 0.00421f : 0.0f) << z.tag;
        EXPECT_FLOAT_EQ(r.m_fScale, 2.5f) << z.tag;
        EXPECT_FLOAT_EQ(r.m_fRad, 1.2345f) << z.tag;
        EXPECT_EQ(r.m_strLampType, "ZL-5 灯");
        EXPECT_EQ(r.m_strDate, "2024-05-06");
        const std::string report = BuildReport(ZelbReportValues(r), ReportKind::Zelb, {});
        EXPECT_EQ(Lines(report, "Lamp Number"), std::vector<std::string>{v == 7 ? "Lamp Number:  7" : "Lamp Number:  1"});
        // Values no file of the version sets print as zero texts.
        EXPECT_EQ(Lines(report, "duv"), std::vector<std::string>{v >= 3 ? "duv =4.21e-03" : "duv =0.00e+00"});
        EXPECT_EQ(Lines(report, "GREEN"), std::vector<std::string>{"GREEN =0.000"});
        EXPECT_EQ(Lines(report, "BLUE"), std::vector<std::string>{"BLUE  =0.000"});
    }
}

TEST_F(ZelbTest, DerivedValues) {
    Zelb z;
    z.electric = 2;  // eight electrical values
    z.sphere = 150.0f;
    const std::string report = Report(z);
    EXPECT_EQ(Lines(report, "u   ="), std::vector<std::string>{"u   =0.1978"});
    EXPECT_EQ(Lines(report, "v   ="), std::vector<std::string>{"v   =0.4683"});
    EXPECT_EQ(Lines(report, "Sphere"), std::vector<std::string>{"Sphere Temp:  25.0"});
    EXPECT_EQ(Lines(report, "PF"), std::vector<std::string>{"PF  =0.987"});
    EXPECT_EQ(Lines(report, "Eta"), std::vector<std::string>{"Eta[lm/W]=98.8"});

    // Steps of 1 and 5 nm store 1 nm values; other steps store their own.
    for (auto [step, count] : {std::pair{5.0f, 401u}, std::pair{1.0f, 401u}, std::pair{2.0f, 201u}}) {
        z.step = step;
        CZelbResult r;
        ASSERT_EQ(Read(z, r), ZelbStatus::Ok);
        EXPECT_EQ(r.m_arSpectrum.size(), count) << step;
    }
}

TEST_F(ZelbTest, SpectrumNotStartingAt380IsPlacedByItsWavelengths) {
    // 1 nm from 370: the row of 380 nm is the eleventh value, not the first.
    Zelb z;
    z.start = 370.0f;
    z.spectrum.clear();
    for (int k = 0; k <= 410; ++k) z.spectrum.push_back(float(k));
    const std::string report = Report(z);
    EXPECT_EQ(Lines(report, "380 "), std::vector<std::string>{"380 25.000000"});
    EXPECT_EQ(Lines(report, "780 "), std::vector<std::string>{"780 1025.000000"});
}

TEST_F(ZelbTest, HostileFilesAreRefusedWithoutReadingPastTheirValues) {
    struct Case {
        const char* what;
        Zelb z;
        size_t cut;  // bytes removed from the end
        ZelbStatus want;
    };
    Zelb stepZero, huge, unknownKind, fine, negative, emptyGrid;
    stepZero.step = 0.0f, stepZero.count = 3;
    huge.end = 1e9f, huge.count = 3;          // the grid promises far more than the file holds
    unknownKind.kind = 7;
    negative.step = 1.0f, negative.start = 780.0f, negative.end = 380.0f, negative.count = 3;
    emptyGrid.step = NAN, emptyGrid.count = 3;
    const Case cases[] = {
        {"step 0", stepZero, 0, ZelbStatus::Damaged},
        {"absurd count", huge, 0, ZelbStatus::Damaged},
        {"unknown kind", unknownKind, 0, ZelbStatus::UnknownKind},
        {"end before start", negative, 0, ZelbStatus::Damaged},
        {"no step at all", emptyGrid, 0, ZelbStatus::Damaged},
        {"truncated in the late fields", fine, 5, ZelbStatus::Damaged},
        {"truncated in the spectrum", fine, 3000, ZelbStatus::Damaged},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = ZelbBytes(c.z);
        bytes.resize(bytes.size() - c.cut);
        CZelbResult r;
        r.m_fRa = -7.0f;  // an earlier file's value
        platform::ArchiveReader ar(bytes);
        EXPECT_EQ(r.Serialize(ar), c.want) << c.what;
        EXPECT_EQ(r.m_fRa, -7.0f) << c.what;
    }
    EXPECT_TRUE(m_messages.empty());

    Zelb wrong;
    wrong.tag = "ZEL-50B_TYPE_999";
    CZelbResult r;
    EXPECT_EQ(Read(wrong, r), ZelbStatus::WrongTag);
    g_bEnglish = 0;
    EXPECT_EQ(Read(wrong, r), ZelbStatus::WrongTag);
    EXPECT_EQ(m_messages, (std::vector<std::string>{"Can not open this type file!",
                                                     "不能打开这种文件格式,可能可以用其它的版本软件打开!\nZEL-50B_TYPE_999"}));
}

TEST_F(ZelbTest, MoreValuesThanTheUsualMaximumAreReadAndResampled) {
    // 0.25 nm from 380 to 780: 1601 values, every fourth one on a row.
    Zelb z;
    z.step = 0.25f;
    z.spectrum.clear();
    for (int k = 0; k < 1601; ++k) z.spectrum.push_back(k % 4 == 0 ? float(k / 4) : -1000.0f);
    CZelbResult r;
    bool atEnd = false;
    ASSERT_EQ(Read(z, r, &atEnd), ZelbStatus::Ok);
    EXPECT_TRUE(atEnd);
    EXPECT_EQ(r.m_arSpectrum.size(), 1601u);
    const std::string report = BuildReport(ZelbReportValues(r), ReportKind::Zelb, {});
    EXPECT_EQ(Lines(report, "381 "), std::vector<std::string>{"381 2.500000"});
    EXPECT_EQ(Lines(report, "780 "), std::vector<std::string>{"780 1000.000000"});
}
