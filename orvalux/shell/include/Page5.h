#pragma once
// The "PASS" result pane: the current result's grade in large letters (label
// 1264) above a swatch in the grade's colour (label 1265). A result without a
// spectrum shows three dashes on grey; otherwise the grade of the run's
// parameter classes with "PASS" in blue, or "FAIL" in red when the grade holds
// '*' or '-' or is "OUT".
#include <string>

#include "ResultPane.h"

class CColorLabel;

class CPage5 : public CResultPane {
    Q_OBJECT
public:
    explicit CPage5(CVesmarDoc& doc, QWidget* parent = nullptr);

    CColorLabel* GradeLabel() const { return m_pGrade; }
    CColorLabel* Swatch() const { return m_pSwatch; }
    // Whether the last refresh passed (a result without a spectrum neither
    // passes nor fails: false).
    bool Passed() const { return m_bPassed; }
    // A grade text fails when it holds '*' or '-' or is "OUT".
    static bool IsFailGrade(const std::string& grade);

protected:
    void OnRefresh() override;
    void resizeEvent(QResizeEvent* e) override;

private:
    CColorLabel* m_pGrade;
    CColorLabel* m_pSwatch;
    bool m_bPassed = false;
};
