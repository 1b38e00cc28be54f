#pragma once
// The project's CIE tables (data/cie/*.csv): a header line, then rows of
// comma-separated numbers whose first column is the wavelength in nm.
#include <charconv>
#include <cmath>
#include <fstream>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace stdgen {

// The two generators take a table folder and a program directory. With
// "--help" the usage goes to standard output and the exit code is 0; with
// other arguments than two, to standard error with 2. -1: go on.
inline int CheckArguments(int argc, char** argv, const char* usage)
{
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::cout << usage;
        return 0;
    }
    if (argc != 3) {
        std::cerr << usage;
        return 2;
    }
    return -1;
}

struct CieTable {
    std::map<int, std::vector<double>> rows;  // wavelength -> columns after it

    double At(int wl, size_t col) const
    {
        auto it = rows.find(wl);
        if (it == rows.end() || col >= it->second.size())
            throw std::runtime_error("table has no value at " + std::to_string(wl) + " nm");
        return it->second[col];
    }
};

inline CieTable ReadCieTable(const std::string& path)
{
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot open " + path);
    CieTable t;
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::vector<double> cols;
        const char* p = line.data();
        const char* end = p + line.size();
        while (p < end) {
            double v = 0;
            auto res = std::from_chars(p, end, v);
            if (res.ec != std::errc()) throw std::runtime_error("bad number in " + path + ": " + line);
            cols.push_back(v);
            p = res.ptr;
            if (p < end && *p == ',') ++p;
        }
        if (cols.size() < 2) throw std::runtime_error("short row in " + path + ": " + line);
        const int wl = static_cast<int>(std::lround(cols[0]));
        cols.erase(cols.begin());
        t.rows[wl] = std::move(cols);
    }
    return t;
}

}  // namespace stdgen
