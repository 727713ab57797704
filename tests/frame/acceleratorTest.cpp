// SPDX-License-Identifier: MIT
#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>

#include "tests/frame/frameFixture.h"

namespace {

// Counts the key presses that reach a widget, i.e. were not taken as accelerators.
class KeyCounter : public QObject {
public:
    // Set back to zero by the table test before each key, as the counter lives as long as the
    // fixture.
    int presses = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            ++presses;
        // False lets the event travel on to the control, so counting does not change how the key
        // is handled.
        return false;
    }
};

// Sends keys to the control that has the focus in a shown frame and looks at both possible ends: a
// command recorded at the client, or a key press seen by the control.
class AcceleratorTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        frameWidget()->show();
        // Showing may take several rounds of the event loop, so the focus widget is asked for only
        // once the native window exists.
        ASSERT_TRUE(pumpUntil([this] { return frameWidget()->windowHandle() && frameWidget()->isVisible(); }, 2000));
        focus = frameWidget()->focusWidget();
        ASSERT_NE(focus, nullptr);
        focus->installEventFilter(&counter);
    }

    // As Qt delivers a key to the focused control: first the shortcut override, then (as no Qt
    // shortcut exists here, whether the override was accepted or not) the press and release.
    void press(int key, Qt::KeyboardModifiers modifiers)
    {
        QKeyEvent override(QEvent::ShortcutOverride, key, modifiers);
        // Qt events start out accepted. Clearing the flag means that only a handler can mark the
        // key as wanted.
        override.setAccepted(false);
        QApplication::sendEvent(focus, &override);
        QKeyEvent down(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(focus, &down);
        QKeyEvent up(QEvent::KeyRelease, key, modifiers);
        QApplication::sendEvent(focus, &up);
        // Gives a resulting command time to arrive. It matters most for the cases that expect
        // none, where an early look would prove nothing.
        pumpFor(20);
    }

    // Filters the client's records, since these may also hold WM_CLOSE and WM_PRESPARAMCHANGED.
    std::vector<ClientMessage> commands() const
    {
        std::vector<ClientMessage> result;
        for (const ClientMessage &m : received())
            if (m.msg == WM_COMMAND)
                result.push_back(m);
        return result;
    }

    // Changes just the bits named in mask to those in value, and searches the submenus for the id.
    // The assertion leaves only this helper, so the calling test goes on after a failure.
    void setAttribute(USHORT id, USHORT mask, USHORT value)
    {
        ASSERT_TRUE(WinSendMsg(WinWindowFromID(frame, FID_MENU), MM_SETITEMATTR, MPFROM2SHORT(id, TRUE),
                               MPFROM2SHORT(mask, value)));
    }

    QWidget *focus = nullptr;
    KeyCounter counter;
};

const auto none = Qt::NoModifier;
const auto ctrl = Qt::ControlModifier;
const auto ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;

TEST_F(AcceleratorTest, KeysGiveTheirCommandsAndNothingElse)
{
    // Restart Child starts out disabled, and a disabled item's accelerator does not act. Clearing
    // the bit lets the Ctrl+R cases give a command.
    setAttribute(IDM_RESTARTCHILD, MIA_DISABLED, 0);
    struct Case {
        const char *name;
        int key;
        Qt::KeyboardModifiers modifiers;
        USHORT command; // 0: no accelerator, the control gets the key
    };
    // Accelerator keys stand beside near misses that differ by one modifier, such as F8 and
    // Ctrl+F8, to show that modifiers must match exactly. The keypad's Enter carries a modifier of
    // its own and still has to count.
    const Case cases[] = {
        {"Ctrl+R", Qt::Key_R, ctrl, IDM_RESTARTCHILD},
        {"Ctrl+Shift+R", Qt::Key_R, ctrlShift, IDM_RESTARTCHILD},
        {"Ctrl+C", Qt::Key_C, ctrl, IDM_CLEAR},
        {"Ctrl+Shift+C (the control's copy)", Qt::Key_C, ctrlShift, 0},
        {"Ctrl+F", Qt::Key_F, ctrl, IDM_SEARCH},
        {"Ctrl+Shift+F (the filter)", Qt::Key_F, ctrlShift, IDM_FILTER},
        {"Ctrl+S", Qt::Key_S, ctrl, IDM_SEARCH},
        {"Ctrl+Shift+S (Save As)", Qt::Key_S, ctrlShift, IDM_SAVEAS},
        {"F3", Qt::Key_F3, none, IDM_EXIT},
        {"Alt+F4", Qt::Key_F4, Qt::AltModifier, IDM_EXIT},
        {"c alone", Qt::Key_C, none, 0},
        {"Ctrl+Alt+C", Qt::Key_C, ctrl | Qt::AltModifier, 0},
        {"Ctrl+I (Info has no accelerator)", Qt::Key_I, ctrl, 0},
        {"Shift+F3", Qt::Key_F3, Qt::ShiftModifier, 0},
        {"F4 without Alt", Qt::Key_F4, none, 0},
        {"F8", Qt::Key_F8, none, IDM_NEXTLOCATION},
        {"Shift+F8", Qt::Key_F8, Qt::ShiftModifier, IDM_PREVIOUSLOCATION},
        {"Return", Qt::Key_Return, none, IDM_OPENLOCATION},
        {"Enter of the keypad", Qt::Key_Enter, Qt::KeypadModifier, IDM_OPENLOCATION},
        {"Ctrl+F8", Qt::Key_F8, ctrl, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both records are emptied for each key, or a command or press from the case before would
        // be counted again.
        received().clear();
        counter.presses = 0;
        press(c.key, c.modifiers);
        if (c.command) {
            ASSERT_TRUE(pumpUntil([this] { return !commands().empty(); }, 2000));
            // Waiting ends at the first command. The exact count then catches a key that was
            // translated twice.
            ASSERT_EQ(commands().size(), 1u);
            EXPECT_EQ(commands()[0].mp1, c.command);
            // The fixture stores parameters as plain numbers, so the value is turned back into a
            // message parameter before its low half, the source, is taken.
            EXPECT_EQ(SHORT1FROMMP(MPFROMLONG(commands()[0].mp2)), CMDSRC_ACCELERATOR);
            EXPECT_EQ(counter.presses, 0) << "the control saw an accelerator key";
        } else {
            EXPECT_TRUE(commands().empty());
            // Exactly one: the shortcut override and the release also reach the control, but the
            // filter counts only presses.
            EXPECT_EQ(counter.presses, 1);
        }
    }
}

TEST_F(AcceleratorTest, ADisabledItemsAcceleratorActsOnlyOnceTheMenuIsDetached)
{
    // Restart Child starts disabled.
    press(Qt::Key_R, ctrl);
    EXPECT_TRUE(commands().empty());
    EXPECT_EQ(counter.presses, 1) << "the key goes on to the control";

    // With the menu moved away from the frame, there is no item left whose disabled state could
    // hold the accelerator back. WM_UPDATEFRAME makes the frame take note of the change.
    ASSERT_TRUE(WinSetParent(WinWindowFromID(frame, FID_MENU), HWND_OBJECT, TRUE));
    WinSendMsg(frame, WM_UPDATEFRAME, MPFROMLONG(FCF_STANDARD), MPVOID());
    press(Qt::Key_R, ctrl);
    ASSERT_TRUE(pumpUntil([this] { return !commands().empty(); }, 2000));
    EXPECT_EQ(commands()[0].mp1, IDM_RESTARTCHILD);
}

} // namespace
