#pragma once
// A result record of layout letter 'A' .. 'O' built by hand from the layout,
// with distinct values in every stored field.
#include "grading_test_util.h"

#include <vector>

inline std::string RecordBytes(char letter, const std::vector<float>& spectrum = {0.5f, 1.2f, 0.999f},
                               float spect1 = 380.0f, float spect2 = 380.2f) {
    const int v = letter - 'A';
    Bytes b;
    b.str(std::string("ORVA_2000_") + letter);
    b.i32(1).f32(220.0f).f32(0.35f);  // elec, U, I
    if (v >= 5) b.f32(77.0f);         // P (F)
    if (v >= 4) b.f32(0.9f);          // PF (E)
    b.i32(2).i32(1).f32(0.316f).f32(1234.5f).i32(1).i32(1);
    for (const char* s : {"Model", "N-1", "Maker", "25", "60", "Tester", "2024-01-02 03:04", "Remark"}) b.str(s);
    b.i32(0).f32(100.0f).f32(0.1f).f32(spect1).f32(spect2);
    b.i32(static_cast<int32_t>(spectrum.size()));
    for (float s : spectrum) b.f32(s);
    b.i32(65535).f32(40000.0f).f32(1200.0f).f32(3.5f);
    b.f32(0.3127f).f32(0.3291f).f32(0.9f).f32(0.9f);  // x, y, stored u', v' that do not agree
    b.f32(6500.0f).f32(12.0f).f32(480.0f).f32(450.0f).f32(4.0f).f32(20.0f).f32(85.0f);
    for (int i = 0; i < 15; ++i) b.f32(80.0f + static_cast<float>(i));
    b.f32(21.0f).f32(45.0f).f32(23.0f);  // aux, LED T, ambient T
    if (v >= 1) b.i32(2).str("Muster");
    if (v >= 2) b.i32(0).i32(3);
    if (v >= 3) b.i32(4);
    if (v >= 6) b.f32(2.0f).f32(0.1f).f32(0.2f).f32(0.3f);
    if (v >= 7) b.str("2deg");
    if (v >= 8) b.i32(1).f32(5.0f).i32(2);
    if (v >= 9) b.f32(0.004f);
    if (v >= 10) b.str("Addr").str("Company");
    if (v >= 11) b.str("Name").str("State").str("Standard");
    if (v >= 12) b.f32(30.0f).f32(40.0f);
    if (v >= 13) b.str("Set 1");
    if (v >= 14) b.str("Filter A");
    return b.b;
}
