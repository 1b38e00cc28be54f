/*
 * Builds and runs the password, editor and selection dialogs, which all work directly on the
 * shared HueTrimState. The editor changes the list in memory at once and refills its table after
 * each change; the data file is written only by its save-and-exit button, while cancelling reloads
 * that file or restores a copy of the sets. Table rows and combo entries stand in list order, so
 * their indexes serve as list indexes. The selection dialog touches the state only when it is
 * accepted. The two C functions at the end are the entries that the core library looks up by name.
 */
#include "HueTrimDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <ctime>

#include "platform/message.h"
#include "platform/textfile.h"
#include "ui/DialogSupport.h"

namespace huetrim {

namespace {
// Both texts are UTF-8 literals; a nonzero flag picks the English one.
QString T(int english, const char* zh, const char* en) { return QString::fromUtf8(english ? en : zh); }
QString Q(const std::string& s) { return QString::fromStdString(s); }
QString F(const char* fmt, double v) { return Q(platform::FormatC(fmt, v)); }

QPushButton* Button(QWidget* parent, const char* id, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(id);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
    // one such as Add or Delete.
    b->setAutoDefault(false);
    return b;
}
QLineEdit* Edit(QWidget* parent, const char* id, bool masked = false) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(id);
    e->setMinimumWidth(110);
    if (masked) e->setEchoMode(QLineEdit::Password);
    return e;
}
std::string Today() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    // The date takes 10 characters and a terminator, which fits in 16 bytes.
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return buf;
}
}  // namespace

void FillList(const CColorPhCorrectListData& list, QTableWidget* table, int english) {
    // Clearing and refilling can change the current cell. With signals blocked, the editor's
    // handler does not run meanwhile and overwrite the input fields or m_iCurrent.
    QSignalBlocker block(table);
    table->clear();
    table->setRowCount(0);
    const QStringList cols = {T(english, "序号", "SN"),
                              T(english, "时间", "Date"),
                              T(english, "名称", "Name"),
                              T(english, "功率", "Power"),
                              T(english, "色温", "Tc"),
                              "CIE x",
                              "CIE y",
                              T(english, "峰值波长(nm)", "Peak Wavelength(nm)"),
                              T(english, "光度系数", "Luminosity factor"),
                              T(english, "辐射度系数", "Radiant factor"),
                              "Ra"};
    // The headings, the widths and the cells below go together: eleven columns, with the serial
    // number in column 0 and the ten entries of cells in columns 1 to 10. A new column has to be
    // added to all three.
    const int widths[] = {60, 120, 120, 120, 120, 60, 60, 70, 60, 70, 70};
    orva::SetColumns(table, cols, widths);
    table->setRowCount(list.GetCount());
    for (int i = 0; i < list.GetCount(); i++) {
        const CColorPhCorrectData& d = list.m_sets[i];
        auto* sn = new QTableWidgetItem(Q(platform::FormatC(" %02d", i + 1)));
        // The check box marks rows for OnDelete and is independent of the selected row. Without
        // the editable flag the cells cannot be changed in place. A refill starts with all marks
        // cleared.
        sn->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        sn->setCheckState(Qt::Unchecked);
        table->setItem(i, 0, sn);
        QStringList cells = {Q(d.m_strDate),        Q(d.m_strName),        Q(d.m_strPower),
                             Q(d.m_strTc),          F("%7.4f", d.m_fdx),   F("%7.4f", d.m_fdy),
                             F("%7.1f", d.m_fdLp),  F("%7.3f", d.m_fPhK),  F("%7.3f", d.m_fPheK),
                             F("%.1f", d.m_fRa)};
        for (int c = 0; c < cells.size(); c++) {
            auto* it = new QTableWidgetItem(cells[c]);
            it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            table->setItem(i, c + 1, it);
        }
    }
}

void FillCombo(const CColorPhCorrectListData& list, QComboBox* combo) {
    // Keeps currentIndexChanged from firing for the half-filled combo; the selection dialog sets
    // its date label itself after this call.
    QSignalBlocker block(combo);
    combo->clear();
    for (int i = 0; i < list.GetCount(); i++) {
        const CColorPhCorrectData& d = list.m_sets[i];
        combo->addItem(Q(platform::FormatC("%02d.  %-18s %-12s %-12s dx=%7.4f,dy=%7.4f", i + 1, d.m_strName.c_str(),
                                           d.m_strPower.c_str(), d.m_strTc.c_str(), double(d.m_fdx),
                                           double(d.m_fdy))));
    }
    // A stored index outside the list shows as no choice rather than as some other set.
    combo->setCurrentIndex(list.m_iSelect >= 0 && list.m_iSelect < list.GetCount() ? list.m_iSelect : -1);
}

