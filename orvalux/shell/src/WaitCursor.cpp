/*
 * Sets and lifts the application-wide wait cursor through RunOnUiThread; Qt stacks override
 * cursors, so calls should pair.
 */
#include "WaitCursor.h"

#include <QApplication>

#include "ui/UiThread.h"

void BeginWaitCursor() {
    orva::RunOnUiThread(qApp, [] { QApplication::setOverrideCursor(Qt::WaitCursor); });
}

void EndWaitCursor() {
    orva::RunOnUiThread(qApp, [] {
        if (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    });
}
