/*
 * Drives the password, editor and selection dialogs through their widgets and checks what reaches
 * the library's shared state and its data file. The fixture writes three sets to cal.ccd and hands
 * that path to HueTrim_Init. Each dialog built directly works on the object HueTrim_State()
 * returns, so language and list changes carry over from one dialog to the next. Widgets are found
 * by numeric object names, messages are collected in m_messages, and saved files are read back
 * through a separate list. The exported calls block in modal dialogs, so their input is queued on
 * timers beforehand.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <clocale>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "ColorPhCorrect.h"
#include "HueTrim.h"
#include "HueTrimDialogs.h"
#include "platform/message.h"
#include "testsupport/dialog_fixture.h"

namespace fs = std::filesystem;

namespace {

// Fills five fields only; the others keep what the constructor gives them, which is why the
// selection dialog's text shows dy as 0.0000 for a set made here.
CColorPhCorrectData Set(const std::string& name, float dx, const std::string& date) {
    CColorPhCorrectData d;
    d.m_strName = name;
    d.m_fdx = dx;
    d.m_strPower = "10W";
    d.m_strTc = "3000K";
    d.m_strDate = date;
    return d;
}

// Local date as YYYY-MM-DD, the form the editor stores on Add. Ten characters and the terminator
// fit the 16-byte buffer.
std::string Today() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return buf;
}

class HueTrimDialogs : public testsupport::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        CColorPhCorrectListData l;
        l.Add(Set("Lamp A", 0.01f, "2024-01-01"));
        l.Add(Set("Lamp B", 0.02f, "2024-02-02"));
        l.Add(Set("Lamp C", 0.03f, "2024-03-03"));
        // Both values are saved along with the sets. The selection dialog shows them as the ticked
        // box and the combo's current entry; the index counts from 0, so 1 means Lamp B.
        l.m_iUse = 1;
        l.m_iSelect = 1;
        // A fatal failure in SetUp keeps the test body from running, so no dialog is tried against
        // a file that could not be written.
        ASSERT_EQ(l.Save(m_dir + "cal.ccd"), 1);
        HueTrim_Init((m_dir + "cal.ccd").c_str(), 1);
    }
    // Loads into a list of its own, so the checks see what is on disk rather than what the library
    // holds in memory.
    static CColorPhCorrectListData FileList(const std::string& path) {
        CColorPhCorrectListData l;
        l.Load(path);
        return l;
    }
};

}  // namespace

TEST_F(HueTrimDialogs, PasswordEntry) {
    for (int en : {1, 0}) {
        HueTrim_State().english = en;
        huetrim::CPasswordDlg dlg(HueTrim_State());
        dlg.show();
        Child<QLineEdit>(dlg, "16005")->setText("wrong");
        Shot(dlg, en ? "huetrim_password_en.png" : "huetrim_password_zh.png");
        // The second pass would otherwise still find the first pass's message here, and the count
        // of one would fail.
        m_messages.clear();
        Child<QPushButton>(dlg, "1")->click();
        // A QDialog's result is Rejected from the start, so this only shows that the wrong
        // password was not accepted; the visibility check below shows that the dialog stayed open
        // for another try.
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        EXPECT_TRUE(dlg.isVisible());
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_EQ(m_messages[0], en ? "Password Error!" : "密码输入有误!");
        Child<QLineEdit>(dlg, "16005")->setText("KALMIDOR_KALMIDOR");
        Child<QPushButton>(dlg, "1")->click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
}

TEST_F(HueTrimDialogs, EditorAddModifyDeleteAndCancel) {
    for (int en : {1, 0}) {
        HueTrim_Init((m_dir + "cal.ccd").c_str(), en);
        // A reference to the library's own list: the checks below see the dialog's edits in memory
        // before anything is saved.
        auto& list = HueTrim_State().list;
        huetrim::CHueTrimEditDlg dlg(HueTrim_State());
        dlg.show();
        auto* table = Child<QTableWidget>(dlg, "1038");
        ASSERT_EQ(table->rowCount(), 3);
        // The first column counts from 1, so row index 1 reads 02; these cells also carry a
        // leading blank.
        EXPECT_EQ(table->item(1, 0)->text(), " 02");
        EXPECT_EQ(table->item(1, 5)->text(), " 0.0200");

        // Selecting a row fills the fields.
        table->setCurrentCell(2, 2);
        EXPECT_EQ(Child<QLineEdit>(dlg, "1174")->text(), "Lamp C");
        // The input field shows the short form, 0.03, where the table pads the same kind of value
        // to four decimals.
        EXPECT_EQ(Child<QLineEdit>(dlg, "1401")->text(), "0.03");

        // Add takes today's date whatever was typed; the new row is selected.
        Child<QLineEdit>(dlg, "1174")->setText("New");
        Child<QLineEdit>(dlg, "16009")->setText("typed");
        Child<QPushButton>(dlg, "1017")->click();
        ASSERT_EQ(list.GetCount(), 4);
        EXPECT_EQ(list.m_sets[3].m_strDate, Today());
        EXPECT_EQ(Child<QLineEdit>(dlg, "16009")->text().toStdString(), Today());
        EXPECT_EQ(table->currentRow(), 3);

        // Modify keeps the typed date.
        table->setCurrentCell(0, 1);
        Child<QLineEdit>(dlg, "16009")->setText("1999-09-09");
        Child<QLineEdit>(dlg, "1403")->setText("1.25");
        // Modify works on the current row, and the table's rows follow the order of m_sets, so
        // with row 0 selected the change lands in m_sets[0].
        Child<QPushButton>(dlg, "1019")->click();
        EXPECT_EQ(list.m_sets[0].m_strDate, "1999-09-09");
        EXPECT_FLOAT_EQ(list.m_sets[0].m_fPhK, 1.25f);

        // Out-of-range dx: range message, nothing added.
        m_messages.clear();
        Child<QLineEdit>(dlg, "1401")->setText("0.5");
        Child<QPushButton>(dlg, "1017")->click();
        EXPECT_EQ(list.GetCount(), 4);
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_EQ(m_messages[0], en ? "Please enter a number between -0.1 and 0.1." : "请输入一个介于 -0.1 和 0.1 之间的数字。");
        Child<QLineEdit>(dlg, "1401")->setText("0.01");

        Shot(dlg, en ? "huetrim_edit_en.png" : "huetrim_edit_zh.png");

        // Delete asks even with nothing ticked; ticked rows go from the last up.
        m_messages.clear();
        Child<QPushButton>(dlg, "1018")->click();
        // The question is recorded and answered by the fixture; the second click below does
        // delete, so that answer counts as consent. Here the count stays at 4 because no row is
        // ticked.
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_EQ(m_messages[0], en ? "Are you sure?" : "确定删除打勾的分类?");
        EXPECT_EQ(list.GetCount(), 4);
        // The rows are Lamp A, Lamp B, Lamp C and New. Going from the last up removes index 3,
        // then index 1, and leaves A and C. Taking index 1 first would move New to index 2, and
        // index 3 would no longer exist.
        table->item(1, 0)->setCheckState(Qt::Checked);
        table->item(3, 0)->setCheckState(Qt::Checked);
        Child<QPushButton>(dlg, "1018")->click();
        ASSERT_EQ(list.GetCount(), 2);
        EXPECT_EQ(list.m_sets[0].m_strName, "Lamp A");
        EXPECT_EQ(list.m_sets[1].m_strName, "Lamp C");

        // Cance&Exit: back to the file's content.
        Child<QPushButton>(dlg, "2")->click();
        // Nothing was saved in this pass, so cal.ccd still has its three sets and Lamp A its first
        // date; the added, changed and deleted rows are all undone.
        ASSERT_EQ(list.GetCount(), 3);
        EXPECT_EQ(list.m_sets[0].m_strDate, "2024-01-01");
    }
}

TEST_F(HueTrimDialogs, EditorFilesAndPassword) {
    HueTrim_State().english = 1;
    auto& list = HueTrim_State().list;
    CColorPhCorrectListData other;
    other.Add(Set("Other", 0.05f, "2020-01-01"));
    ASSERT_EQ(other.Save(m_dir + "other.ccd"), 1);

    huetrim::CHueTrimEditDlg dlg(HueTrim_State());
    dlg.show();
    // Save As writes the list to the chosen file.
    dlg.m_chooseSave = [&] { return QString::fromStdString(m_dir + "copy.ccd"); };
    // The replaced chooser returns a path at once, so the click runs through without waiting for a
    // file dialog.
    Child<QPushButton>(dlg, "16002")->click();
    EXPECT_EQ(FileList(m_dir + "copy.ccd").GetCount(), 3);
    // Open another file, then Save&Exit: its sets go to the host's data file.
    dlg.m_chooseOpen = [&] { return QString::fromStdString(m_dir + "other.ccd"); };
    Child<QPushButton>(dlg, "16001")->click();
    EXPECT_EQ(Child<QTableWidget>(dlg, "1038")->rowCount(), 1);
    // Opening a file replaces the sets but not the path. Save&Exit below therefore writes the set
    // named Other into cal.ccd.
    EXPECT_EQ(HueTrim_State().path, m_dir + "cal.ccd");

    // Password change: too short, mismatch, then accepted and kept hashed.
    struct {
        // Each row gets past the check that stopped the one before: "ab" is refused although both
        // entries agree, "abcd" and "abce" are long enough but differ, and the last pair passes
        // both.
        const char *pass, *affirm, *message;
    } cases[] = {{"ab", "ab", "Password too short!"},
                 {"abcd", "abce", "Password Input Error!"},
                 {"abcd", "abcd", "Password is Modified!"}};
    for (auto& c : cases) {
        m_messages.clear();
        Child<QLineEdit>(dlg, "16006")->setText(c.pass);
        Child<QLineEdit>(dlg, "16007")->setText(c.affirm);
        Child<QPushButton>(dlg, "16008")->click();
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_EQ(m_messages[0], c.message);
    }
    // The new password counts at once, without loading the state again, and the default operator
    // password no longer opens the editor.
    EXPECT_TRUE(HueTrim_State().passwords.Check("abcd"));
    EXPECT_FALSE(HueTrim_State().passwords.Check("583947"));
    std::ifstream in(m_dir + "orvalux-passwords.conf");
    std::string stored((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(stored.find("abcd"), std::string::npos);

    // OK does nothing; Save&Exit writes and closes.
    Child<QPushButton>(dlg, "1")->click();
    EXPECT_TRUE(dlg.isVisible());
    Child<QPushButton>(dlg, "1404")->click();
    EXPECT_FALSE(dlg.isVisible());
    CColorPhCorrectListData saved = FileList(m_dir + "cal.ccd");
    ASSERT_EQ(saved.GetCount(), 1);
    EXPECT_EQ(saved.m_sets[0].m_strName, "Other");
    EXPECT_EQ(list.GetCount(), 1);
}

TEST_F(HueTrimDialogs, SelectDialog) {
    for (int en : {1, 0}) {
        HueTrim_Init((m_dir + "cal.ccd").c_str(), en);
        huetrim::CHueTrimSelectDlg dlg(HueTrim_State());
        dlg.show();
        auto* use = Child<QCheckBox>(dlg, "1405");
        auto* combo = Child<QComboBox>(dlg, "1200");
        EXPECT_TRUE(use->isChecked());
        EXPECT_TRUE(combo->isEnabled());
        ASSERT_EQ(combo->count(), 3);
        EXPECT_EQ(combo->currentIndex(), 1);
        // The entry number is the index plus one in two digits. The texts are padded into columns,
        // so the runs of blanks are part of what is compared.
        EXPECT_EQ(combo->itemText(1).toStdString(),
                  "02.  Lamp B             10W          3000K        dx= 0.0200,dy= 0.0000");
        EXPECT_EQ(Child<QLabel>(dlg, "16010")->text(), "2024-02-02");
        combo->setCurrentIndex(2);
        // After a change of the combo the date has a leading blank, which it lacks when the dialog
        // opens; the two expected texts differ for that reason.
        EXPECT_EQ(Child<QLabel>(dlg, "16010")->text(), " 2024-03-03");
        Shot(dlg, en ? "huetrim_select_en.png" : "huetrim_select_zh.png");
        // Cleared box and OK: the correction is off, the combo's choice is still stored.
        use->click();
        EXPECT_FALSE(combo->isEnabled());
        EXPECT_FALSE(Child<QLabel>(dlg, "1213")->isEnabled());
        Child<QPushButton>(dlg, "1")->click();
        CColorPhCorrectListData saved = FileList(m_dir + "cal.ccd");
        EXPECT_EQ(saved.m_iUse, 0);
        EXPECT_EQ(saved.m_iSelect, 2);
        // Cancel changes nothing.
        huetrim::CHueTrimSelectDlg again(HueTrim_State());
        // m_iUse is 0 after the OK above, so a box toggled here would turn it to 1 if Cancel kept
        // the change.
        again.findChild<QCheckBox*>("1405")->click();
        again.findChild<QPushButton*>("2")->click();
        EXPECT_EQ(HueTrim_State().list.m_iUse, 0);
        // Restore the file for the next language.
        saved.m_iUse = 1;
        saved.m_iSelect = 1;
        // Only the file is put right here; the state still holds the cleared flag until
        // HueTrim_Init reads the file at the top of the next pass.
        saved.Save(m_dir + "cal.ccd");
    }
}

TEST_F(HueTrimDialogs, ExportsRunTheDialogs) {
    // Cancelled password: 0, no editor.
    QTimer::singleShot(0, [] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
    });
    // The call does not return until its dialog closes, so the rejection had to be queued first;
    // the timer fires inside the dialog's own event loop.
    EXPECT_EQ(HueTrim_Edit(), 0);
    // The operator password opens the editor; leaving it gives 1.
    int seen = 0;
    // Runs once per dialog. Field 16005 marks the password dialog, where it enters the password
    // and queues itself again; the next call finds the editor, which has no such field, and
    // rejects it. The timers refer to this object and to seen, so both must outlive the call that
    // follows.
    std::function<void()> step = [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // With no modal dialog open the step is not queued again, and the chain ends.
        if (!d) return;
        seen++;
        if (auto* e = d->findChild<QLineEdit*>("16005")) {
            e->setText("583947");
            d->findChild<QPushButton*>("1")->click();
            QTimer::singleShot(0, step);
        } else {
            d->reject();
        }
    };
    QTimer::singleShot(0, step);
    EXPECT_EQ(HueTrim_Edit(), 1);
    EXPECT_EQ(seen, 2);
    QTimer::singleShot(0, [] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
    });
    // One rejected dialog is enough for this call to return, and the result is 1 all the same,
    // unlike the cancelled password above.
    EXPECT_EQ(HueTrim_Select(), 1);
}

// At their default size the dialogs show every title, label and button whole,
// in both languages, and every field has a label of its own.
TEST_F(HueTrimDialogs, NothingIsCutAndEveryFieldIsLabelled) {
    for (int en : {1, 0}) {
        HueTrim_State().english = en;
        const std::string lang = en ? "English" : "Chinese";
        huetrim::CHueTrimEditDlg edit(HueTrim_State());
        ExpectNothingCut(edit, "editor, " + lang);
        // In a button's text Qt reads a single ampersand as the mark of a shortcut letter; the
        // doubled one shows as a plain "&".
        EXPECT_EQ(Child<QPushButton>(edit, "2")->text(), en ? "Cancel&&Exit" : "取消保存退出");
        for (QLineEdit* field : edit.findChildren<QLineEdit*>()) {
            if (field->objectName().isEmpty()) continue;  // not one of the dialog's controls
            bool labelled = false;
            // A label's buddy is the widget its shortcut gives focus to, so the link ties label
            // and field together whatever their positions; one such label is enough.
            for (QLabel* l : edit.findChildren<QLabel*>()) labelled = labelled || l->buddy() == field;
            EXPECT_TRUE(labelled) << lang << ": field " << field->objectName().toStdString();
        }
        huetrim::CHueTrimSelectDlg select(HueTrim_State());
        ExpectNothingCut(select, "selection, " + lang);
        huetrim::CPasswordDlg pass(HueTrim_State());
        ExpectNothingCut(pass, "password, " + lang);
    }
}
