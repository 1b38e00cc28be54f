/*
 * Shared support for dialogs: checked reading of input fields, table column sizing, and message
 * boxes for the platform layer. The Take functions follow one pattern: on bad input they show a
 * message, put the focus on the field with its text selected, return false and leave *out
 * untouched. QtMessageSinkScope routes platform messages to a QMessageBox on the user-interface
 * thread, whichever thread sends them. EnsureApplication creates the QApplication this needs when
 * the process has none.
 */
#include "ui/DialogSupport.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollBar>
#include <QTableWidget>
#include <QThread>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/message.h"
#include "platform/textfile.h"

namespace orva {

namespace {
void RangeMessage(int english, double min, double max) {
    QString smin = FormatG(min), smax = FormatG(max);
    platform::ShowMessage2(english,
                           QStringLiteral("请输入一个介于 %1 和 %2 之间的数字。").arg(smin, smax).toStdString(),
                           QStringLiteral("Please enter a number between %1 and %2.").arg(smin, smax).toStdString(),
                           platform::MsgButtons::Ok, platform::MsgIcon::Warning);
}

bool Parse(QLineEdit* edit, int english, float* out) {
    bool ok = false;
    // QString::toDouble reads the C form ("0.5"), as the files and profiles do.
    double v = edit->text().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) {
        platform::ShowMessage2(english, "请输入一个数字。", "Please enter a number.", platform::MsgButtons::Ok,
                               platform::MsgIcon::Warning);
        edit->setFocus();
        edit->selectAll();
        return false;
    }
    *out = float(v);
    return true;
}
}  // namespace

// %g keeps six significant digits and drops trailing zeros, so a limit of 300.0 reads "300" and
// 0.5 reads "0.5".
QString FormatG(double v) { return QString::fromStdString(platform::FormatC("%g", v)); }

// `widths` must hold at least one entry for each title. The labels are set before the loop because
// sectionSizeHint measures them.
void SetColumns(QTableWidget* table, const QStringList& titles, const int* widths) {
    table->setColumnCount(int(titles.size()));
    table->setHorizontalHeaderLabels(titles);
    QHeaderView* header = table->horizontalHeader();
    int total = 0;
    for (int c = 0; c < int(titles.size()); ++c) {
        // A column is never narrower than its heading: a wanted 60 with a heading that needs 84
        // gives 84.
        const int w = std::max(widths[c], header->sectionSizeHint(c));
        table->setColumnWidth(c, w);
        total += w;
    }
    if (table->verticalHeader()->isVisible()) total += table->verticalHeader()->sizeHint().width();
    // Room for a vertical scroll bar too, so that one never brings a horizontal one.
    total += 2 * table->frameWidth() + table->verticalScrollBar()->sizeHint().width();
    // The minimum only grows; a later call with narrower columns keeps the larger width.
    table->setMinimumWidth(std::max(table->minimumWidth(), total));
}

bool TakeFloat(QLineEdit* edit, int english, float* out) { return Parse(edit, english, out); }

bool TakeFloat(QLineEdit* edit, double min, double max, int english, float* out) {
    float v;
    if (!Parse(edit, english, &v)) return false;
    // Both limits belong to the range. NaN would slip through these comparisons, but Parse has
    // already refused it.
    if (v < min || v > max) {
        RangeMessage(english, min, max);
        edit->setFocus();
        edit->selectAll();
        return false;
    }
    *out = v;
    return true;
}

// Text that is not a whole number and a number outside the limits get different messages: with
// limits 1 and 10, "1.5" asks for an integer and "12" names the range. A value too large for int
// counts as not an integer.
bool TakeInt(QLineEdit* edit, int min, int max, int english, int* out) {
    bool ok = false;
    const int v = edit->text().trimmed().toInt(&ok);
    if (!ok) {
        platform::ShowMessage2(english, "请输入一个整数。", "Please enter an integer.", platform::MsgButtons::Ok,
                               platform::MsgIcon::Warning);
    } else if (v < min || v > max) {
        RangeMessage(english, min, max);
        ok = false;
    }
    if (!ok) {
        edit->setFocus();
        edit->selectAll();
        return false;
    }
    *out = v;
    return true;
}

