// SPDX-License-Identifier: MIT
// Assistive tools read the control through QAccessible: its text, lines, caret, selection and
// read-only state, in characters as shown.
#include <QAccessible>
#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "colourPalette.h"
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

// The look of the text as drawn (its own colours, characters in caret notation, -highlight's rules
// over both) in runs of one look that end with the line, in the names a stock text widget uses.
TEST_F(MleTest, TextAttributesAreTheLookAsDrawnInRuns)
{
    ASSERT_EQ(view->addHighlightRule("warn=bright-yellow"), textview::RuleError::none);
    insert("ok \x1b[31mred\x1b[0m \x1b[1;42mbold\x1b[0m\a warn\nnext\n");
    // Shown: "ok red bold^G warn\nnext\n", 24 units.
    QAccessibleTextInterface *text = QAccessible::queryAccessibleInterface(view)->textInterface();
    ASSERT_EQ(text->characterCount(), 24);
    auto rgb = [](const QColor &c) {
        return QStringLiteral("rgb(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue());
    };
    const QString plain = rgb(view->palette().color(QPalette::Text));
    const QString red = rgb(textview::colourOf({textview::Colour::indexed, 1}));
    const QString green = rgb(textview::colourOf({textview::Colour::indexed, 2}));
    const QString yellow = rgb(textview::colourOf({textview::Colour::indexed, 11}));
    const QString link = rgb(view->palette().color(QPalette::Link));
    struct Row {
        int offset;
        int start;
        int end;
        QString background; // empty: none of its own
        QString colour;
        bool bold;
    };
    const Row rows[] = {
        {0, 0, 3, {}, plain, false},    {4, 3, 6, {}, red, false},      {6, 6, 7, {}, plain, false},
        {7, 7, 11, green, plain, true}, {12, 11, 13, {}, link, false},  {13, 13, 14, {}, plain, false},
        {17, 14, 18, {}, yellow, true}, {18, 18, 19, {}, plain, false}, {19, 19, 24, {}, plain, false},
        {-1, 19, 24, {}, plain, false}, {24, 19, 24, {}, plain, false}, {-2, 19, 24, {}, plain, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.offset);
        int start = 0;
        int end = 0;
        const QString attributes = text->attributes(row.offset, &start, &end);
        EXPECT_EQ(std::make_pair(start, end), std::make_pair(row.start, row.end));
        QStringList expected;
        if (!row.background.isEmpty())
            expected << "background-color:" + row.background;
        expected << "color:" + row.colour << QStringLiteral("font-style:normal")
                 << QStringLiteral("font-weight:") + (row.bold ? "bold" : "normal");
        for (const QString &attribute : expected)
            EXPECT_TRUE(attributes.contains(attribute + u';'))
                << attributes.toStdString() << " lacks " << attribute.toStdString();
        EXPECT_EQ(attributes.contains(QStringLiteral("background-color")), !row.background.isEmpty());
        EXPECT_TRUE(attributes.startsWith(row.background.isEmpty() ? "color:" : "background-color:")) << "by name";
    }
    int start = 0;
    int end = 0;
    EXPECT_TRUE(text->attributes(25, &start, &end).isEmpty());
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(-1, -1)) << "past the end";
}

