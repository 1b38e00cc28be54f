#pragma once
// The text of a PDF as pdftotext reads it (empty when it cannot be read).
#include <cstdio>
#include <string>

inline std::string PdfText(const std::string& path) {
    std::string out;
    if (FILE* f = popen(("pdftotext -raw '" + path + "' -").c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        pclose(f);
    }
    return out;
}