// ---------------------------------------------------------------- password

CPasswordDlg::CPasswordDlg(HueTrimState& state, QWidget* parent) : QDialog(parent), m_state(state) {
    const int en = state.english;
    setObjectName(en ? "16001" : "16000");
    setWindowTitle(T(en, "密码输入", "Password Input"));
    m_pEdit = Edit(this, "16005", true);
    auto* ok = new QPushButton(T(en, "确定", "OK"), this);
    ok->setObjectName("1");
    // Enter in the password field presses this button and so runs the check in accept().
    ok->setDefault(true);
    auto* cancel = Button(this, "2", T(en, "取消", "Cancel"));
    connect(ok, &QPushButton::clicked, this, &CPasswordDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CPasswordDlg::reject);
    auto* lay = new QGridLayout(this);
    auto* label = new QLabel(T(en, "密码:", "Password:"), this);
    label->setBuddy(m_pEdit);
    lay->addWidget(label, 0, 0);
    lay->addWidget(m_pEdit, 0, 1, 1, 2);
    lay->addWidget(ok, 1, 1);
    lay->addWidget(cancel, 1, 2);
}

// The base accept() is reached only after a successful check, so exec() returns Accepted only for
// a password that passed. After a wrong one the dialog stays open with the text selected, ready to
// be typed over.
void CPasswordDlg::accept() {
    if (m_state.passwords.Check(m_pEdit->text().toStdString())) {
        QDialog::accept();
        return;
    }
    platform::ShowMessage2(m_state.english, "密码输入有误!", "Password Error!", platform::MsgButtons::Ok,
                           platform::MsgIcon::Warning);
    m_pEdit->setFocus();
    m_pEdit->selectAll();
}

// ---------------------------------------------------------------- editor