namespace {

// What the control tells assistive tools, as a bridge would receive it.
struct Told {
    QAccessible::Event type;
    int offset; // where the text went in or out, or the caret
    QString text;
};

std::vector<Told> told;
const QObject *watched = nullptr;

void record(QAccessibleEvent *event)
{
    if (event->object() != watched)
        return;
    switch (event->type()) {
    case QAccessible::TextInserted: {
        const auto *inserted = static_cast<QAccessibleTextInsertEvent *>(event);
        told.push_back({event->type(), inserted->changePosition(), inserted->textInserted()});
        break;
    }
    case QAccessible::TextRemoved: {
        const auto *removed = static_cast<QAccessibleTextRemoveEvent *>(event);
        told.push_back({event->type(), removed->changePosition(), removed->textRemoved()});
        break;
    }
    case QAccessible::TextCaretMoved:
    case QAccessible::TextSelectionChanged:
        told.push_back({event->type(), static_cast<QAccessibleTextCursorEvent *>(event)->cursorPosition(), {}});
        break;
    default:
        break;
    }
}

class MleEventsTest : public MleTest {
protected:
    void SetUp() override
    {
        MleTest::SetUp();
        told.clear();
        watched = view;
        QAccessible::setActive(true);
        previous = QAccessible::installUpdateHandler(record);
    }
    void TearDown() override
    {
        QAccessible::installUpdateHandler(previous);
        QAccessible::setActive(false);
        watched = nullptr;
        MleTest::TearDown();
    }
    QAccessibleTextInterface *textOf(QObject *object)
    {
        return QAccessible::queryAccessibleInterface(object)->textInterface();
    }
    // The events of one change that moves the caret or the selection, once the view has caught
    // up with it: it tells that move last.
    std::vector<Told> toldAfter(const std::function<void()> &change)
    {
        told.clear();
        change();
        EXPECT_TRUE(pumpUntil(
            [] {
                return std::any_of(told.begin(), told.end(), [](const Told &t) {
                    return t.type == QAccessible::TextCaretMoved || t.type == QAccessible::TextSelectionChanged;
                });
            },
            5000));
        return std::exchange(told, {});
    }
    std::vector<Told> insertsOf(const std::vector<Told> &events)
    {
        std::vector<Told> found;
        for (const Told &t : events)
            if (t.type == QAccessible::TextInserted || t.type == QAccessible::TextRemoved)
                found.push_back(t);
        return found;
    }

    QAccessible::UpdateHandler previous = nullptr;
};

} // namespace

TEST_F(MleEventsTest, AFloodOfLinesIsToldOnceAFrameWhereItWentIn)
{
    // Lines with a two-byte letter, an emoji and a control character, so that units are not bytes.
    auto lines = [](int count, const char *stem) {
        std::string out;
        for (int i = 0; i < count; ++i)
            out += std::string(stem) + " \xC3\xA9\xF0\x9F\x98\x80\a " + std::to_string(i) + "\n";
        return out;
    };
    QAccessibleTextInterface *text = textOf(view);
    auto expectToldAsShown = [&](const Told &t) {
        EXPECT_EQ(text->text(t.offset, t.offset + static_cast<int>(t.text.size())), t.text);
        EXPECT_TRUE(t.text.contains(QStringLiteral("\u00E9\U0001F600^G"))) << "shown as painted";
    };

    // At the end, a line a message.
    std::vector<Told> events = insertsOf(toldAfter([&] {
        for (int i = 0; i < 200; ++i)
            insert(lines(1, "end").c_str());
    }));
    ASSERT_EQ(events.size(), 1u) << "one event for all the lines";
    EXPECT_EQ(events[0].offset, 0);
    EXPECT_EQ(events[0].text.count(QLatin1Char('\n')), 200);
    expectToldAsShown(events[0]);
    const int before = text->characterCount();
    events = insertsOf(toldAfter([&] { insert(lines(3, "more").c_str()); }));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].offset, before) << "behind the text told before";
    expectToldAsShown(events[0]);

    // In the middle: a caret on line 50 takes the text.
    const LONG middle = lineStart(50);
    send(MLM_SETSEL, middle, middle);
    events = insertsOf(toldAfter([&] { insert(lines(2, "middle").c_str()); }));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].text.left(6), QStringLiteral("middle"));
    EXPECT_EQ(events[0].offset, text->text(0, text->characterCount()).indexOf(QStringLiteral("middle")));
    expectToldAsShown(events[0]);

    // Inserts not yet told come before the removal; after a clear, text starts at 0 again.
    const QString all = text->text(0, text->characterCount());
    const auto end = static_cast<long>(view->model().length());
    send(MLM_SETSEL, end, end);
    events = insertsOf(toldAfter([&] {
        insert("last words\n");
        send(MLM_DELETE, 0, static_cast<long>(view->model().length()));
        insert(lines(2, "again").c_str());
    }));
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].type, QAccessible::TextInserted);
    EXPECT_EQ(events[0].offset, all.size());
    EXPECT_EQ(events[1].type, QAccessible::TextRemoved);
    EXPECT_EQ(events[1].offset, 0);
    EXPECT_EQ(events[1].text, all + QStringLiteral("last words\n"));
    EXPECT_EQ(events[2].type, QAccessible::TextInserted);
    EXPECT_EQ(events[2].offset, 0);
    expectToldAsShown(events[2]);
}

