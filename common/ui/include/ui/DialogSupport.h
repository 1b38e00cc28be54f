#pragma once
// Small helpers every dialog of the system shares: taking numbers and texts
// from edit fields with the standard range messages in the interface language,
// and showing the core's messages in Qt message boxes.
#include <QString>
#include <QStringList>
#include <string>

class QLineEdit;
class QTableWidget;
class QWidget;

namespace orva {

// Reads a number from the field; out of [min, max] or not a number: the standard
// message in the interface language, the focus goes to the field, false.
bool TakeFloat(QLineEdit* edit, double min, double max, int english, float* out);
// Same without a range check.
bool TakeFloat(QLineEdit* edit, int english, float* out);
// A whole number in [min, max], with the same messages.
bool TakeInt(QLineEdit* edit, int min, int max, int english, int* out);
// A text of at most maxLen characters (maxLen < 0: any length).
bool TakeText(QLineEdit* edit, int maxLen, int english, std::string* out);
// Shows a number as "%g" does, whatever the locale.
QString FormatG(double v);
// Sets a list's columns with their widths in pixels; a column narrower than
// its title is widened to show it whole, and the list asks for the width that
// shows every column without a horizontal scroll bar.
void SetColumns(QTableWidget* table, const QStringList& titles, const int* widths);

// While alive, the core's messages (platform::ShowMessage) appear as Qt message
// boxes, unless the program already installed a sink of its own.
class QtMessageSinkScope {
public:
    QtMessageSinkScope();
    ~QtMessageSinkScope();
    QtMessageSinkScope(const QtMessageSinkScope&) = delete;
    QtMessageSinkScope& operator=(const QtMessageSinkScope&) = delete;

private:
    bool m_bInstalled = false;
};

// The application object a library dialog needs when its host has none.
void EnsureApplication();

}  // namespace orva
