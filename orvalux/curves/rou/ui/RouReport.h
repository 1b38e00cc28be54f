#pragma once
// The printed reflectance/transmittance report: the CIE 1931 diagram with the
// sample's mark, the test-information block and the report body.
class CRouData;
class QPainter;

// The record's diagram (the record names the overload apart from the result
// report's diagram of the same arguments).
void DrawCIE1931Diagram(const CRouData& record, QPainter& p, int left, int top, int right, int bottom, float x, float y,
                        float cct);
// Below the rectangle's bottom; numberIsInspection: the report option that
// names the number an inspection number.
void DrawTestInfo(const CRouData& record, QPainter& p, int left, int top, int right, int bottom,
                  int numberIsInspection);
// 0 without drawing when the record has no data.
int DrawReportPage(CRouData& record, QPainter& p, int left, int top, int right, int bottom);
