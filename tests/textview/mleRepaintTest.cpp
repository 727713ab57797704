// SPDX-License-Identifier: MIT
// A view keeps what it measured and laid out of the lines it painted; text changed in or behind
// those lines must show as it would in a view that never painted them.
#include <QImage>

#include "tests/textview/mleFixture.h"

namespace {

// Removes `removed` bytes at `at`, then puts `inserted` there: a line whose start and end stay
// where they were can still hold other text.
struct Edit {
    const char *name;
    const char *before; // painted first
    long at;
    long removed;
    const char *inserted;
};

const Edit edits[] = {
    {"appended to the unfinished last line", "first\nsecond", 12, 0, "+more"},
    {"appended behind the last line's end", "first\nsecond\n", 13, 0, "third\n"},
    {"put into a painted line", "first\nsecond\n", 8, 0, "XXXX"},
    {"put in before every painted line", "first\nsecond\n", 0, 0, "zero\n"},
    {"removed from the end of a painted line", "first\nsecond wide\n", 12, 5, ""},
    {"removed across a line end", "first\nsecond\nthird\n", 3, 6, ""},
    {"replaced by as many bytes in a painted line", "first\nsecond\nthird\n", 7, 3, "XYZ"},
    {"replaced by as many bytes at the end of the text", "first\nsecond", 9, 3, "XYZ"},
};

class MleRepaintTest : public MleTest {
protected:
    // Right of the caret at the start of the text, which blinks on its own clock in each view.
    QImage picture(HWND control)
    {
        auto *shown = qobject_cast<textview::MleView *>(windowing::findWindow(control)->widget.data());
        const QImage whole = shown->viewport()->grab().toImage();
        return whole.copy(4, 0, whole.width() - 4, whole.height());
    }
};

TEST_F(MleRepaintTest, ChangesToPaintedLinesShowAsInAFreshView)
{
    for (const Edit &edit : edits) {
        SCOPED_TRACE(edit.name);
        send(MLM_DELETE, 0, send(MLM_QUERYTEXTLENGTH));
        insert(edit.before);
        send(MLM_SETSEL, 0, 0);
        picture(hwnd); // lays out and measures every line shown
        send(MLM_SETSEL, edit.at, edit.at);
        send(MLM_DELETE, edit.at, edit.removed);
        insert(edit.inserted);
        send(MLM_SETSEL, 0, 0);
        const std::string changed = text();

        const HWND fresh = windowing::createMleWindow(nullptr, HWND_DESKTOP, HWND_DESKTOP, 8,
                                                      MLS_VSCROLL | MLS_HSCROLL | MLS_READONLY);
        auto *freshView = qobject_cast<textview::MleView *>(windowing::findWindow(fresh)->widget.data());
        freshView->show();
        freshView->resize(view->size());
        WinSendMsg(fresh, MLM_INSERT, MPFROMP(changed.c_str()), nullptr);
        WinSendMsg(fresh, MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(0));
        QApplication::processEvents();
        EXPECT_EQ(picture(hwnd), picture(fresh));
        WinDestroyWindow(fresh);
    }
}

} // namespace