CHueTrimEditDlg::CHueTrimEditDlg(HueTrimState& state, QWidget* parent)
    : QDialog(parent), m_state(state), m_iEnglish(state.english), m_opened(state.list.m_sets) {
    // The initialiser list has already copied the sets into m_opened, before any edit can happen;
    // reject() may need that copy.
    const int en = m_iEnglish;
    setObjectName(en ? "213" : "210");
    setWindowTitle(T(en, "校正数据编辑", "Edit"));
    m_pList = new QTableWidget(this);
    m_pList->setObjectName("1038");
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One row at a time is current for OnModify, while OnDelete works on the check marks and can
    // take several.
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->verticalHeader()->hide();
    // Dragging a heading changes only where the column is shown. Its logical number stays, so
    // item(row, 0) still finds the cell with the check mark.
    m_pList->horizontalHeader()->setSectionsMovable(true);
    m_pList->setMinimumHeight(200);

    m_pdx = Edit(this, "1401");
    m_pdy = Edit(this, "1402");
    m_pdLp = Edit(this, "1145");
    m_pPhK = Edit(this, "1403");
    m_pPheK = Edit(this, "1249");
    m_pName = Edit(this, "1174");
    m_pRa = Edit(this, "16000");
    m_pPower = Edit(this, "16003");
    m_pTc = Edit(this, "16004");
    m_pDate = Edit(this, "16009");
    m_pNewPass = Edit(this, "16006", true);
    m_pAffirm = Edit(this, "16007", true);
    // The numbers start out neutral, 0 for an offset and 1 for a factor, and lie within the ranges
    // that TakeFields asks for.
    m_pdx->setText("0");
    m_pdy->setText("0");
    m_pdLp->setText("0");
    m_pPhK->setText("1");
    m_pPheK->setText("1");
    m_pName->setText("None");
    m_pRa->setText("0");

    auto* fields = new QGridLayout;
    struct Row {
        const char *zh, *en;
        QLineEdit* edit;
    } rows[] = {{"名称:", "Name:", m_pName},
                {"色坐标 x 校正值:", "CIE x Correct:", m_pdx},
                {"色坐标 y 校正值:", "CIE y Correct:", m_pdy},
                {"峰值波长 校正值:", "Lp Correct(nm):", m_pdLp},
                {"光度(如光通量) 校正系数:", "Luminosity factor:", m_pPhK},
                {"辐射度(如辐射通量) 校正系数:", "Radiant factor:", m_pPheK},
                {"显示指数 Ra 校正值:", "Ra Correct:", m_pRa},
                {"功率:", "Power:", m_pPower},
                {"色温:", "Tc:", m_pTc},
                {"日期:", "Date:", m_pDate}};
    int r = 0;
    // Two label and field pairs share a grid row. For r = 3, the peak wavelength, the label goes
    // to row 1, column 2 and its field to column 3.
    for (auto& row : rows) {
        auto* label = new QLabel(T(en, row.zh, row.en), this);
        label->setBuddy(row.edit);
        fields->addWidget(label, r / 2, (r % 2) * 2);
        fields->addWidget(row.edit, r / 2, (r % 2) * 2 + 1);
        r++;
    }
    auto* passBox = new QGroupBox(T(en, "修改密码", "Modify Password"), this);
    auto* passLay = new QGridLayout(passBox);
    auto* newLabel = new QLabel(T(en, "新密码:", "New password:"), passBox);
    newLabel->setBuddy(m_pNewPass);
    auto* affirmLabel = new QLabel(T(en, "确认密码:", "Confirm:"), passBox);
    affirmLabel->setBuddy(m_pAffirm);
    passLay->addWidget(newLabel, 0, 0);
    passLay->addWidget(m_pNewPass, 0, 1);
    passLay->addWidget(affirmLabel, 1, 0);
    passLay->addWidget(m_pAffirm, 1, 1);
    QPushButton* modPass = Button(passBox, "16008", T(en, "修改密码", "Modify Password"));
    passLay->addWidget(modPass, 2, 0, 1, 2);

    QPushButton* add = Button(this, "1017", T(en, "添加", "Add"));
    QPushButton* del = Button(this, "1018", T(en, "删除", "Delete"));
    QPushButton* mod = Button(this, "1019", T(en, "修改", "Modify"));
    // Qt reads a single ampersand in a button text as a shortcut mark, so it is doubled to show
    // one.
    QPushButton* saveExit = Button(this, "1404", T(en, "保存编辑退出", "Save&&Exit"));
    QPushButton* open = Button(this, "16001", T(en, "打开文件", "Open"));
    QPushButton* saveAs = Button(this, "16002", T(en, "另存文件", "Save As"));
    QPushButton* ok = Button(this, "1", T(en, "确定", "OK"));
    ok->hide();  // OK and Enter do nothing in this dialog
    QPushButton* cancelExit = Button(this, "2", T(en, "取消保存退出", "Cancel&&Exit"));
    auto* buttons = new QGridLayout;
    buttons->addWidget(add, 0, 0);
    buttons->addWidget(del, 0, 1);
    buttons->addWidget(mod, 0, 2);
    buttons->addWidget(open, 1, 0);
    buttons->addWidget(saveAs, 1, 1);
    buttons->addWidget(saveExit, 2, 0);
    buttons->addWidget(cancelExit, 2, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addLayout(fields, 1);
    bottom->addWidget(passBox);
    bottom->addLayout(buttons);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(m_pList, 1);
    lay->addLayout(bottom);

    m_chooseOpen = [this] {
        return QFileDialog::getOpenFileName(this, QString(), QString(), "Color Correct Data(*.ccd)");
    };
    m_chooseSave = [this] {
        QFileDialog dlg(this, QString(), QString(), "Color Correct Data(*.ccd)");
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        // A name typed without an extension gets this one, so the file matches the filter of the
        // open dialog.
        dlg.setDefaultSuffix("ccd");
        return dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty() ? dlg.selectedFiles().first()
                                                                                 : QString();
    };

    // The row is used directly as a list index, which holds because FillList adds one row per set
    // in list order. The range check also covers row -1, which Qt reports when there is no current
    // cell. ShowSet replaces whatever was typed in the fields.
    connect(m_pList, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        if (row >= 0 && row < m_state.list.GetCount()) {
            ShowSet(row);
            m_iCurrent = row;
        }
    });
    connect(add, &QPushButton::clicked, this, &CHueTrimEditDlg::OnAdd);
    connect(del, &QPushButton::clicked, this, &CHueTrimEditDlg::OnDelete);
    connect(mod, &QPushButton::clicked, this, &CHueTrimEditDlg::OnModify);
    connect(saveExit, &QPushButton::clicked, this, &CHueTrimEditDlg::OnSaveExit);
    connect(open, &QPushButton::clicked, this, &CHueTrimEditDlg::OnOpen);
    connect(saveAs, &QPushButton::clicked, this, &CHueTrimEditDlg::OnSaveAs);
    connect(modPass, &QPushButton::clicked, this, &CHueTrimEditDlg::OnModifyPassword);
    connect(cancelExit, &QPushButton::clicked, this, &CHueTrimEditDlg::reject);

    // The handler above runs only for later changes of the current cell, so the fields keep their
    // starting texts and m_iCurrent stays -1 until a row is picked.
    FillList(m_state.list, m_pList, en);
}

