#pragma once
// The settings sheet: OK and Cancel in the interface language of the moment
// it is built, closed up to the right edge of the button row; no Apply.
#include "ui/PropertySheet.h"

class CMySheet : public CPropertySheet {
    Q_OBJECT
public:
    CMySheet(const QString& caption, QWidget* parent = nullptr, int selectPage = 0);

    QString m_strOK, m_strCancel;

protected:
    void OnInitDialog() override;
};
