/*
 * Turns a page's table of control specs into Qt widgets and gives the pages access to them by id.
 * BuildControls runs through the table in order and has Make create each widget with its id as
 * object name; SetField, Enable, Checked and SetChecked later look the widget up by that name at
 * whatever depth it sits. ConnectSpin turns a spin box into a pair of step buttons. File questions
 * pass through ChooseFile, which prefers the one chooser held for the whole process over a Qt
 * dialog.
 */
#include "PageForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>

#include "ui/ChartStatic.h"
#include "ui/ColorLabel.h"
#include "ui/UiLanguage.h"

namespace calib {

namespace {

// The parent owns the widget returned. Combos and lists start empty and the page fills them. An
// entry with an empty id gets no object name, so Find cannot reach it afterwards.
QWidget* Make(const CtlSpec& s, QWidget* parent) {
    const QString text = Text(s.zh ? s.zh : "", s.en ? s.en : "");
    QWidget* w = nullptr;
    switch (s.kind) {
        case Ctl::Group: w = new QGroupBox(text, parent); break;
        case Ctl::Label: w = new QLabel(text, parent); break;
        case Ctl::Static: {
            auto* l = new QLabel(text, parent);
            l->setMinimumWidth(60);
            w = l;
            break;
        }
        case Ctl::Edit:
        case Ctl::ReadOnly: {
            auto* e = new QLineEdit(parent);
            e->setMinimumWidth(70);
            e->setReadOnly(s.kind == Ctl::ReadOnly);
            w = e;
            break;
        }
        case Ctl::Button: w = new QPushButton(text, parent); break;
        case Ctl::Check: w = new QCheckBox(text, parent); break;
        case Ctl::Radio: w = new QRadioButton(text, parent); break;
        case Ctl::Combo: w = new QComboBox(parent); break;
        case Ctl::Spin: {
            auto* spin = new QSpinBox(parent);
            // The value rests at 0 with one step of room each way, so a click gives exactly +1 or
            // -1; ConnectSpin depends on this range and puts the 0 back.
            spin->setRange(-1, 1);
            spin->setValue(0);
            spin->setFixedWidth(22);
            spin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
            // Only the arrows show: the sliver of a number field beside them
            // would show a cut digit.
            if (auto* field = spin->findChild<QLineEdit*>()) field->setVisible(false);
            w = spin;
            break;
        }
        case Ctl::Chart: w = new CChartStatic(parent); break;
        case Ctl::Color: {
            auto* c = new CColorLabel(text, parent);
            c->setMinimumWidth(90);
            w = c;
            break;
        }
        case Ctl::List: {
            auto* t = new QTableWidget(parent);
            t->setSelectionBehavior(QAbstractItemView::SelectRows);
            t->setSelectionMode(QAbstractItemView::SingleSelection);
            t->setEditTriggers(QAbstractItemView::NoEditTriggers);
            t->setShowGrid(true);
            t->verticalHeader()->hide();
            t->horizontalHeader()->setSectionsMovable(true);
            w = t;
            break;
        }
    }
    if (s.id && *s.id) w->setObjectName(QString::fromLatin1(s.id));
    return w;
}

// A function-local static, built at first use, so a chooser can be installed at any time without
// depending on the initialization order of other globals.
FileChooser& InstalledChooser() {
    static FileChooser chooser;
    return chooser;
}

}  // namespace

// The order of the table matters: a Group entry redirects all later entries into its own grid
// until the next Group, so their row and column count from 0 inside that box. Entries before the
// first Group go straight into the page's grid. Groups cannot nest, since each box is placed in
// `grid`.
void BuildControls(QWidget* page, QGridLayout* grid, std::span<const CtlSpec> specs) {
    QWidget* box = page;
    QGridLayout* into = grid;
    for (const CtlSpec& s : specs) {
        if (s.kind == Ctl::Group) {
            box = Make(s, page);
            grid->addWidget(box, s.row, s.col, s.rowSpan, s.colSpan);
            into = new QGridLayout(box);
            continue;
        }
        QWidget* w = Make(s, box);
        into->addWidget(w, s.row, s.col, s.rowSpan, s.colSpan);
    }
}

QString Text(const char* zh, const char* en) { return orva::UiText(zh, en); }

QString Text(const std::string& zh, const std::string& en) { return Text(zh.c_str(), en.c_str()); }

// One call serves edits, labels and buttons. The lookup is by QWidget and the type is tested
// afterwards; a widget of another type, such as a combo, is left unchanged.
void SetField(const QWidget* page, const char* id, const QString& text) {
    QWidget* w = Find<QWidget>(page, id);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(text);
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(text);
}

void SetField(const QWidget* page, const char* id, const std::string& text) {
    SetField(page, id, QString::fromStdString(text));
}

void Enable(const QWidget* page, const char* id, bool on) {
    if (QWidget* w = Find<QWidget>(page, id)) w->setEnabled(on);
}

bool Checked(const QWidget* page, const char* id) {
    const QAbstractButton* b = Find<QAbstractButton>(page, id);
    return b && b->isChecked();
}

void SetChecked(const QWidget* page, const char* id, bool on) {
    if (QAbstractButton* b = Find<QAbstractButton>(page, id)) b->setChecked(on);
}

void ConnectSpin(QSpinBox* spin, std::function<void(int)> onDelta) {
    QObject::connect(spin, &QSpinBox::valueChanged, spin, [spin, onDelta = std::move(onDelta)](int v) {
        if (v == 0) return;
        // The reset comes before the callback, so the box is ready for the next step whatever
        // onDelta does. Signals are blocked so that going back to 0 is not reported as a change.
        // The up arrow gives v = 1 and so onDelta(-1).
        spin->blockSignals(true);
        spin->setValue(0);
        spin->blockSignals(false);
        onDelta(-v);
    });
}

WaitCursor::WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

WaitCursor::~WaitCursor() { QApplication::restoreOverrideCursor(); }

// The caller gets the previous chooser back and can pass it in again to undo the replacement.
FileChooser SetFileChooser(FileChooser chooser) {
    FileChooser old = std::move(InstalledChooser());
    InstalledChooser() = std::move(chooser);
    return old;
}

// An installed chooser answers alone and no dialog is created. Otherwise the call blocks in a
// modal dialog; opening accepts existing files only, saving accepts new names too.
QString ChooseFile(QWidget* parent, const FileAsk& ask) {
    if (const FileChooser& chooser = InstalledChooser()) return chooser(parent, ask);
    QFileDialog dlg(parent, QString(), ask.initial, ask.filter);
    dlg.setAcceptMode(ask.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(ask.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // ".xls" becomes "xls"; Qt adds the suffix to a name typed without one.
    dlg.setDefaultSuffix(ask.defaultExt.startsWith('.') ? ask.defaultExt.mid(1) : ask.defaultExt);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
    return dlg.selectedFiles().front();
}

}  // namespace calib
