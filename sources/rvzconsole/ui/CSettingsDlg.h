#pragma once
// "预设参数管理": lists the presets and inserts, deletes and saves them. The
// dialog edits the store directly: rows inserted or deleted stay in it also
// when the dialog is left with Escape; "Settings.dat" is written by Save and
// by Done.
#include <QDialog>
#include <string>

#include "rvzconsole/Parameter.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QTableWidget;
class CToolTipEdit;

namespace rvzconsole {

class PresetStore;

class CSettingsDlg : public QDialog {
    Q_OBJECT
public:
    CSettingsDlg(PresetStore& store, std::string path, QWidget* parent = nullptr);

    QTableWidget* List() const { return m_pList; }

public slots:
    void OnInsert();
    void OnDelete();
    void OnSave();
    void accept() override;  // "完成退出": writes the file, then takes the fields once more

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    // The fields into the dialog's values; false after a range message.
    bool TakeFields();
    void FillList();

    PresetStore& m_store;
    std::string m_path;
    std::string m_strName = "Temp1";
    Parameter m_values;
    QGroupBox* m_pGroup;
    QTableWidget* m_pList;
    CToolTipEdit *m_pName, *m_pFrequence, *m_pVoltage, *m_pFactor;
    QComboBox* m_pRange;
    QCheckBox *m_pOuterU, *m_pOuterI, *m_pCurrentEn, *m_pVoltageEn, *m_pHamonic;
};

}  // namespace rvzconsole
