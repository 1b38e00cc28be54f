/*
 * Base of the setup pages: it builds their controls from tables, moves values between a shared
 * record and each page, and runs device commands in the background. Bind loads the record into the
 * page, the first OnSetActive fills the controls, OnKillActive reads them back, and OnOK stores
 * the page's values in the record. Controls are found again by their id, labels by the id of the
 * control they belong to.
 */
#include "setup/SetupPage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <memory>

#include "platform/message.h"
#include "ui/UiLanguage.h"

using orva::UiText;

CSetupPage::CSetupPage(const QString& caption, QWidget* parent) : CPropertyPage(caption, parent) {}

void CSetupPage::Bind(SystemSetupValues* values) {
    // Only the pointer is kept, so the record must live until OnOK has run. Null leaves the page
    // unbound, and OnSetActive and OnOK then do nothing.
    m_pValues = values;
    if (!values) return;
    m_context = values->context;
    Load(*values);
}

void CSetupPage::OnSetActive() {
    // The controls are filled once, on the first visit; coming back to the page keeps what the
    // user has entered.
    if (m_bInit || !m_pValues) return;
    m_bInit = true;
    m_bShowing = true;
    InitDialog();
    m_bShowing = false;
}

bool CSetupPage::OnKillActive() {
    // A page that was never opened has unfilled controls. Reading them would overwrite the loaded
    // values with blanks, so it is passed over here and in OnOK.
    if (!m_bInit) return true;
    // A page whose device command runs is not left: its values are in use.
    if (Busy()) return false;
    return ReadControls();
}

void CSetupPage::OnOK() {
    if (m_bInit && m_pValues) Store(*m_pValues);
}

void CSetupPage::Build(QGridLayout* grid, std::initializer_list<Control> controls) {
    for (const Control& c : controls) {
        const QString text = c.zh ? UiText(c.zh, c.en) : QString();
        QWidget* w = nullptr;
        switch (c.kind) {
            case Kind::Label:
            case Kind::Note: {
                auto* l = new QLabel(text, this);
                if (c.kind == Kind::Note) l->setWordWrap(true);
                w = l;
                break;
            }
            case Kind::Edit:
            case Kind::ReadOnly: {
                auto* e = new QLineEdit(this);
                e->setReadOnly(c.kind == Kind::ReadOnly);
                w = e;
                break;
            }
            case Kind::Combo:
            case Kind::ComboList: {
                auto* b = new QComboBox(this);
                b->setEditable(c.kind == Kind::Combo);
                w = b;
                break;
            }
            case Kind::Check: w = new QCheckBox(text, this); break;
            case Kind::Radio: {
                auto* r = new QRadioButton(text, this);
                QButtonGroup*& g = m_groups[c.group];
                if (!g) g = new QButtonGroup(this);
                // Radios are numbered from 0 in table order within their group, since the id is
                // the group's size before the button is added. Checked and Check use these
                // numbers, so the order of the table entries matters.
                g->addButton(r, int(g->buttons().size()));
                w = r;
                break;
            }
            case Kind::Button: {
                auto* b = new QPushButton(text, this);
                // Push buttons in a dialog are auto-default otherwise, and Enter in an edit field
                // could then set off a command.
                b->setAutoDefault(false);
                w = b;
                break;
            }
        }
        if (c.id) {
            w->setObjectName(QString::fromLatin1(c.id));
            m_controls[c.id] = w;
        }
        if (c.buddy) m_labels[c.buddy] = w;
        grid->addWidget(w, c.row, c.col, 1, c.colSpan);
    }
}

QWidget* CSetupPage::Widget(const char* id) const {
    auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

int CSetupPage::Checked(int group) const {
    auto it = m_groups.find(group);
    return it == m_groups.end() ? -1 : it->second->checkedId();
}

void CSetupPage::Check(int group, int index) {
    auto it = m_groups.find(group);
    if (it == m_groups.end()) return;
    QButtonGroup* g = it->second;
    if (QAbstractButton* b = g->button(index)) {
        b->setChecked(true);
        return;
    }
    // No radio for the index: none checked.
    const bool exclusive = g->exclusive();
    // An exclusive group does not let its checked button be cleared, so exclusivity is lifted for
    // the loop and then restored.
    g->setExclusive(false);
    for (QAbstractButton* b : g->buttons()) b->setChecked(false);
    g->setExclusive(exclusive);
}

void CSetupPage::Enable(const char* id, bool on) {
    if (QWidget* w = Widget(id)) w->setEnabled(on);
    if (auto it = m_labels.find(id); it != m_labels.end()) it->second->setEnabled(on);
}

void CSetupPage::Show(const char* id, bool on) {
    if (QWidget* w = Widget(id)) w->setVisible(on);
    if (auto it = m_labels.find(id); it != m_labels.end()) it->second->setVisible(on);
}

void CSetupPage::SetLabelText(const char* id, const char* zh, const char* en) {
    if (auto* l = W<QLabel>(id)) l->setText(UiText(zh, en));
}

void CSetupPage::RunCommand(std::function<SetupReply()> work, std::function<void(const SetupReply&)> after) {
    // The worker writes the reply; the user-interface thread reads it once the
    // worker has been joined.
    auto reply = std::make_shared<SetupReply>();
    // The reply is shared by both functions and so outlives this call. ShowReply comes before the
    // follow-up, which runs whether or not the command failed and has to test failed itself.
    m_runner.Run(
        [reply, work = std::move(work)] {
            *reply = work();
            return reply->failed ? 0 : 1;
        },
        [reply, after = std::move(after)](int) {
            ShowReply(*reply);
            if (after) after(*reply);
        });
}

void CSetupPage::ShowReply(const SetupReply& r) {
    if (r.text.empty()) return;
    platform::ShowMessage(r.text, platform::MsgButtons::Ok, r.failed ? platform::MsgIcon::Warning : platform::MsgIcon::Info);
}
