// The drawn button and the tooltip edit.
#include <QMouseEvent>

#include "CButtonEx.h"
#include "CToolTipEdit.h"
#include "ConsoleIcons.h"
#include "rvzconsole/ControlIds.h"
#include "ui_fixture.h"

using rvztest::ConsoleUiTest;

namespace {
// A left click as the mouse gives it: press and release in the middle.
void MouseClick(QWidget* w) {
    // Qt counts a click only if the release lands inside the button, hence the centre for both
    // events.
    const QPointF at = QRectF(w->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // The buttons argument is the state after the event, so the release has none left down while
    // the press has the left one.
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // sendEvent delivers at once and does not take ownership, so stack events work and the
    // handlers have run on return.
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
}
}  // namespace

TEST_F(ConsoleUiTest, DrawnButtonShowsItsDisabledImageAndClicksOnce) {
    // Declared before its children so that it is destroyed after them; otherwise it would delete
    // widgets that live on the stack.
    QWidget parent;
    CButtonEx b("启动输出", &parent);
    const QIcon normal = rvzconsole::ButtonIcon(rvzconsole::ids::kStartOutput, false);
    const QIcon greyed = rvzconsole::ButtonIcon(rvzconsole::ids::kStartOutput, true);
    b.SetIcon(CButtonEx::kNormal, normal);
    b.SetIcon(CButtonEx::kDisabled, greyed);
    parent.show();
    EXPECT_EQ(b.CurrentState(), CButtonEx::kNormal);
    // Pixmaps are compared as images because that compares their pixels.
    EXPECT_EQ(b.ImageFor(b.CurrentState()).toImage(), normal.pixmap(32, 32).toImage());
    b.setEnabled(false);
    EXPECT_EQ(b.CurrentState(), CButtonEx::kDisabled);
    EXPECT_EQ(b.ImageFor(b.CurrentState()).toImage(), greyed.pixmap(32, 32).toImage());
    // Also needed for the click below, which a disabled button would ignore.
    b.setEnabled(true);
    EXPECT_EQ(b.ImageFor(b.CurrentState()).toImage(), normal.pixmap(32, 32).toImage());

    int runs = 0;
    QObject::connect(&b, &QPushButton::clicked, [&runs] { ++runs; });
    MouseClick(&b);
    EXPECT_EQ(runs, 1);

    // A check box toggles; a hovered checked one shows its pressed image.
    CButtonEx check("老练", &parent, CButtonEx::kCheck);
    // Only the pressed picture is set, so the hover lookup has to fall back to it while the box is
    // checked.
    QPixmap pressed(8, 8);
    pressed.fill(Qt::red);
    check.SetBitmap(CButtonEx::kPressed, pressed);
    MouseClick(&check);
    EXPECT_TRUE(check.isChecked());
    EXPECT_EQ(check.CurrentState(), CButtonEx::kPressed);
    EXPECT_EQ(check.ImageFor(CButtonEx::kHover).toImage(), pressed.toImage());
}

TEST_F(ConsoleUiTest, TooltipEditKeepsOnlyTheLastText) {
    CToolTipEdit e;
    EXPECT_TRUE(e.SetToolTipText("可设范围：0A - 9.2A"));
    // The second text replaces the first rather than being added to it.
    EXPECT_TRUE(e.SetToolTipText("可设范围：0A - 4.6A"));
    EXPECT_EQ(e.toolTip(), "可设范围：0A - 4.6A");
}