// The checks run from left to right and stop at the first that fails, by which time some members
// may be filled already. Callers therefore pass a local set and drop it on false.
bool CHueTrimEditDlg::TakeFields(CColorPhCorrectData* d) {
    const int en = m_iEnglish;
    // The limits are 0.1 either way for x and y, 20 either way for the peak wavelength, and 0.01
    // to 100 for the two factors, so a factor of 0 is outside the range. Ra is taken without
    // limits.
    return orva::TakeFloat(m_pdx, -0.1, 0.1, en, &d->m_fdx) && orva::TakeFloat(m_pdy, -0.1, 0.1, en, &d->m_fdy) &&
           orva::TakeFloat(m_pdLp, -20, 20, en, &d->m_fdLp) && orva::TakeFloat(m_pPhK, 0.01, 100, en, &d->m_fPhK) &&
           orva::TakeFloat(m_pPheK, 0.01, 100, en, &d->m_fPheK) && orva::TakeText(m_pName, -1, en, &d->m_strName) &&
           orva::TakeFloat(m_pRa, en, &d->m_fRa) && orva::TakeText(m_pPower, -1, en, &d->m_strPower) &&
           orva::TakeText(m_pTc, -1, en, &d->m_strTc) && orva::TakeText(m_pDate, -1, en, &d->m_strDate);
}

// The index must be valid, as there is no check here; the table's handler tests it before calling.
void CHueTrimEditDlg::ShowSet(int i) {
    const CColorPhCorrectData& d = m_state.list.m_sets[i];
    m_pName->setText(Q(d.m_strName));
    m_pdx->setText(orva::FormatG(d.m_fdx));
    m_pdy->setText(orva::FormatG(d.m_fdy));
    m_pdLp->setText(orva::FormatG(d.m_fdLp));
    m_pPhK->setText(orva::FormatG(d.m_fPhK));
    m_pPheK->setText(orva::FormatG(d.m_fPheK));
    m_pRa->setText(orva::FormatG(d.m_fRa));
    m_pPower->setText(Q(d.m_strPower));
    m_pTc->setText(Q(d.m_strTc));
    m_pDate->setText(Q(d.m_strDate));
}

void CHueTrimEditDlg::SelectRow(int row) {
    if (row < 0 || row >= m_pList->rowCount()) return;
    // Blocked so that moving to the row does not run ShowSet and rewrite the fields. For the same
    // reason m_iCurrent does not follow by itself, and callers set it.
    QSignalBlocker block(m_pList);
    m_pList->setCurrentCell(row, 0);
    m_pList->selectRow(row);
    m_pList->scrollToItem(m_pList->item(row, 0));
}

void CHueTrimEditDlg::OnAdd() {
    CColorPhCorrectData d;
    if (!TakeFields(&d)) return;
    // The date typed in the field is replaced with today's, and the field is updated to match.
    // OnModify, in contrast, keeps the typed date.
    d.m_strDate = Today();
    m_pDate->setText(Q(d.m_strDate));
    m_state.list.Add(d);
    FillList(m_state.list, m_pList, m_iEnglish);
    // The new set is the last one: added to three others it gets index 3 and is shown as 04.
    m_iCurrent = m_state.list.GetCount() - 1;
    SelectRow(m_iCurrent);
}

void CHueTrimEditDlg::OnDelete() {
    if (platform::ShowMessage2(m_iEnglish, "确定删除打勾的分类?", "Are you sure?", platform::MsgButtons::OkCancel,
                               platform::MsgIcon::Info) != platform::kIdOk)
        return;
    // Goes from the bottom up because each deletion moves the later sets. With rows 1 and 3
    // checked, removing 3 first leaves 1 in place; removing 1 first would move the other set to
    // index 2, away from its row.
    for (int r = m_pList->rowCount() - 1; r >= 0; r--)
        if (m_pList->item(r, 0) && m_pList->item(r, 0)->checkState() == Qt::Checked) m_state.list.Delete(r);
    FillList(m_state.list, m_pList, m_iEnglish);
    // The old index may now name another set or none, so OnModify does nothing until a row is
    // picked again.
    m_iCurrent = -1;
}

