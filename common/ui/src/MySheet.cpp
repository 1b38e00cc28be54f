#include "ui/MySheet.h"

#include <QPushButton>

#include "ui/UiLanguage.h"

CMySheet::CMySheet(const QString& caption, QWidget* parent, int selectPage)
    : CPropertySheet(caption, parent, selectPage),
      m_strOK(orva::UiText("确定", "OK")),
      m_strCancel(orva::UiText("取消", "Cancel")) {
    setObjectName(QStringLiteral("CMySheet"));
}

void CMySheet::OnInitDialog() {
    OkButton()->setText(m_strOK);
    CancelButton()->setText(m_strCancel);
    // Apply gives up its place: OK and Cancel close up to the right edge.
    ApplyButton()->hide();
}