// A negative maxLen means no limit. The length is counted in QString's UTF-16 units, while *out
// receives UTF-8, so it can hold more bytes than maxLen: four Chinese characters usually take
// twelve. Unlike the numbers, the text is not trimmed.
bool TakeText(QLineEdit* edit, int maxLen, int english, std::string* out) {
    QString t = edit->text();
    if (maxLen >= 0 && t.size() > maxLen) {
        platform::ShowMessage2(english, QStringLiteral("请输入不超过 %1 个字符。").arg(maxLen).toStdString(),
                               QStringLiteral("Please enter no more than %1 characters.").arg(maxLen).toStdString(),
                               platform::MsgButtons::Ok, platform::MsgIcon::Warning);
        edit->setFocus();
        edit->selectAll();
        return false;
    }
    *out = t.toStdString();
    return true;
}

namespace {
int ShowBox(const platform::Message& m) {
    QMessageBox box;
    box.setText(QString::fromStdString(m.text));
    box.setWindowTitle(QString::fromStdString(m.caption.empty() ? std::string(" ") : m.caption));
    switch (m.icon) {
        case platform::MsgIcon::Info: box.setIcon(QMessageBox::Information); break;
        case platform::MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
        case platform::MsgIcon::Error: box.setIcon(QMessageBox::Critical); break;
        case platform::MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
        default: break;
    }
    switch (m.buttons) {
        case platform::MsgButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
        case platform::MsgButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
        case platform::MsgButtons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
        case platform::MsgButtons::RetryCancel:
            box.setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel);
            break;
        default: box.setStandardButtons(QMessageBox::Ok); break;
    }
    // Escape and the window's close button return the box's escape button: Cancel where there is
    // one, No for Yes/No, and Ok when it stands alone.
    switch (box.exec()) {
        case QMessageBox::Ok: return platform::kIdOk;
        case QMessageBox::Yes: return platform::kIdYes;
        case QMessageBox::No: return platform::kIdNo;
        case QMessageBox::Retry: return platform::kIdRetry;
        default: return platform::kIdCancel;
    }
}

int ShowOnUiThread(const platform::Message& m) {
    QCoreApplication* app = QCoreApplication::instance();
    // On the application's own thread the box must be shown directly, since a blocking queued call
    // to the same thread would deadlock.
    if (!app || QThread::currentThread() == app->thread()) return ShowBox(m);
    // A worker waits for the answer as it did; the box itself lives on the
    // user-interface thread.
    int result = platform::kIdCancel;
    // The call returns only after the box is closed, so `m` and `result` can be captured by
    // reference. The application's thread must be processing events, or the worker keeps waiting.
    QMetaObject::invokeMethod(app, [&] { result = ShowBox(m); }, Qt::BlockingQueuedConnection);
    return result;
}
}  // namespace

QtMessageSinkScope::QtMessageSinkScope() {
    // Swapping in null is how the current sink is read; one that was already there is put back and
    // stays in charge.
    platform::MessageSink prev = platform::SetMessageSink(nullptr);
    if (prev) {
        platform::SetMessageSink(std::move(prev));
    } else {
        platform::SetMessageSink(ShowOnUiThread);
        m_bInstalled = true;
    }
}

QtMessageSinkScope::~QtMessageSinkScope() {
    // Only the scope that installed the sink removes it, so the end of a nested scope leaves the
    // outer one working.
    if (m_bInstalled) platform::SetMessageSink(nullptr);
}

void EnsureApplication() {
    if (QCoreApplication::instance()) return;
    // QApplication keeps referring to argc and argv for its whole life, so they are static.
    static int argc = 1;
    static char name[] = "Orvalux";
    static char* argv[] = {name, nullptr};
    // On Unix this constructor sets the C locale from the environment, so the numeric locale has
    // to be put back after it. An application that already exists returns above with its locale
    // unchanged.
    new QApplication(argc, argv);
    // Numbers in files and profiles keep the C form whatever the user's locale.
    setlocale(LC_NUMERIC, "C");
}

}  // namespace orva
