// SPDX-License-Identifier: MIT
// Assistive tools read the control through QAccessible: its text, lines, caret, selection and
// read-only state, in characters as shown.
#include <QAccessible>

#include "tests/textview/mleFixture.h"

TEST_F(MleTest, AssistiveToolsReadTheTextCaretAndSelection)
{
    insert("h\xC3\xA9llo\n\xF0\x9F\x98\x80 w\xE9rld"); // a two-byte letter, an emoji, a stray byte
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(view);
    ASSERT_NE(accessible, nullptr);
    QAccessibleTextInterface *text = accessible->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(accessible->state().readOnly);
    EXPECT_TRUE(accessible->state().multiLine);

    const QString shown = QStringLiteral("h\u00E9llo\n\U0001F600 w\u00E9rld");
    EXPECT_EQ(text->characterCount(), shown.size());
    EXPECT_EQ(text->text(0, static_cast<int>(shown.size())), shown);
    int start = 0;
    int end = 0;
    EXPECT_EQ(text->textAtOffset(8, QAccessible::LineBoundary, &start, &end), QStringLiteral("\U0001F600 w\u00E9rld"));
    EXPECT_EQ(text->cursorPosition(), shown.size()) << "behind the inserted text";

    // A selection set by the tool is the control's, in bytes; and back again.
    text->setSelection(0, 1, 8); // "éllo\n" and the emoji
    EXPECT_EQ(selection(), std::make_pair(1, 11));
    text->selection(0, &start, &end);
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(1, 8));

    // A character's place on the screen leads back to it.
    const QRect rect = text->characterRect(3);
    EXPECT_EQ(text->offsetAtPoint(rect.topLeft() + QPoint(1, rect.height() / 2)), 3);
}
