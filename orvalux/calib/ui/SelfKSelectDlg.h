#pragma once
// The named self-absorption coefficients by lamp type ("cal\self_k_list.dat"):
// add, modify and delete entries (the file is rewritten after each change)
// and pick one; OK keeps the choice in the profile.
#include <QDialog>

#include "calib/LampCal.h"

class CSelfKSelectDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSelfKSelectDlg(QWidget* parent = nullptr);

    void accept() override;

    float K() const { return m_s.m_fK; }
    const calib::SelfKList& List() const { return m_list; }
    int Selection() const { return m_s.m_iSele; }

private:
    bool ReadFields();
    void ShowFields();
    void Refill(int select);
    void SaveList();
    void OnSelChange();
    void OnAdd();
    void OnModify();
    void OnDelete();

    calib::SelfKList m_list;
    calib::SelfKSelectSettings m_s;
};
