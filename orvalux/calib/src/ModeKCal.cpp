/*
 * Measures a spectrum in bins 0 and 1 of the engine, each at an integration time found for that
 * bin, and writes both as one text table. MeasureModes gathers its results in a local pass and
 * hands it over only after both bins succeed, so a failure leaves the caller's pass as it was.
 * WriteAttK takes such a pass and sets the two spectra side by side.
 */
#include "calib/ModeKCal.h"

#include <algorithm>

#include "AppGlobals.h"
#include "SpecEngine.h"
#include "platform/message.h"
#include "platform/textfile.h"

namespace calib {

// The engine keeps the m_bBATT, m_iMode and m_iBin set here after the return, on failure too.
int MeasureModes(CSpecEngine& e, const float startTime[2], CalRunView& view, ModeKPass* out) {
    ModeKPass pass;
    view.RunWait(true);
    auto fail = [&](const char* zh, const char* en, platform::MsgIcon icon) {
        view.RunWait(false);
        platform::ShowMessage2(g_bEnglish, zh, en, platform::MsgButtons::Ok, icon);
        return 0;
    };
    e.m_bBATT = 0;
    float peak = 0;
    for (int range = 0; range < 2; ++range) {
        e.m_iMode = 0;
        e.m_iBin = range;
        pass.time[range] = startTime[range];
        if (!e.AutoIntTime(&pass.time[range], e.m_iAutoLimit, 0, pass.time[range]))
            return fail("通讯失败，请检查仪器连接！", "Communication fail！", platform::MsgIcon::None);
        if (!e.Measure(pass.time[range], 10, 0, &peak, 1, 1, 0))
            return fail("采样失败!", "Sample fail!", platform::MsgIcon::Error);
        pass.spec = CSpecData();
        e.CalcSpectrum(0, &pass.spec, 1);
        const auto& values = pass.spec.m_arSpectrum;
        (range == 0 ? pass.ad0 : pass.ad1)
            .assign(values.begin(), values.begin() + std::min<ptrdiff_t>(ptrdiff_t(values.size()), kModeKMaxPoints));
    }
    // Both Measure calls were given the same peak variable, so the level is taken after bin 1, the
    // last one measured.
    pass.peak = PeakLevelOf(peak, e.m_iMaxAD);
    view.RunWait(false);
    if (e.IsOverflow(0)) {
        view.RunOverflow(true);
        CalPause(800);
        view.RunOverflow(false);
    }
    *out = std::move(pass);
    return 1;
}

int WriteAttK(const std::string& path, const ModeKPass& pass) {
    // The header's count and the rows both follow the shorter spectrum: 2000 and 1990 points give
    // 1990 rows.
    const size_t n = std::min(pass.ad0.size(), pass.ad1.size());
    platform::TextFileWriter out(path);
    if (!out.IsOpen()) return 0;
    std::string text = platform::FormatC("%d %.0f %.0f\n", int(n), pass.time[0], pass.time[1]);
    text.reserve(text.size() + n * 20);
    for (size_t i = 0; i < n; ++i) text += platform::FormatC("%.1f %.1f\n", pass.ad0[i], pass.ad1[i]);
    out.Write(text);
    return out.Commit() ? 1 : 0;
}

}  // namespace calib
