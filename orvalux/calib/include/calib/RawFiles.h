#pragma once
// The raw-spectrum text files of the service pages: the counts per pixel with
// their wavelengths (".xls", tab separated), the 1024-line raw-data form
// ("%d %f"), and the short-wavelength check against a 2856 K Planck curve
// (the "_1.xls" companion of a spectrum read back).
#include <string>
#include <vector>

namespace calib {

// One line per pixel: pixel "%d", tab, wavelength "%.4f", tab, count "%.3f".
// False when the file cannot be written.
bool WriteRawXls(const std::string& path, const std::vector<float>& counts, const std::vector<double>& pixelWL);

// What a reader found: the file could not be opened (nothing was taken), all
// the lines asked for, or fewer (the rest is zeros).
enum class RawRead { NotOpened, Complete, Short };

// A spectrum read back for the check: `lines` lines "%d\t%f\t%f" (pixel,
// wavelength, count). counts always gets `lines` values; wl gets the
// wavelengths of the lines that were read. A line that does not hold three
// finite numbers ends the data.
RawRead ReadRawXls(const std::string& path, int lines, std::vector<float>* counts, std::vector<float>* wl);
// The engine's raw-data form: `lines` lines "%d %f" (pixel, count); counts
// always gets `lines` values.
RawRead ReadRawDat(const std::string& path, int lines, std::vector<float>* counts, int* read);

// The 2856 K Planck curve in the program's scale at `wlNm`.
double Planck2856(double wlNm);
// The "_1.xls" table: for 200 to 400 nm by 0.1 nm, the spectrum interpolated
// over its wavelengths, the Planck value and their ratio (0 where the
// interpolated count is 0). False when the file cannot be written.
bool WritePlanckCheck(const std::string& path, const std::vector<float>& wl, const std::vector<float>& counts);

// The message for a file with fewer lines than asked for, in the interface language.
std::string ShortFileMessage(int english, int read, int wanted);

}  // namespace calib
