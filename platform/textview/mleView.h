// SPDX-License-Identifier: MIT
// The painted, read-only text view behind a WC_MLE window: the model, a selection (anchor and
// cursor), the first visible line and the horizontal offset, and the user's mouse and keys.
#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QElapsedTimer>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "highlightRules.h"
#include "hyperlinkSpans.h"
#include "lineFilter.h"
#include "lineGeometry.h"
#include "lineLayout.h"
#include "lineWalk.h"
#include "matchCount.h"
#include "mleAccessible.h"
#include "os2def.h"
#include "searchPattern.h"
#include "shownLines.h"
#include "styleLook.h"
#include "styleSpans.h"
#include "textModel.h"

class QPainter;

namespace textview {

class FilterBar;
class MarkedScrollBar;

class MleView : public QAbstractScrollArea {
    Q_OBJECT
public:
    using Offset = TextModel::Offset;
    using Line = TextModel::Line;

    MleView(QWidget *parent, ULONG style);

    void setPmHandle(HWND hwnd) { hwnd_ = hwnd; }
    HWND pmHandle() const { return hwnd_; }
    const TextModel &model() const { return model_; }
    const StyleSpans &styles() const { return styles_; }
    const HyperlinkSpans &hyperlinks() const { return hyperlinks_; }

    // Inserts at the selection's high end. A selection stays as it was; a plain insertion point
    // moves behind the new text. Escape sequences do not go in: colours become styles beside the
    // text, the rest is dropped. Returns the bytes that went in.
    Offset insertText(std::string_view bytes);
    Offset removeText(Offset start, Offset count);
    void setSelection(Offset anchor, Offset cursor);
    // Selects and brings the selection into sight as a search's match, clear of dialogs.
    void showSelection(Offset anchor, Offset cursor);
    // Scrolls the caret into sight, as the user's own moves do.
    void revealCursor();
    Offset anchor() const { return anchor_; }
    Offset cursor() const { return cursor_; }
    Offset firstChar() const { return model_.offsetOfLine(lineAt(firstLine_)); }
    void setFirstChar(Offset offset);
    void disableRefresh() { ++refreshOff_; }
    void enableRefresh();
    bool refreshEnabled() const { return refreshOff_ == 0; }
    // The match's offset or -1; with select the match becomes the selection and is brought into sight.
    Offset search(std::string_view pattern, Offset start, Offset stop, bool caseSensitive, bool select);
    int lineSpacing() const { return measures().lineSpacing; }
    int averageCharWidth() const { return measures().averageCharWidth; }
    int wholeVisibleLines() const;
    // The character cells of the font as drawn that fit the text area whole: columns and rows.
    QSize wholeVisibleCells();

    void selectAll();
    void copyToClipboard();

    // The live filter (mleFilter.cpp). The key opens the field, or takes the filter away again.
    void toggleFilter();
    // Shows only the lines the text picks (see LineFilter); an empty text shows every line.
    void setFilter(const QString &text, bool regularExpression);
    void removeFilter();
    bool filtering() const { return filter_.filters(); }
    Line shownLineCount() const;
    Line textLineCount() const;
    std::size_t filterBytes() const { return shown_.bytes(); }
    // The text of the range as copied: of the shown lines only while a filter is set.
    QString shownText(Offset start, Offset count) const;
    // -highlight's rules (mleHighlights.cpp), drawn on the painted lines.
    RuleError addHighlightRule(std::string_view rule);
    // The search's matches (mleMatches.cpp). While the search dialog is open every match on the
    // screen gets a background and a tick on the vertical scroll bar, and they are counted in
    // the background; an empty text takes the marks away. False for a regular expression that
    // is not valid, which marks nothing.
    bool markMatches(std::string_view text, bool regularExpression, bool caseSensitive);
    struct MatchNumbers {
        std::int64_t current; // the selection is the match with this number (from 1), or 0
        std::int64_t total;   // counted so far
        bool complete;
    };
    // Nothing while no matches are marked.
    std::optional<MatchNumbers> matchNumbers() const;
    struct Found {
        Offset start = -1;
        Offset length = 0;
    };
    // Forwards the first match on a shown line in [start, stop); backwards the last one that
    // starts before start and ends by stop.
    Found findMatch(const SearchPattern &pattern, Offset start, Offset stop, bool backward) const;
    // The pixel rows of a scroll bar's groove that many pixels high that stand for a match.
    std::vector<int> matchRows(int height) const;
    // Asks for a file and writes the shown text into it (mleSaveAs.cpp).
    void saveAs();
    bool writeShownText(const QString &path, QString &error) const;

    // The looks drawn over the bytes [lineStart, end) of a line (end at most one past its line feed),
    // in the order they are painted, each over those before: the line's own colours, characters in
    // caret notation, -highlight's rules. What the user does (selection, search marks, the pointed
    // link) is left out, and so is the widget's plain look beneath them all.
    std::vector<LookedRange> looksOf(Offset lineStart, Offset end) const;