// A batch of megabytes reaches the tool as consecutive inserts of whole lines, each of some
// kilobytes, that together are the batch, each where it went in; also when text put in before
// the batch, and not yet told, makes the batch told first.
TEST_F(MleEventsTest, ALargeBatchIsToldInConsecutivePiecesOfWholeLines)
{
    std::string batch;
    for (int i = 0; i < 20000; ++i)
        batch += "line \xC3\xA9\a " + std::to_string(i) + "\n"; // units are not bytes
    toldAfter([&] { insert("first\n"); });
    QAccessibleTextInterface *text = textOf(view);
    const int before = text->characterCount();

    const std::vector<Told> events = insertsOf(toldAfter([&] {
        insert(batch.c_str());
        send(MLM_SETSEL, 0, 0);
        insert("up\n"); // the caret moves, to 3
    }));
    ASSERT_GT(events.size(), 2u) << "the batch in pieces, then the line above";
    int at = before;
    QString told;
    for (std::size_t i = 0; i + 1 < events.size(); ++i) {
        EXPECT_EQ(events[i].offset, at) << "piece " << i << " right behind the one before";
        EXPECT_TRUE(events[i].text.endsWith(QLatin1Char('\n'))) << "piece " << i << " ends with its line";
        EXPECT_LE(events[i].text.size(), 64 * 1024) << "piece " << i;
        at += static_cast<int>(events[i].text.size());
        told += events[i].text;
    }
    EXPECT_EQ(told, text->text(before + 3, text->characterCount())) << "the batch as shown, once";
    EXPECT_EQ(events.back().offset, 0);
    EXPECT_EQ(events.back().text, QStringLiteral("up\n"));
}

// As a stock text widget tells them: a caret that moves, a selection that appears, changes or
// goes away; both when one move does both.
TEST_F(MleEventsTest, CaretAndSelectionEventsAsAStockTextWidgetSendsThem)
{
    toldAfter([&] { insertNumberedLines(5); });
    struct Step {
        const char *what;
        long anchor;
        long cursor;
        bool caret;
        bool selection;
    };
    const Step steps[] = {
        {"the caret moves", 5, 5, true, false},
        {"a selection appears", 5, 9, true, true},
        {"it grows at the caret", 5, 12, true, true},
        {"its anchor moves alone", 2, 12, false, true},
        {"it collapses at the caret", 12, 12, false, true},
        {"the caret moves again", 3, 3, true, false},
        {"a selection from elsewhere", 0, 20, true, true},
        {"it collapses onto its anchor", 0, 0, true, true},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        const std::vector<Told> events = toldAfter([&] { send(MLM_SETSEL, step.anchor, step.cursor); });
        const auto has = [&](QAccessible::Event type) {
            return std::count_if(events.begin(), events.end(), [&](const Told &t) { return t.type == type; });
        };
        EXPECT_EQ(has(QAccessible::TextCaretMoved), step.caret ? 1 : 0);
        EXPECT_EQ(has(QAccessible::TextSelectionChanged), step.selection ? 1 : 0);
        for (const Told &t : events)
            EXPECT_EQ(t.offset, step.cursor) << "the caret, in units";
    }
}

