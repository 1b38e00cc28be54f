#pragma once
// Results of a synthetic run for the document, list and tree tests: each with a
// spectrum, valid colour, electrical values and its own number.
#include <sys/resource.h>

#include <csignal>
#include <string>

#include "SpecData.h"
#include "platform/textfile.h"

inline CSpecData MakeResult(int i) {
    CSpecData d;
    d.m_bSpecValid = 1;
    d.m_bColorValid = 1;
    d.m_bPhValid = 1;
    d.m_bElecValid = 1;
    d.m_iPhType = 1;
    d.m_fInterval = 1.0f;
    d.m_fSpect1 = 380.0f;
    d.m_fSpect2 = 780.0f;
    d.m_arSpectrum.resize(401);
    for (size_t k = 0; k < d.m_arSpectrum.size(); ++k)
        d.m_arSpectrum[k] = float((k * 7 + size_t(i)) % 101) / 100.0f;
    d.m_fx = 0.3127f + 0.0001f * float(i % 50);
    d.m_fy = 0.3291f;
    d.m_fu = 0.1978f;
    d.m_fv = 0.4683f;
    d.m_fCCT = 6500.0f + float(i);
    d.m_fRa = 80.0f + float(i % 20) * 0.5f;
    d.m_fPh = 100.0f + float(i);
    d.m_fPhSpec = d.m_fPh;
    d.m_fRad = 0.3f;
    d.m_fU = 220.0f;
    d.m_fI = 0.1f + 0.001f * float(i);
    d.m_fP = 20.0f;
    d.m_fPF = 0.9f;
    d.m_fPeakAD = 30000.0f;
    d.m_fPeakWL = 450.0f;
    d.m_fDomWL = 470.0f;
    d.m_fHW = 20.0f;
    d.m_strNumber = platform::FormatC("N-%05d", i + 1);
    d.m_strModel = "LIGHT";
    d.m_strDate = "2024-05-06 07:08";
    return d;
}

// While alive, a file cannot grow beyond `bytes`: a save of a larger file
// fails half way, also for a test that runs as the superuser.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit lim = m_old;
        lim.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, SIG_DFL);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
};