    // The caret's rectangle before offset, and the caret place under a point, in the viewport's
    // coordinates.
    QRectF caretRect(Offset offset);
    Offset offsetAtPoint(QPoint viewportPos) { return offsetAt(viewportPos); }

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void changeEvent(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void timerEvent(QTimerEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    struct FontMeasures {
        int lineSpacing;
        int ascent;
        int averageCharWidth; // of the characters as drawn, rounded: a column of a monospaced font
    };

    // Rows are the lines shown: every line, or while a filter is set the lines it shows.
    Line rows() const;
    Line rowOf(Line line) const;
    Line lineAt(Line row) const;
    Line rowOfOffset(Offset offset) const { return rowOf(model_.lineFromOffset(offset)); }
    // The lines from first on changed: oldCount lines became newCount.
    void filterChanged(Line first, Line oldCount, Line newCount);
    void rebuildShownLines();
    // The first match in [start, stop) on a shown line, or -1.
    Offset findShown(std::string_view pattern, Offset start, Offset stop, bool caseSensitive) const;
    // Changes what is shown and keeps the cursor's line where it was on the screen (or following).
    void refilter(const QString &text, bool regularExpression);
    void placeFilterBar();
    void appendHighlights(QList<QTextLayout::FormatRange> &formats, const LaidOutLine &laid, Offset lineStart,
                          Offset lineEnd) const;
    // -highlight's matches over the bytes [from, to) of one line.
    void appendRuleMatches(std::vector<LookedRange> &looks, Offset from, Offset to) const;
    // Characters in caret or hex notation are drawn in the palette's link colour.
    QTextCharFormat controlFormat() const;
    void showFilterCount();
    void appendMatchMarks(QList<QTextLayout::FormatRange> &formats, const LaidOutLine &laid, Offset lineStart,
                          Offset lineEnd) const;
    // The text changed from the line on: its matches are counted again.
    void recountFrom(Line line);
    // Counts on for a few milliseconds, and tells the window how far it got.
    void countSome();
    std::int64_t matchesOnShownLine(Line line) const;

    void fontChanged();
    // steps points larger (or smaller) for this run; 0: back to the size the font was given.
    void zoom(int steps);
    bool zoomKey(const QKeyEvent *e);
    bool thirdClick(const QMouseEvent *e) const;
    void selectLine(Offset offset);
    const FontMeasures &measures() const;
    void remeasure();
    void reportSize(QSize old);
    void refresh();
    void sync();
    void syncScrollBars();
    Line newestLine() const;
    Line lastFirstLine() const;
    bool followsEnd() const;
    void noteScrollPlace();
    void scrollToLine(Line line);
    void scrollToX(int x);
    int contentWidth() const;
    void ensureCursorVisible();
    void revealX(int x);
    // Scrolls the match on the cursor's line out from under a dialog that covers it.
    void moveClearOfDialogs(Offset matchStart);
    void userMove(Offset to, bool extend);
    void publishSelection();
    // The layout of the line, or of the stretch of a very long line that holds offset and what
    // is shown from x on.
    const LaidOutLine &laidOut(Offset lineStart, Offset lineEnd, Offset offset, qreal x);
    // Paints one line with its top at top; returns its width when the whole line was laid out.
    qreal paintLine(QPainter &painter, Line line, int top);
    qreal xOf(Offset offset);
    Offset offsetAtX(Line line, qreal x);
    Offset offsetAt(QPoint viewportPos);
    Offset previousChar(Offset offset);
    Offset nextChar(Offset offset);
    std::pair<Offset, Offset> wordAround(Offset offset);
    void dragTo(QPoint viewportPos);
    // The character under the point, or -1 where no character is.
    Offset characterAt(QPoint viewportPos);
    // With Ctrl held, the link under the pointer is underlined and the pointer is a hand.
    void pointAtLink(QPoint viewportPos, bool control);

    TextModel model_;
    StyleSpans styles_;
    HyperlinkSpans hyperlinks_;
    LineGeometry geometry_;
    HWND hwnd_ = 0;
    Offset anchor_ = 0;
    Offset cursor_ = 0;
    struct InsertedBehind {
        Offset anchor = -1; // the selection that text was inserted behind
        Offset cursor = -1;
        Offset end = -1; // and where that text ends
    } behind_;
    HighlightRules highlights_;
    SearchPattern marked_; // whose matches are marked and counted
    MatchCount matchCount_;
    MarkedScrollBar *vScrollBar_;
    QBasicTimer countTimer_;
    QElapsedTimer lastCountNews_;
    LineFilter filter_;
    ShownLines shown_; // kept while filter_ filters
    FilterBar *filterBar_ = nullptr;
    Line firstLine_ = 0; // the first row shown
    // The user scrolled the newest line out of sight (wheel, scroll bar, keys): inserts leave the
    // view where it is until the user comes back to the end.
    bool scrolledAway_ = false;
    int hOffset_ = 0;
    int contentWidthShown_ = 0; // the width the horizontal scroll bar was last set for
    int refreshOff_ = 0;
    // Measured when first needed after a change of font or size (see fontChanged).
    mutable std::optional<FontMeasures> measures_;
    mutable int visibleLines_ = 0; // 0: not measured
    qreal goalX_ = -1;             // kept across up/down moves
    AccessibleNews accessibleNews_{this};
    bool revealCursorX_ = false; // an insert that followed brings the caret into sight sideways
    bool syncing_ = false;
    bool syncPending_ = false;
    bool painted_ = false;
    bool sizeReportPending_ = false; // a size taken before the first paint, told once the loop runs
    bool dragging_ = false;
    std::pair<Offset, Offset> pointedLink_{-1, -1}; // the link under the pointer with Ctrl held
    int wheelRemainder_ = 0;
    QFont givenFont_;                                       // the font set from outside, the one Ctrl+0 goes back to
    bool zooming_ = false;                                  // the font being set is a zoom of the given one
    std::optional<std::pair<quint64, QPoint>> doubleClick_; // its time and place, until the next press
    QPoint dragPos_;
    QBasicTimer autoScroll_;
    QBasicTimer syncTimer_;
    QElapsedTimer lastSync_;
};

} // namespace textview