void CHueTrimEditDlg::OnModify() {
    CColorPhCorrectData d;
    if (!TakeFields(&d)) return;
    // With no row picked m_iCurrent is -1, Modify returns -1 and the list stays as it was.
    if (m_state.list.Modify(m_iCurrent, d) < 0) return;
    FillList(m_state.list, m_pList, m_iEnglish);
    SelectRow(m_iCurrent);
}

// Passing true marks this as the operator's edit, which allows a refused data file to be set aside
// and replaced. The base accept() is called by name because this class's own does nothing. Text
// typed in the fields but not yet added or applied is not part of the list and is not saved.
void CHueTrimEditDlg::OnSaveExit() {
    // A save that fails keeps the editor open, so the edits are not lost.
    if (m_state.SaveList(true)) QDialog::accept();
}

void CHueTrimEditDlg::reject() {
    // Back to the data file's sets; when it cannot be read, back to the sets
    // the editor started with, so the edits are discarded either way.
    CColorPhCorrectListData reloaded = m_state.list;
    // Load returns 1 even for a file whose content it refused, so both results are tested. A local
    // flag is used because the shared one may change only after a good read.
    bool refused = false;
    if (reloaded.Load(m_state.path, &refused) && !refused) {
        m_state.list = std::move(reloaded);
        // The list now comes from the data file, so a later save no longer has unread content to
        // protect.
        m_state.refused = false;
    } else {
        // Also the way back when the data file does not exist, since Load then returns 0.
        m_state.list.m_sets = m_opened;
    }
    QDialog::reject();
}

void CHueTrimEditDlg::OnOpen() {
    QString file = m_chooseOpen ? m_chooseOpen() : QString();
    if (file.isEmpty()) return;
    // Loading replaces the whole list in memory, including its use flag and selected index, but
    // the data file stays unchanged until save-and-exit. A file that is refused or cannot be
    // opened leaves the list as it was.
    bool refused = false;
    if (!m_state.list.Load(file.toStdString(), &refused) || refused)
        platform::ShowMessage2(m_iEnglish, "打开文件失败!", "Can not open this file!", platform::MsgButtons::Ok,
                               platform::MsgIcon::Warning);
    FillList(m_state.list, m_pList, m_iEnglish);
    // The rows may now belong to other sets, so the earlier pick no longer counts.
    m_iCurrent = -1;
}

void CHueTrimEditDlg::OnSaveAs() {
    QString file = m_chooseSave ? m_chooseSave() : QString();
    if (file.isEmpty()) return;
    // Writes a copy only: m_state.path and the refused flag stay as they are, so save-and-exit
    // still goes to the library's own data file.
    if (!m_state.list.Save(file.toStdString()))
        platform::ShowMessage2(m_iEnglish, "保存文件失败:\n" + file.toStdString(),
                               "Can not save the file:\n" + file.toStdString(), platform::MsgButtons::Ok,
                               platform::MsgIcon::Error);
}

void CHueTrimEditDlg::OnModifyPassword() {
    // Both entries are compared before the length is looked at, so a short password with a
    // mismatch gets the mismatch message.
    std::string pass = m_pNewPass->text().toStdString(), affirm = m_pAffirm->text().toStdString();
    if (pass != affirm) {
        platform::ShowMessage2(m_iEnglish, "两次密码输入不一样!", "Password Input Error!");
        return;
    }
    // The length is counted in QString's UTF-16 units, not in UTF-8 bytes: two Chinese characters
    // take six bytes but normally count as 2 and are too short.
    if (m_pNewPass->text().size() < 3) {
        platform::ShowMessage2(m_iEnglish, "密码长度太短!", "Password too short!");
        return;
    }
    // This takes effect at once and is separate from the list, so leaving the editor by cancelling
    // does not undo it. On failure the new password still holds for this run, as the message says.
    if (!m_state.passwords.ChangeOperator(pass)) {
        platform::ShowMessage2(m_iEnglish, "密码文件保存失败, 新密码只在本次运行中有效!",
                               "Can not save the password file; the new password holds until the program ends!",
                               platform::MsgButtons::Ok, platform::MsgIcon::Error);
        return;
    }
    platform::ShowMessage2(m_iEnglish, "密码已修改!", "Password is Modified!");
}

// ---------------------------------------------------------------- selection

