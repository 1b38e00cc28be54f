/*
 * Holds the texts, colours and pictures of the printed report and ties the settings to their
 * stored keys. DocumentKeyTable pairs each section and key with the variable behind it, so one
 * table serves reading and writing. Pictures are made by a factory that the program has to set
 * with SetReportPictureFactory before LoadReportPictures; until then loading just leaves them
 * empty.
 */
#include "ReportSettings.h"

#include "ColorStandard.h"
#include "platform/path.h"

std::string g_strTitleE = "OSTRELIN Orvalux Test Report";
std::string g_strTitleC = "澄栖(OSTRELIN)Orvalux光色电测试报告";
int g_bPrintG = 0;
std::string g_strCompany = "OSTRELIN";
std::string g_strAddr = "http://www.ostrelin.example";
int g_crFailText = 0;
int g_crFailBk = 0xFFFFFF;
int g_iNType = 0;
std::string g_strChecker = "torvek";
int g_bPrintChecker = 1;
std::string g_strReportTitle = "Report Title";

int g_bCheckNewRows = 1;
int g_bRecordEdited = 0;

std::unique_ptr<IImageObject> g_imgLogo;
std::unique_ptr<IImageObject> g_imgCompany;

namespace {
ReportPictureFactory& Factory() {
    // A function-local static is built on first use, so the factory can be set even while other
    // globals are still being constructed.
    static ReportPictureFactory factory;
    return factory;
}
}  // namespace

std::vector<FrameKey> DocumentKeyTable(float* intTime, int* autoTime, int* average) {
    // The group is not used: the document reads and writes all its keys at once.
    constexpr FrameKeyGroup G = FrameKeyGroup::Main;
    using F = KeyFormat;
    // The entries hold raw pointers, so the caller's three variables must outlive the table. The
    // default texts repeat the initial values above and must change with them; 16777215 is
    // 0xFFFFFF.
    return {
        {G, "Test_NEW_Orva2", "IntTime", F::Float, "100", intTime},
        {G, "Test_NEW_Orva2", "AutoTime", F::Int, "1", autoTime},
        {G, "Test_NEW_Orva2", "AvgN", F::Int, "1", average},
        {G, "OP_SET_Orva", "Title_E", F::Text, "OSTRELIN Orvalux Test Report", &g_strTitleE},
        {G, "OP_SET_Orva", "Title_C", F::Text, "澄栖(OSTRELIN)Orvalux光色电测试报告", &g_strTitleC},
        {G, "OP_SET_Orva", "PrintG", F::Int, "0", &g_bPrintG},
        {G, "OP_SET_Orva", "Company", F::Text, "OSTRELIN", &g_strCompany},
        {G, "OP_SET_Orva", "Addr", F::Text, "http://www.ostrelin.example", &g_strAddr},
        {G, "ERR_COLOR_NewOrva", "TextColor", F::Int, "0", &g_crFailText},
        {G, "ERR_COLOR_NewOrva", "BkColor", F::Int, "16777215", &g_crFailBk},
        {G, "ERR_COLOR_NewOrva", "m_iNType", F::Int, "0", &g_iNType},
        {G, "ERR_COLOR_NewOrva", "m_strChecker", F::Text, "torvek", &g_strChecker},
        {G, "ERR_COLOR_NewOrva", "m_bPrintChecker", F::Int, "1", &g_bPrintChecker},
        {G, "ERR_COLOR_NewOrva", "m_strNewT", F::Text, "Report Title", &g_strReportTitle},
    };
}

void SetReportPictureFactory(ReportPictureFactory factory) { Factory() = std::move(factory); }

void LoadReportPictures(const std::string& appDir, bool logoOnly) {
    auto load = [&](std::unique_ptr<IImageObject>& picture, const char* file) {
        // The old picture goes first, so a missing factory or a failed load leaves none rather
        // than a stale one.
        picture.reset();
        if (!Factory()) return;
        std::unique_ptr<IImageObject> p = Factory()();
        // The file name is appended directly, so appDir has to end with a separator.
        if (p && p->Load(platform::ResolvePath(appDir + file))) picture = std::move(p);
    };
    load(g_imgLogo, "Logo.bmp");
    if (!logoOnly) load(g_imgCompany, "Company.tu");
}
