#pragma once
// The two-column CSV files of the project's CIE tables (data/cie): a header line,
// then "wavelength,value" rows.
#include <charconv>
#include <fstream>
#include <string>
#include <vector>

inline void ReadCieCsv(const std::string& path, std::vector<float>& wl, std::vector<float>& s) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        const auto comma = line.find(',');
        if (comma == std::string::npos) continue;
        double a = 0, b = 0;
        std::from_chars(line.data(), line.data() + comma, a);
        std::from_chars(line.data() + comma + 1, line.data() + line.size(), b);
        wl.push_back(float(a));
        s.push_back(float(b));
    }
}
