#pragma once
// The channels of a class set: the set's channel list and a drop-down list of
// the 24 grading channels. Add and Delete change the set at once, so its
// changes stand however the dialog closes.
#include <QDialog>
#include <vector>

class CNewLEDClass;
class QComboBox;
class QListWidget;

class CClassParamDlg : public QDialog {
    Q_OBJECT
public:
    CClassParamDlg(CNewLEDClass& set, QWidget* parent = nullptr);

    QListWidget* Channels() const { return m_pList; }
    QComboBox* Combo() const { return m_pCombo; }

private:
    void Refill();

    CNewLEDClass& m_set;
    QListWidget* m_pList;
    QComboBox* m_pCombo;
    std::vector<int> m_channels;
};
