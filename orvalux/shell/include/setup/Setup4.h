#pragma once
// "定时测试": the timed test after lamp-on. The list holds the times (minutes
// after lamp-on) of the tests; the count sets its length (new rows take the
// time field's value) and "设定" gives the selected row the time field's value.
// The list is the page's copy: it reaches the engine and "MutiTime.dat" only
// when the sheet ends with OK.
#include "setup/SetupPage.h"

class QTableWidget;

class CSetup4 : public CSetupPage {
    Q_OBJECT
public:
    explicit CSetup4(QWidget* parent = nullptr);

    // The longest list a count may ask for (the timed-test file's reader
    // takes no more).
    static constexpr int kMaxTests = 100000;

protected:
    void Load(const SystemSetupValues& v) override { m_v = v.timed; }
    void InitDialog() override;
    bool ReadControls() override;
    void Store(SystemSetupValues& v) const override { v.timed = m_v; }

private:
    void OnSetCount();
    void OnSetTime();
    void OnRowClicked(int row);
    void FillList();
    int ClampedRow() const;

    SetupTimedValues m_v;
    int m_iSelRow = 0;
    QTableWidget* m_pList = nullptr;
};
