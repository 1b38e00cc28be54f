#pragma once
// The "CIE1976" result pane: the current result's u', v' and colour
// temperature over the CIE 1976 picture (control 1224, height : width = 5 : 4).
#include "CiePage.h"

class CPage4 : public CCiePage {
    Q_OBJECT
public:
    explicit CPage4(CVesmarDoc& doc, QWidget* parent = nullptr);
};