CHueTrimSelectDlg::CHueTrimSelectDlg(HueTrimState& state, QWidget* parent) : QDialog(parent), m_state(state) {
    const int en = state.english;
    setObjectName(en ? "212" : "211");
    setWindowTitle(T(en, "选择", "Select"));
    m_pUse = new QCheckBox(T(en, "使用光色校正(&U)", "Use Color Correct"), this);
    m_pUse->setObjectName("1405");
    m_pCombo = new QComboBox(this);
    m_pCombo->setObjectName("1200");
    m_pCombo->setMinimumWidth(480);
    m_pComboLabel = new QLabel(T(en, "选择校正组:", "Select:"), this);
    m_pComboLabel->setObjectName("1213");
    m_pDate = new QLabel(this);
    m_pDate->setObjectName("16010");
    auto* ok = new QPushButton(T(en, "确定", "OK"), this);
    ok->setObjectName("1");
    ok->setDefault(true);
    auto* cancel = Button(this, "2", T(en, "取消", "Cancel"));
    auto* lay = new QGridLayout(this);
    lay->addWidget(m_pUse, 0, 0, 1, 2);
    lay->addWidget(m_pComboLabel, 1, 0);
    lay->addWidget(m_pCombo, 1, 1);
    lay->addWidget(m_pDate, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    lay->addLayout(buttons, 3, 0, 1, 2);
    connect(ok, &QPushButton::clicked, this, &CHueTrimSelectDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CHueTrimSelectDlg::reject);
    connect(m_pUse, &QCheckBox::clicked, this, &CHueTrimSelectDlg::UpdateEnabled);
    connect(m_pCombo, &QComboBox::currentIndexChanged, this, &CHueTrimSelectDlg::ShowDate);

    // The clicked signal comes from the user's action and not from setChecked, so UpdateEnabled
    // has to be called here to match the starting state.
    m_pUse->setChecked(state.list.m_iUse != 0);
    UpdateEnabled();
    FillCombo(state.list, m_pCombo);
    // FillCombo blocked the combo's signals, so ShowDate has not run and the first date is set
    // here.
    const CColorPhCorrectData* d = state.list.Selected();
    m_pDate->setText(d ? Q(d->m_strDate) : QString());
}

void CHueTrimSelectDlg::UpdateEnabled() {
    // A disabled combo keeps its current index, so accept() stores the choice even while
    // correction is switched off.
    m_pCombo->setEnabled(m_pUse->isChecked());
    m_pComboLabel->setEnabled(m_pUse->isChecked());
}

void CHueTrimSelectDlg::ShowDate() {
    int i = m_pCombo->currentIndex();
    // Combo entries and sets share their indexes. With nothing chosen the index is -1 and the
    // label is emptied.
    m_pDate->setText(i >= 0 && i < m_state.list.GetCount() ? " " + Q(m_state.list.m_sets[i].m_strDate) : QString());
}

void CHueTrimSelectDlg::accept() {
    // The state is first changed here, so cancelling has nothing to undo.
    m_state.list.m_iUse = m_pUse->isChecked() ? 1 : 0;
    // With no entry chosen this stores -1; Selected() then returns null and the exported getters
    // give their neutral values.
    m_state.list.m_iSelect = m_pCombo->currentIndex();
    // Passing true counts the choice as the operator's edit, so a refused data file is set aside
    // first, unlike in HueTrim_SetUseCorrect.
    m_state.SaveList(true);
    QDialog::accept();
}

}  // namespace huetrim

extern "C" int HueTrimUi_Edit() {
    // Qt widgets need an application object, so this comes before the first dialog is built.
    orva::EnsureApplication();
    orva::QtMessageSinkScope sink;
    HueTrimState& s = HueTrim_State();
    huetrim::CPasswordDlg pass(s);
    // The editor is built only after the password was accepted; otherwise the result is 0 and the
    // list is untouched.
    if (pass.exec() != QDialog::Accepted) return 0;
    huetrim::CHueTrimEditDlg edit(s);
    // How the editor was left is not passed on: the result is 1 after saving and after cancelling.
    edit.exec();
    return 1;
}

extern "C" int HueTrimUi_Select() {
    orva::EnsureApplication();
    orva::QtMessageSinkScope sink;
    huetrim::CHueTrimSelectDlg dlg(HueTrim_State());
    // Accepting has already stored the choice in the shared state, so the dialog's result is not
    // needed here.
    dlg.exec();
    return 1;
}
