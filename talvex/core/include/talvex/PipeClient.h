#pragma once
// The ORVA-1200 head is Orvalux itself: Talvex asks Orvalux for one
// measurement at a time over Orvalux's measurement request socket. The client
// sends a sample request, waits for Orvalux's verdict, then asks for the
// result line and parses it into a colour record.
//
// The wait for a verdict is bounded by the longest time Orvalux itself waits
// for its test, plus a margin, and ends early when the caller's stop check
// says so; a socket that cannot be reached fails at once.
#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace platform {
class ArchiveReader;
class ArchiveWriter;
}  // namespace platform

namespace talvex {

// u' = 4x / (-2x + 12y + 3), v' = 9y / (-2x + 12y + 3).
void XyToUv(float x, float y, float* u, float* v);

// One colour measurement as Orvalux reports it.
class CColorData {
public:
    virtual ~CColorData() = default;
    int m_bValid = 0;
    float m_fx = 0, m_fy = 0;
    float m_fu = 0, m_fv = 0;
    float m_fCCT = 0;   // K
    float m_fLp = 0;    // peak wavelength, nm
    float m_fLd = 0;    // dominant wavelength, nm
    float m_fPur = 0;   // purity, %
    float m_fRa = 0;
    float m_fPh = 0;    // photometric value: the flux for Talvex
    float m_fSpare = 0;
    float m_fT = 0;     // integration time, ms
    float m_fIp = 0;    // peak signal
    std::vector<float> m_arData1, m_arData2;

    // "ColorData__A", valid, x, y, u', v', CCT, Lp, Ld, purity, Ra, T, Ip,
    // then each array as its count and values. A different tag leaves the
    // record untouched; a count beyond what the archive holds fails it.
    virtual void Serialize(platform::ArchiveWriter& ar) const;
    virtual bool Serialize(platform::ArchiveReader& ar);
};

class CPipeClient {
public:
    CPipeClient();
    virtual ~CPipeClient();

    void SetIntTime(float ms) { m_fIntTime = ms; }
    void SetMode(int mode) { m_nMode = mode; }
    void SetParam(int param) { m_nParam = param; }
    void SetShowErrors(int show) { m_bShowErrors = show; }
    // The socket's name (Orvalux's one name unless a profile overrides it for both).
    void SetPipeName(const std::string& name) { m_strPipeName = name; }
    const std::string& PipeName() const { return m_strPipeName; }
    // The wait for a verdict ends when this says so (checked every 100 ms).
    void SetStopCheck(std::function<bool()> stop) { m_stop = std::move(stop); }

    // 1 with a parsed result, 0 on failure (after its message when errors are shown).
    int Sample(CColorData* result, int reserved = 0);

    // The request text of the current settings.
    std::string RequestText() const;
    // How long the client waits for a verdict of the current settings, ms:
    // Orvalux's own wait (180 s with automatic time, else twice the time plus
    // 10 s) and a margin of 10 s.
    int VerdictWaitMs() const;
    // Fields of the last result line that were read (Ph is the seventh).
    int FieldsParsed() const { return m_nFields; }

    float m_fIntTime = 10.0f;
    int m_nMode = 1;
    int m_nParam = 1;
    int m_bShowErrors = 1;

private:
    std::string m_strPipeName;
    std::function<bool()> m_stop;
    int m_nFields = 0;
};

}  // namespace talvex
