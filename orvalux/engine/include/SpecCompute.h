#pragma once
// Pieces of the spectrum computation (CSpecEngine::CalcSpectrum) that others
// may use or replace: the line log and the maker's three correction libraries.
#include <string>

// Appends lines to a text file.
class CLineLog {
public:
    virtual ~CLineLog() = default;
    // -100 for an empty path, -1 on a write error, else 0 (also when the file
    // cannot be opened: the line is then skipped).
    int AppendLine(const std::string& path, const std::string& line);
    std::string m_strLogPath;
};

// The maker's stray-light and wide-band corrections, loaded at run time by
// their fixed file names from the program directory (then the system's search
// path). A library that is missing leaves the spectrum uncorrected.
//   "libVisGlareCutdll.so"  VisGlareCut(signal, matrix n x n, n, out)
//   "libWideBandSpec.so"    WideBandSpec(table1, table3, signal, n, pixel wavelengths, out, split nm)
//   "libIRGlareCut.so"      IRGlareCut(signal, matrix n x n, n, out, red-filter pairs, edge nm)
// Each returns 0 or more on success; on a negative result the input stays.
struct CorrectionApi {
    int (*VisGlareCut)(const float* signal, const float* matrix, int n, float* out) = nullptr;
    int (*WideBandSpec)(const float* table1, const float* table3, const float* signal, int n, const double* pixWL,
                        float* out, float split) = nullptr;
    int (*IRGlareCut)(const float* signal, const float* matrix, int n, float* out, const float* redFilter,
                      int edge) = nullptr;
};
// The libraries, loaded at the first use.
const CorrectionApi& CorrectionLibraries();
// Forgets the libraries so the next use loads them again (after the program
// directory changed).
void ReloadCorrectionLibraries();
