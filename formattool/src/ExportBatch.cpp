/*
 * Runs the two batch exports and words their outcome for the user. An export fills a Batch: Start
 * checks the folders and gathers the documents, then the loop loads one document at a time, has
 * BuildReport turn its values into bytes and passes them to Write. A document that cannot be
 * loaded is noted and passed over, while a report that cannot be written ends the batch.
 * BatchMessage makes one message of the resulting BatchResult. InitColourTables belongs before a
 * batch that prints the CDI, since its answer tells whether the index can be computed.
 */
#include "formattool/ExportBatch.h"

#include <set>

#include <AppGlobals.h>
#include <RunFile.h>
#include <SpecDataList.h>
#include <Tristim.h>

#include "formattool/FileSearch.h"
#include "formattool/OrvaReport.h"
#include "formattool/ZelbResult.h"

namespace {

// The report names a batch has written: a second report of one name gets
// "_2", "_3", ... before ".txt" rather than replacing the first.
class BatchNames {
public:
    // The insertion is test and reservation in one: it fails for a name already taken, and the
    // loop goes on to the next number. Three requests for "a.txt" give "a.txt", "a_2.txt" and
    // "a_3.txt". Only names of this batch count, so a report left by an earlier run is replaced.
    std::string Take(const std::string& name) {
        const std::string base = name.substr(0, name.size() - 4);  // without ".txt"
        std::string candidate = name;
        for (int k = 2; !m_used.insert(candidate).second; ++k) candidate = base + "_" + std::to_string(k) + ".txt";
        return candidate;
    }

private:
    std::set<std::string> m_used;
};

struct Batch {
    BatchResult result;
    std::string source, target;  // folder texts ending in '/'
    std::vector<std::string> files;
    BatchNames names;

    // False when the batch cannot start; result.end says why.
    bool Start(const std::string& sourceFolder, const std::string& exportFolder, const char* extension) {
        source = WithTrailingSlash(sourceFolder);
        target = WithTrailingSlash(exportFolder);
        // An empty folder text stays empty through WithTrailingSlash, so this still sees that none
        // was chosen. The test comes before the search, which would otherwise write its list file
        // for a batch that cannot run.
        if (target.empty()) {
            result.end = BatchEnd::NoExportFolder;
            return false;
        }
        if (source.empty() || !ListFiles(source, extension, files, &result.listWritten)) {
            result.end = BatchEnd::NoFiles;
            return false;
        }
        return true;
    }
    // False when the report could not be written: the batch ends there.
    bool Write(const std::string& name, const std::string& bytes) {
        const std::string path = names.Take(name);
        if (!WriteReportFile(path, bytes)) {
            result.end = BatchEnd::CreateFailed;
            // The path as Take returned it, with a number suffix if it got one, so that the
            // message names the file that really failed.
            result.failedReport = path;
            return false;
        }
        ++result.reports;
        return true;
    }
};

}  // namespace

bool InitColourTables(const std::string& programDir) {
    std::string code1, code2;
    CC_ReadCallerCodes(programDir, &code1, &code2);
    // The library tells of wrong codes itself but not of missing tables.
    int shown = 0;
    // Setting a sink hands back the one in force, so it is taken out first and then wrapped by one
    // that counts messages and passes them on.
    platform::MessageSink outer = platform::SetMessageSink(nullptr);
    platform::SetMessageSink([&shown, outer](const platform::Message& m) {
        ++shown;
        return outer ? outer(m) : int(platform::kIdOk);
    });
    const int ok = CC_Init(code1, code2, programDir);
    // The counting sink refers to a local variable and must be gone before this function returns.
    // Putting the outer one back here also lets the message below reach it directly.
    platform::SetMessageSink(outer);
    if (!ok && !shown)
        platform::ShowMessage2(g_bEnglish, "颜色计算表无法加载,报告中的CDI将标记为N/A。",
                               "The colour tables could not be loaded; the reports mark the CDI as N/A.",
                               platform::MsgButtons::Ok, platform::MsgIcon::Warning);
    return ok == 1;
}

