#include "NewLEDClass.h"

#include "ObjectArchive.h"
#include "GradingGlobals.h"
#include "LevelTable.h"
#include "SpecData.h"

#include <platform/archive.h>
#include <platform/codepage.h>
#include <platform/message.h>
#include <platform/path.h>
#include <platform/textfile.h>

#include <algorithm>

using namespace results_archive;

int g_failChannels[kMaxFailChannels] = {};
int g_nFailChannels = 0;

namespace {

const char* const kSetTag = "CNewLEDClass_A";
const char* const kClassTagA = "NewLED_A";
const char* const kClassTagB = "NewLED_B";
// Smallest stored class: its tag, an empty name and the pair count.
constexpr size_t kMinClassBytes = 1 + 8 + 1 + 4;

void AddFailChannel(int channel) {
    if (g_nFailChannels < kMaxFailChannels) g_failChannels[g_nFailChannels++] = channel;
}

// One CSV cell: the text in double quotes (quotes inside doubled) and a comma.
std::string CsvCell(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += "\",";
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------

void CNewLED::Serialize(platform::ArchiveWriter& ar) const {
    ar.WriteString(kClassTagB);
    ar.WriteString(m_strName);
    WriteFloatPairs(ar, m_arLower, m_arUpper);
    ar.WriteInt32(static_cast<int32_t>(m_crColor));
}

bool CNewLED::Serialize(platform::ArchiveReader& ar) {
    const std::string tag = ar.ReadString();
    if (!ar.Ok()) return false;
    const bool hasColour = tag == kClassTagB;
    if (!hasColour && tag != kClassTagA) return false;
    CNewLED tmp;
    tmp.m_strName = ar.ReadString();
    if (!ReadFloatPairs(ar, tmp.m_arLower, tmp.m_arUpper)) return false;
    if (hasColour) tmp.m_crColor = static_cast<uint32_t>(ar.ReadInt32());
    if (!ar.Ok()) return false;
    *this = std::move(tmp);
    return true;
}

// ---------------------------------------------------------------------------

std::string CNewLEDClass::Classify(const CSpecData& item, int listType, uint32_t& colour) const {
    g_nFailChannels = 0;
    colour = OrvaRGB(192, 192, 192);
    if (m_arChannel.empty()) return {};
    for (const CNewLED& cls : m_arClass) {
        g_nFailChannels = 0;
        // Pair j is checked against channel j; pairs beyond the set's channels
        // have no channel to check and are ignored.
        const size_t pairs = std::min({cls.m_arLower.size(), cls.m_arUpper.size(), m_arChannel.size()});
        bool missing = false;
        bool failed = false;
        for (size_t j = 0; j < pairs; ++j) {
            float v = 0.0f;
            if (!GetChannelValue(m_arChannel[j], item, listType, v)) {
                missing = true;
                continue;
            }
            if (v < cls.m_arLower[j] || v > cls.m_arUpper[j]) {
                AddFailChannel(m_arChannel[j]);
                failed = true;
            }
        }
        if (missing) return "---";
        if (failed) continue;
        colour = cls.m_crColor;
        return cls.m_strName;
    }
    return "OUT";
}

void CNewLEDClass::Serialize(platform::ArchiveWriter& ar) const {
    ar.WriteString(kSetTag);
    ar.WriteInt32(static_cast<int32_t>(m_arChannel.size()));
    for (int ch : m_arChannel) ar.WriteInt32(ch);
    WriteObjects(ar, m_arClass);
}

bool CNewLEDClass::Serialize(platform::ArchiveReader& ar) {
    const std::string tag = ar.ReadString();
    if (!ar.Ok() || tag != kSetTag) {
        ar.Fail();
        return false;
    }
    return ReadBody(ar);
}

bool CNewLEDClass::ReadBody(platform::ArchiveReader& ar) {
    std::vector<int> channels;
    const int32_t n = ar.ReadCount(Room(ar, 4));
    if (ar.Ok()) channels.resize(static_cast<size_t>(n));
    for (int& ch : channels) ch = ar.ReadInt32();
    std::vector<CNewLED> classes;
    if (!ReadObjects(ar, kMinClassBytes, classes)) return false;
    m_arChannel = std::move(channels);
    m_arClass = std::move(classes);
    return true;
}

int CNewLEDClass::Load(const std::string& path) {
    platform::ArchiveReader ar;
    if (ar.LoadFromFile(platform::ResolvePath(path))) {
        const std::string tag = ar.ReadString();
        // Another kind of file: nothing read, no message.
        if (!ar.Ok() || tag != kSetTag) return 0;
        if (ReadBody(ar)) return 1;
        // A class set that does not fit is refused like a file that cannot be
        // opened; the set stays as it was.
    }
    platform::ShowMessage2(g_bEnglish, "不能打开文件!\n\n" + path, "Can not open!\n\n" + path, platform::MsgButtons::Ok,
                           platform::MsgIcon::Error);
    return 0;
}

int CNewLEDClass::Save(const std::string& path) const { return SaveObjectFileOrTell(*this, path); }

int CNewLEDClass::ExportCsv(const std::string& path) const {
    platform::TextFileWriter f(platform::ResolvePath(path));
    if (!f.IsOpen()) return 0;
    // Chinese titles and class names go to the file in GBK, as every text file
    // of the program does.
    std::string line = CsvCell("Class Name");
    for (int ch : m_arChannel) line += CsvCell(GetChannelTitle(ch)) + CsvCell("");
    f.Write(platform::Utf8ToGbk(line + "\n"));
    for (const CNewLED& cls : m_arClass) {
        line = CsvCell(cls.m_strName);
        for (size_t j = 0; j < m_arChannel.size(); ++j) {
            const float lo = j < cls.m_arLower.size() ? cls.m_arLower[j] : 0.0f;
            const float hi = j < cls.m_arUpper.size() ? cls.m_arUpper[j] : 0.0f;
            line += CsvCell(platform::FormatC("%g", lo)) + CsvCell(platform::FormatC("%g", hi));
        }
        f.Write(platform::Utf8ToGbk(line + "\n"));
    }
    return f.Commit() ? 1 : 0;
}

int CNewLEDClass::RemoveChannel(int index) {
    if (index < 0 || index >= static_cast<int>(m_arChannel.size())) return 0;
    m_arChannel.erase(m_arChannel.begin() + index);
    return 1;
}

int CNewLEDClass::RemoveClass(int index) {
    if (index < 0 || index >= static_cast<int>(m_arClass.size())) return 0;
    m_arClass.erase(m_arClass.begin() + index);
    return 1;
}

CNewLED CNewLEDClass::MakeNewClass() const {
    CNewLED cls;
    cls.m_strName = "New Class";
    cls.m_arLower.assign(m_arChannel.size(), 0.0f);
    cls.m_arUpper.assign(m_arChannel.size(), 0.0f);
    return cls;
}
