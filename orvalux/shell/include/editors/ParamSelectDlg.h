#pragma once
// The channel picker of the level-table editor: a drop-down list of the
// titles the caller gives; OK returns the chosen index.
#include <QDialog>
#include <string>
#include <vector>

class QComboBox;

class CParamSelectDlg : public QDialog {
    Q_OBJECT
public:
    CParamSelectDlg(const std::vector<std::string>& titles, QWidget* parent = nullptr);

    int m_iSel = 0;  // the chosen index (-1 with an empty list)

    QComboBox* Combo() const { return m_pCombo; }
    void accept() override;

private:
    QComboBox* m_pCombo;
};
