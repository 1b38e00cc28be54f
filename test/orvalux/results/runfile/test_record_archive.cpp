/*
 * Checks how CSpecData reads and writes its binary record, alone in an archive and as a .les file.
 * RecordBytes supplies the input, so each layout is tested against a hand-built byte string, and
 * fields a layout lacks are expected at fixed fallback values. Reading also corrects data: u', v'
 * are derived from x, y, the spectrum is limited to 1.0, and ultraviolet sums may be computed anew
 * from the global g_ColorStandard table.
 */
#include "ColorStandard.h"
#include "ObjectArchive.h"
#include "RunFile.h"
#include "SpecData.h"
#include "record_bytes.h"

#include <platform/archive.h>

namespace {
// The bytes are copied into a vector, so a temporary string may be passed.
platform::ArchiveReader Reader(const std::string& bytes) {
    return platform::ArchiveReader(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}
}  // namespace

TEST(RecordArchive, EveryLayoutFromAToOLoadsWithTheValuesItLacks) {
    for (char letter = 'A'; letter <= 'O'; ++letter) {
        // Layouts only ever append fields, so v >= n means the field that came with letter 'A' + n
        // is stored; the other branch is the fallback.
        const int v = letter - 'A';
        const std::string bytes = RecordBytes(letter);
        platform::ArchiveReader ar = Reader(bytes);
        CSpecData d;
        ASSERT_TRUE(d.Serialize(ar)) << letter;
        EXPECT_TRUE(ar.AtEnd()) << letter << ": every byte of the layout is read";
        SCOPED_TRACE(std::string("layout ") + letter);
        EXPECT_EQ(d.m_fU, 220.0f);
        EXPECT_EQ(d.m_strDate, "2024-01-02 03:04");
        // The 15 values are 80 + i, so the last one is 94; a missed or extra field before it would
        // shift this number.
        EXPECT_EQ(d.m_fRi[14], 94.0f);
        EXPECT_EQ(d.m_fEnvT, 23.0f);
        EXPECT_EQ(d.m_fP, v >= 5 ? 77.0f : 0.0f);
        EXPECT_EQ(d.m_fPF, v >= 4 ? 0.9f : 1.0f);
        EXPECT_EQ(d.m_iMode, v >= 1 ? 2 : 0);
        EXPECT_EQ(d.m_strMuster, v >= 1 ? "Muster" : "");
        EXPECT_EQ(d.m_bCoolOn, v >= 2 ? 0 : 1);
        EXPECT_EQ(d.m_iBin, v >= 2 ? 3 : 0);
        EXPECT_EQ(d.m_iLamp, v >= 3 ? 4 : 0);
        EXPECT_EQ(d.m_fAbsK, v >= 6 ? 2.0f : 1.0f);
        EXPECT_EQ(d.m_fUVA, v >= 6 ? 0.3f : 0.0f);
        EXPECT_EQ(d.m_strAngle, v >= 7 ? "2deg" : "");
        EXPECT_EQ(d.m_bTrig, v >= 8 ? 1 : 0);
        EXPECT_EQ(d.m_fPulseTime, v >= 8 ? 5.0f : 100.0f);  // absent: the integration time
        EXPECT_EQ(d.m_iTrigMode, v >= 8 ? 2 : 1);
        EXPECT_EQ(d.m_fdC, v >= 9 ? 0.004f : 0.0f);
        EXPECT_EQ(d.m_strCompany, v >= 10 ? "Company" : "");
        EXPECT_EQ(d.m_strAddr, v >= 10 ? "Addr" : "");
        EXPECT_EQ(d.m_strSampleStandard, v >= 11 ? "Standard" : "");
        EXPECT_EQ(d.m_fGreenRatio, v >= 12 ? 40.0f : 0.0f);
        EXPECT_EQ(d.m_strColorCorrect, v >= 13 ? "Set 1" : "");
        EXPECT_EQ(d.m_strFilter, v >= 14 ? "Filter A" : "");
        // u', v' follow x, y; spectrum values above 1.0 read as 1.0.
        EXPECT_NEAR(d.m_fu, 0.1978f, 5e-5f);
        // The divisor is -2 * 0.3127 + 12 * 0.3291 + 3 = 6.3238, so u' = 1.2508 / 6.3238 = 0.1978
        // and v' = 2.9619 / 6.3238 = 0.4684, while the record stores 0.9 for both.
        EXPECT_NEAR(d.m_fv, 0.4684f, 5e-5f);
        EXPECT_EQ(d.m_arSpectrum, (std::vector<float>{0.5f, 1.0f, 0.999f}));
    }
}

TEST(RecordArchive, NewestLayoutWritesWhatItReads) {
    platform::ArchiveReader ar = Reader(RecordBytes('O'));
    CSpecData d;
    ASSERT_TRUE(d.Serialize(ar));
    platform::ArchiveWriter w;
    d.Serialize(w);
    std::string expected = RecordBytes('O', {0.5f, 1.0f, 0.999f});
    // The writer stores the recomputed u', v'.
    const float den = -2.0f * 0.3127f + 12.0f * 0.3291f + 3.0f;
    // The power factor is 0.9 too, but an int follows it, so the pair of floats matches only at
    // u', v'.
    const size_t uvAt = expected.find(Bytes().f32(0.9f).f32(0.9f).b);
    ASSERT_NE(uvAt, std::string::npos);
    // Compared byte for byte, so this arithmetic has to round exactly as the record's own does.
    expected.replace(uvAt, 8, Bytes().f32(4.0f * 0.3127f / den).f32(9.0f * 0.3291f / den).b);
    EXPECT_EQ(std::string(w.Data().begin(), w.Data().end()), expected);
}

TEST(RecordArchive, UltravioletBandsAreRecomputedForSpectraStartingBelow300nm) {
    // Weighting 1 everywhere; a spectrum 200..260 nm at 0.1 nm of value 0.5.
    g_ColorStandard.m_nSUV = 2;
    g_ColorStandard.m_fSUVWL[0] = 200.0f;
    g_ColorStandard.m_fSUVWL[1] = 400.0f;
    g_ColorStandard.m_fSUV[0] = g_ColorStandard.m_fSUV[1] = 1.0f;
    // 200 to 260 nm in steps of 0.1 nm gives 60 / 0.1 + 1 = 601 points.
    const std::vector<float> spectrum(601, 0.5f);
    platform::ArchiveReader ar = Reader(RecordBytes('O', spectrum, 200.0f, 260.0f));
    CSpecData d;
    ASSERT_TRUE(d.Serialize(ar));
    // 11 * 0.5 * 2.0 = 11, far from the stored 0.1, so the result shows the recomputation.
    EXPECT_FLOAT_EQ(d.m_fUVC, 11 * 0.5f * 2.0f);  // 250..260 nm: 11 whole nanometres, times m_fAbsK
    EXPECT_FLOAT_EQ(d.m_fUVB, 1 * 0.5f * 2.0f);   // the single point at 260 nm
    EXPECT_FLOAT_EQ(d.m_fUVA, 1 * 0.5f * 2.0f);

    // A short spectrum with a start below 300 nm never reads past its end.
    platform::ArchiveReader shortAr = Reader(RecordBytes('O', {0.5f}, 200.0f, 400.0f));
    // The one value lies at 200 nm although the range claims 400 nm; nothing reaches 250 nm, so
    // the sum is zero.
    ASSERT_TRUE(d.Serialize(shortAr));
    EXPECT_FLOAT_EQ(d.m_fUVC, 0.0f);
    platform::ArchiveReader wild = Reader(RecordBytes('O', {0.5f, 0.5f}, -3.0e38f, 1.0e38f));
    ASSERT_TRUE(d.Serialize(wild));

    // From 300 nm on the stored values stay.
    platform::ArchiveReader keep = Reader(RecordBytes('O', spectrum, 300.0f, 360.0f));
    // 300 nm itself already counts as not below the limit.
    ASSERT_TRUE(d.Serialize(keep));
    EXPECT_EQ(d.m_fUVC, 0.1f);
    EXPECT_EQ(d.m_fUVA, 0.3f);
    // The table is global; a zero count takes the test weighting away from later tests.
    g_ColorStandard.m_nSUV = 0;
}

TEST(RecordArchive, LesFileHoldsOneRecord) {
    ScratchDir dir;
    platform::ArchiveReader ar = Reader(RecordBytes('O'));
    CSpecData d;
    ASSERT_TRUE(d.Serialize(ar));
    d.m_strModel = "样品";
    ASSERT_EQ(SaveLesFile(dir / "a.les", d), 1);
    CSpecData back;
    ASSERT_EQ(LoadLesFile(dir / "a.les", back), 1);
    EXPECT_EQ(back.m_strModel, "样品");
    EXPECT_EQ(back.m_arSpectrum, d.m_arSpectrum);
    EXPECT_EQ(back.m_strFilter, "Filter A");

    MessageRecorder rec;
    // RecordBytes('P') has the same fields as 'O', so the tag alone causes the refusal.
    WriteFileBytes(dir / "bad.les", RecordBytes('P'));
    back.m_strModel = "kept";
    EXPECT_EQ(LoadLesFile(dir / "bad.les", back), 0);
    EXPECT_EQ(back.m_strModel, "kept");
    ASSERT_EQ(rec.texts.size(), 1u);
    EXPECT_NE(rec.texts[0].find("ORVA_2000_P"), std::string::npos);
    // The cut falls inside the date text, after the model was read, so a load straight into the
    // target would have replaced "kept".
    WriteFileBytes(dir / "short.les", RecordBytes('O').substr(0, 100));
    EXPECT_EQ(LoadLesFile(dir / "short.les", back), 0);
    EXPECT_EQ(back.m_strModel, "kept");
}

TEST(RecordArchive, AnUnknownLayoutIsRefusedWithItsTagAndNoMessage) {
    MessageRecorder rec;
    platform::ArchiveReader ar = Reader(RecordBytes('P'));
    CSpecData d;
    EXPECT_FALSE(d.Serialize(ar));
    EXPECT_FALSE(ar.Ok());
    // The record only leaves the reason and the tag in the reader; LoadLesFile, tested above, is
    // what turns them into a message.
    EXPECT_EQ(ar.Refusal(), results_archive::kRefusedRecordTag);
    EXPECT_EQ(ar.RefusedTag(), "ORVA_2000_P");
    EXPECT_TRUE(rec.texts.empty()) << "the operation that opened the file tells the user";
}