// A caret or selection set by the tool is brought into sight, as the user's own moves are.
TEST_F(MleTest, ACaretSetByAnAssistiveToolScrollsIntoSight)
{
    insertNumberedLines(90);
    QAccessibleTextInterface *text = QAccessible::queryAccessibleInterface(view)->textInterface();
    ASSERT_GT(firstChar(), 0) << "the view followed the text";
    text->setCursorPosition(3);
    EXPECT_EQ(firstChar(), 0);
    text->setSelection(0, lineStart(60), lineStart(60) + 4);
    const LONG first = firstChar();
    EXPECT_LE(first, lineStart(60));
    EXPECT_GT(first + view->wholeVisibleLines() * 8, lineStart(60));
}

// The line at, before or after an offset is found from the lines around it, and is Qt's own
// answer over the whole text, at every offset; -2 stands for the caret's place, as in a stock
// text widget.
TEST_F(MleTest, BoundaryAnswersAreThoseOverTheWholeText)
{
    insert("first line\n\nthe w\xC3\xB6rds of \xF0\x9F\x98\x80 three\n  indented\nlast");
    QAccessibleTextInterface *text = QAccessible::queryAccessibleInterface(view)->textInterface();
    // Qt's answers over the whole text, from an interface without answers of its own.
    struct Whole : QAccessibleTextInterface {
        QAccessibleTextInterface *of;
        QString text(int s, int e) const override { return of->text(s, e); }
        int characterCount() const override { return of->characterCount(); }
        int cursorPosition() const override { return of->cursorPosition(); }
        void selection(int, int *s, int *e) const override { *s = *e = 0; }
        int selectionCount() const override { return 0; }
        void addSelection(int, int) override {}
        void removeSelection(int) override {}
        void setSelection(int, int, int) override {}
        void setCursorPosition(int) override {}
        QRect characterRect(int) const override { return {}; }
        int offsetAtPoint(const QPoint &) const override { return -1; }
        void scrollToSubstring(int, int) override {}
        QString attributes(int, int *s, int *e) const override
        {
            *s = *e = 0;
            return {};
        }
    } whole;
    whole.of = text;
    using Question = QString (QAccessibleTextInterface::*)(int, QAccessible::TextBoundaryType, int *, int *) const;
    const std::pair<const char *, Question> questions[] = {{"before", &QAccessibleTextInterface::textBeforeOffset},
                                                           {"at", &QAccessibleTextInterface::textAtOffset},
                                                           {"after", &QAccessibleTextInterface::textAfterOffset}};
    const std::pair<const char *, QAccessible::TextBoundaryType> boundaries[] = {
        {"line", QAccessible::LineBoundary}, {"paragraph", QAccessible::ParagraphBoundary}};
    for (const auto &[questionName, question] : questions) {
        for (const auto &[boundaryName, boundary] : boundaries) {
            for (int offset = 0; offset <= text->characterCount(); ++offset) {
                int start = 0, end = 0, wholeStart = 0, wholeEnd = 0;
                const QString answer = (text->*question)(offset, boundary, &start, &end);
                const QString expected = (whole.*question)(offset, boundary, &wholeStart, &wholeEnd);
                EXPECT_EQ(std::make_tuple(answer, start, end), std::make_tuple(expected, wholeStart, wholeEnd))
                    << questionName << " " << boundaryName << " " << offset;
            }
        }
    }
    int start = 0, end = 0, caretStart = 0, caretEnd = 0;
    text->setCursorPosition(14);
    EXPECT_EQ(text->textAtOffset(-2, QAccessible::LineBoundary, &caretStart, &caretEnd),
              text->textAtOffset(14, QAccessible::LineBoundary, &start, &end));
    EXPECT_EQ(std::make_pair(caretStart, caretEnd), std::make_pair(start, end));
}
