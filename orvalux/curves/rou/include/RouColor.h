#pragma once
// The colour of a reflectance/transmittance result under a standard
// illuminant: the relative spectrum of the returned light, its chromaticity
// and rendering values (from 1 nm points), the luminous ratio, and the
// colour difference, hue, whiteness and yellowness against the white point.
#include <vector>

struct CLampData;
class CRouData;

// Relative power of the illuminant at wl nm: a Planckian radiator for lamp
// type 0 (a colour temperature below 1000 K is first raised to 2856 K in
// `lamp`), the lamp's table otherwise.
double RouIlluminant(CLampData& lamp, double wl);

// The 1 nm points the colour is computed from: every k-th of `values` (one
// per record element, k = 1 nm / step), limited to 1, never past the end.
void RouColorPoints(const CRouData& record, const std::vector<float>& values, std::vector<float>* wl,
                    std::vector<float>* val);

// Fills the record's colour values from its ratio curve; nothing happens for
// an empty record or one whose step, range and length disagree. Needs the
// colour tables loaded.
void CalcRouColor(CRouData& record, CLampData& lamp);
