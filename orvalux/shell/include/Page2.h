#pragma once
// The "CIE1931" result pane: the current result's x, y and colour temperature
// over the CIE 1931 picture (control 1082, height : width = 11 : 10).
#include "CiePage.h"

class CPage2 : public CCiePage {
    Q_OBJECT
public:
    explicit CPage2(CVesmarDoc& doc, QWidget* parent = nullptr);
};