BatchResult ExportOrva(const ExportSettings& s, const ReportOptions& opt) {
    Batch b;
    if (!b.Start(s.m_strOrvaPath, s.m_strExOrvaPath, ".orva")) return b.result;
    CSpecDataList list;
    for (const std::string& path : b.files) {
        // The list is reused, so the results of the previous document have to go before the next
        // one is loaded.
        list.RemoveAll();
        if (LoadRunFile(path, list) != RunFileStatus::Ok) {
            b.result.skipped.push_back(path);
            continue;
        }
        // A document without results passes through here without a report and is not counted as
        // skipped.
        for (int i = 0; i < list.GetCount(); ++i) {
            const CSpecData& d = list.GetAt(i)->m_Data;
            // Two results with the same number text ask for the same name; Write keeps them apart
            // by the suffix.
            if (!b.Write(OrvaReportName(b.target, b.source, path, d.m_strNumber),
                         BuildReport(OrvaReportValues(d), ReportKind::Orva, opt)))
                return b.result;
        }
    }
    return b.result;
}

BatchResult ExportZelb(const ExportSettings& s, const ReportOptions& opt) {
    Batch b;
    if (!b.Start(s.m_strZelPath, s.m_strExZelPath, ".ZELB")) return b.result;
    for (const std::string& path : b.files) {
        CZelbResult r;
        if (r.Load(path) != ZelbStatus::Ok) {
            b.result.skipped.push_back(path);
            continue;
        }
        // One document gives one report. Names can still meet, because the stem ends at the first
        // dot: "a.1.ZELB" and "a.2.ZELB" both ask for "a.txt", and the second becomes "a_2.txt".
        if (!b.Write(ZelbReportName(b.target, b.source, path), BuildReport(ZelbReportValues(r), ReportKind::Zelb, opt)))
            return b.result;
    }
    return b.result;
}

platform::Message BatchMessage(const BatchResult& r, int english) {
    platform::Message m;
    m.icon = platform::MsgIcon::Info;
    switch (r.end) {
        case BatchEnd::NoExportFolder:
            m.text = platform::Pick(english, "请先选择导出数据存储路径!", "Please choose the export folder first!");
            m.icon = platform::MsgIcon::Warning;
            return m;
        case BatchEnd::NoFiles:
            m.text = "Can't found the orva files!";
            return m;
        // Unlike the two cases above this one does not return: documents may have been skipped
        // before the failure, and they are listed below.
        case BatchEnd::CreateFailed:
            m.text = english ? std::string("Can not create file!") : "文件" + r.failedReport + "无法创建!";
            m.icon = platform::MsgIcon::Error;
            break;
        case BatchEnd::Done:
            // When documents were skipped and no report came out, success is not claimed and the
            // list of skipped files speaks for itself.
            if (r.reports > 0 || r.skipped.empty()) m.text = platform::Pick(english, "数据导出成功!", "OK!");
            if (!r.listWritten)
                m.text += platform::Pick(english, "\n(源文件夹中无法写入 Temp.dat。)",
                                         "\n(Temp.dat could not be written in the source folder.)");
            break;
    }
    if (!r.skipped.empty()) {
        if (!m.text.empty()) m.text += "\n\n";
        m.text += platform::Pick(english, "以下文件无法读取,已跳过:", "These files could not be read and were skipped:");
        // Keeps the message box to a readable height: of 23 skipped files 20 are named and the
        // last line says 3 more.
        constexpr size_t kListed = 20;
        for (size_t i = 0; i < r.skipped.size() && i < kListed; ++i) m.text += "\n" + r.skipped[i];
        if (r.skipped.size() > kListed) {
            const std::string more = std::to_string(r.skipped.size() - kListed);
            m.text += english ? "\n... and " + more + " more" : "\n... 另有 " + more + " 个文件";
        }
        if (r.end == BatchEnd::Done && r.reports == 0) m.icon = platform::MsgIcon::Warning;
    }
    return m;
}
