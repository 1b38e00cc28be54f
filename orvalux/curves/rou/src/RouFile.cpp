// Reading and writing ".trh" files with the checks the drawings rely on.
#include "RouFile.h"

#include <cmath>

#include "AppGlobals.h"
#include "RouData.h"
#include "platform/archive.h"
#include "platform/message.h"
#include "platform/path.h"

namespace {
// Loads and stores whole records through an archive, checking a loaded one before it reaches the
// caller. OpenRouFile reads into a copy and moves it over the caller's record only after
// RouRecordConsistent agrees. Refusals are reported to the user, but CannotOpen returns silently,
// so showing that is up to the caller.
void ShowCannotOpen(const std::string& path) {
    platform::ShowMessage2(g_bEnglish != 0, "打开文件类型错误!\n" + path, "Can not open this file!\n" + path,
                           platform::MsgButtons::Ok, platform::MsgIcon::Error);
}
}  // namespace

bool RouRecordConsistent(const CRouData& r) {
    // Checked before the empty case, so a spectrum without a ratio curve is refused too.
    if (r.m_arSpectrum.size() != r.m_arRatio.size()) return false;
    if (r.m_arRatio.empty()) return true;
    if (!std::isfinite(r.m_fStep) || !std::isfinite(r.m_fWL1) || !std::isfinite(r.m_fWL2)) return false;
    if (r.m_fStep <= 0.0f || r.m_fWL2 < r.m_fWL1) return false;
    // 380 to 780 nm at 5 nm must hold 81 values; the extra half absorbs rounding in the step.
    const double points = (static_cast<double>(r.m_fWL2) - r.m_fWL1) / r.m_fStep + 1.5;
    // Tested before the cast, which needs a value that fits.
    if (points > 1e7) return false;
    return static_cast<size_t>(points) == r.m_arRatio.size();
}

RouFileResult OpenRouFile(const std::string& path, CRouData& record) {
    platform::ArchiveReader ar;
    if (!ar.LoadFromFile(platform::ResolvePath(path))) return RouFileResult::CannotOpen;
    CRouData read = record;
    // A wrong tag has been reported by the record itself.
    if (!read.Load(ar)) {
        if (ar.Ok()) return RouFileResult::Refused;
        ShowCannotOpen(path);
        return RouFileResult::Refused;
    }
    if (!RouRecordConsistent(read)) {
        ShowCannotOpen(path);
        return RouFileResult::Refused;
    }
    record = std::move(read);
    return RouFileResult::Ok;
}

bool SaveRouFile(const std::string& path, const CRouData& record) {
    platform::ArchiveWriter ar;
    record.Store(ar);
    if (ar.SaveToFile(platform::ResolvePath(path))) return true;
    platform::ShowMessage2(g_bEnglish != 0, "保存文件失败!", "Save file fail!", platform::MsgButtons::Ok,
                           platform::MsgIcon::Info);
    return false;
}
