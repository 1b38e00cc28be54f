/*
 * Holds what the editor dialogs share: buttons with captions in the current language, a file
 * choice, a dialog base that swallows Enter and a line edit laid over a table cell. The owner
 * drives that line edit: Begin places and fills it, Typed reports each change by the user, and End
 * hides it.
 */
#include "editors/EditorSupport.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>

#include "DocCommands.h"
#include "ui/UiLanguage.h"

namespace editors {

QPushButton* MakeButton(QWidget* parent, const ButtonDef& def) {
    auto* b = new QPushButton(orva::UiText(def.zh, def.en), parent);
    b->setObjectName(QString::fromLatin1(def.id));
    // In a dialog a push button is auto-default, so Enter in an edit could press it.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

QWidget* MakeButtonRow(QDialog* dialog, std::initializer_list<ButtonDef> buttons) {
    auto* row = new QWidget(dialog);
    auto* lay = new QHBoxLayout(row);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addStretch();
    for (const ButtonDef& def : buttons) {
        QPushButton* b = MakeButton(row, def);
        lay->addWidget(b);
        // Ids "1" and "2" close the dialog through the virtual accept and reject, so overrides
        // run; other ids are left to the caller.
        const std::string id = def.id;
        if (id == "1") QObject::connect(b, &QPushButton::clicked, dialog, &QDialog::accept);
        if (id == "2") QObject::connect(b, &QPushButton::clicked, dialog, &QDialog::reject);
    }
    return row;
}

std::string ChooseFile(QWidget* parent, bool save, const std::string& initial, const char* filter,
                       const char* extension) {
    FileChooser& chooser = DocumentFileChooser();
    // With no chooser set the result is an empty path, which callers treat as a cancelled choice.
    if (!chooser) return {};
    return chooser({save, initial, QString::fromLatin1(filter), extension}, parent);
}

bool IsEnterKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

void EditorDialog::keyPressEvent(QKeyEvent* e) {
    if (IsEnterKey(e->key())) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

GridTypeIn::GridTypeIn(QTableWidget* grid, const char* id) : QLineEdit(grid->viewport()), m_pGrid(grid) {
    setObjectName(QString::fromLatin1(id));
    hide();
    // textEdited is raised by typing but not by setText, so Begin causes no Typed.
    connect(this, &QLineEdit::textEdited, this, &GridTypeIn::Typed);
}

void GridTypeIn::Begin(int row, int column, const QString& text) {
    setGeometry(m_pGrid->visualRect(m_pGrid->model()->index(row, column)));
    setText(text);
    show();
    raise();
    setFocus();
    selectAll();
}

void GridTypeIn::End() { hide(); }

void GridTypeIn::keyPressEvent(QKeyEvent* e) {
    // Enter ends the typing; what was typed is already in the table.
    if (IsEnterKey(e->key()) || e->key() == Qt::Key_Escape) {
        End();
        m_pGrid->setFocus();
        // Keeps the key from the dialog, where Esc would call reject.
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

}  // namespace editors
