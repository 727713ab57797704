// SPDX-License-Identifier: MIT
#include "mleView.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFontDatabase>
#include <QFontInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "markedScrollBar.h"
#include "mleAccessible.h"
#include "paintLog.h"
#include "pmwin.h"
#include "window.h"

namespace textview {

namespace {

constexpr int autoScrollMs = 50;
constexpr qint64 frameMs = 16;
// Zooming keeps the text between a size still readable and one that leaves some lines in sight.
constexpr qreal smallestPoints = 5;
constexpr qreal largestPoints = 72;

// The primary selection hands out the selected text only when another program asks for it,
// so that selecting a huge text costs nothing until it is pasted.
class SelectionData : public QMimeData {
public:
    SelectionData(const MleView *view, TextModel::Offset start, TextModel::Offset count)
        : view_(view), start_(start), count_(count)
    {
    }
    bool hasFormat(const QString &mimeType) const override { return mimeType == QLatin1String("text/plain"); }
    QStringList formats() const override { return {QStringLiteral("text/plain")}; }

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType) const override
    {
        if (!view_ || !hasFormat(mimeType))
            return {};
        return view_->shownText(start_, count_);
    }

private:
    QPointer<const MleView> view_;
    TextModel::Offset start_;
    TextModel::Offset count_;
};

bool isWordByte(unsigned char c)
{
    return c >= 0x80 || c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

USHORT toShort(int v) { return static_cast<USHORT>(std::clamp(v, 0, 32767)); }

} // namespace

MleView::MleView(QWidget *parent, ULONG style)
    : QAbstractScrollArea(parent), geometry_(model_, styles_, QFontDatabase::systemFont(QFontDatabase::FixedFont)),
      vScrollBar_(new MarkedScrollBar(this))
{
    setVerticalScrollBar(vScrollBar_);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setFrameShape(style & MLS_BORDER ? QFrame::StyledPanel : QFrame::NoFrame);
    setVerticalScrollBarPolicy(style & MLS_VSCROLL ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(style & MLS_HSCROLL ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setMouseTracking(true);
    viewport()->setBackgroundRole(QPalette::Base);
    fontChanged();
    installAccessibleFactory();

    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (!syncing_) {
            firstLine_ = value;
            noteScrollPlace();
            viewport()->update();
        }
    });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (!syncing_) {
            hOffset_ = value;
            viewport()->update();
        }
    });
}

// ---- Text and state -------------------------------------------------------------------------

MleView::Offset MleView::insertText(std::string_view raw)
{
    // Text without ESC, nearly all text, goes in as it is.
    std::string_view bytes = raw;
    std::string visible;
    std::vector<StyledRange> styles;
    std::vector<LinkedRange> links;
    if (std::memchr(raw.data(), escape, raw.size()) != nullptr) {
        stripEscapes(raw, visible, styles, &links);
        bytes = visible;
    }
    if (bytes.empty())
        return 0;
    const bool selecting = anchor_ != cursor_;
    // Text goes in behind a selection, and a run of inserts behind one selection keeps its order.
    Offset at = std::max(anchor_, cursor_);
    if (selecting && behind_.anchor == anchor_ && behind_.cursor == cursor_)
        at = std::clamp(behind_.end, at, model_.length());
    const auto count = static_cast<Offset>(bytes.size());
    // A caret at the very end of the text of a shown window follows its own inserts, whatever
    // the height and however it changed since: that is how a view keeps up with output. Text
    // put in anywhere else, while the user has scrolled away from the end, or while the window
    // is still hidden (the command line fills it before it is shown), leaves the view where it
    // is, so that text put in above the reader's place never drags the view away from the top.
    const bool follow = !selecting && !scrolledAway_ && isVisible() && at == model_.length();
    const Offset first = at < model_.length() ? firstChar() : -1;
    const Line touched = filtering() ? model_.lineFromOffset(at) : 0;

    const Line insertedLine = model_.lineFromOffset(at);
    model_.insert(at, bytes);
    if (filtering())
        filterChanged(touched, 1, model_.lineFromOffset(at + count) - touched + 1);
    recountFrom(insertedLine);
    styles_.inserted(at, count, styles);
    hyperlinks_.inserted(at, count, links);
    geometry_.inserted(at, count);
    if (at < pointedLink_.second)
        pointedLink_ = {-1, -1};
    // The user's selection stays as it was, with the new text behind it: a copy still gives
    // what was selected.
    if (selecting) {
        behind_ = {anchor_, cursor_, at + count};
    } else {
        anchor_ = cursor_ = at + count;
        goalX_ = -1;
    }
    // Text put above the first visible line must not move what is shown.
    if (at < first)
        firstLine_ = rowOfOffset(first + count);
    if (follow) {
        firstLine_ = lastFirstLine();
        revealCursorX_ = true; // measured once a frame, not once an insert
    }
    accessibleNews_.inserted(at, count);
    refresh();
    return count;
}

MleView::Offset MleView::removeText(Offset start, Offset count)
{
    const Offset first = firstChar();
    const QString removedText = accessibleNews_.aboutToRemove(start, count);
    const Line touched = filtering() ? model_.lineFromOffset(start) : 0;
    const Line touchedLast = filtering() ? model_.lineFromOffset(start + std::max<Offset>(count, 0)) : 0;
    const Offset removed = model_.remove(start, count);
    if (removed == 0)
        return 0;
    if (filtering())
        filterChanged(touched, touchedLast - touched + 1, 1);
    recountFrom(model_.lineFromOffset(std::clamp<Offset>(start, 0, model_.length())));
    behind_ = {};
    pointedLink_ = {-1, -1};
    start = std::clamp<Offset>(start, 0, model_.length());
    styles_.removed(start, removed);
    hyperlinks_.removed(start, removed);
    auto shift = [&](Offset p) { return TextModel::afterRemoval(p, start, removed); };
    anchor_ = shift(anchor_);
    cursor_ = shift(cursor_);
    firstLine_ = rowOfOffset(shift(first));
    if (scrolledAway_)
        noteScrollPlace();
    geometry_.removed(start, removed);
    if (model_.length() == 0)
        hOffset_ = 0;
    goalX_ = -1;
    accessibleNews_.removed(start, removedText);
    refresh();
    return removed;
}

void MleView::setSelection(Offset anchor, Offset cursor)
{
    anchor_ = std::clamp<Offset>(anchor, 0, model_.length());
    cursor_ = std::clamp<Offset>(cursor, 0, model_.length());
    goalX_ = -1;
    refresh();
}

void MleView::revealCursor()
{
    ensureCursorVisible();
    refresh();
}

void MleView::setFirstChar(Offset offset)
{
    firstLine_ = rowOfOffset(std::clamp<Offset>(offset, 0, model_.length()));
    refresh();
}

void MleView::enableRefresh()
{
    if (refreshOff_ > 0 && --refreshOff_ == 0)
        refresh();
}

MleView::Offset MleView::search(std::string_view pattern, Offset start, Offset stop, bool caseSensitive, bool select)
{
    const Offset found = findShown(pattern, start, stop, caseSensitive);
    if (found >= 0 && select)
        showSelection(found, found + static_cast<Offset>(pattern.size()));
    return found;
}

void MleView::showSelection(Offset anchor, Offset cursor)
{
    anchor_ = std::clamp<Offset>(anchor, 0, model_.length());
    cursor_ = std::clamp<Offset>(cursor, 0, model_.length());
    goalX_ = -1;
    ensureCursorVisible();
    moveClearOfDialogs(std::min(anchor_, cursor_));
    refresh();
    publishSelection();
}

void MleView::moveClearOfDialogs(Offset matchStart)
{
    if (model_.lineFromOffset(matchStart) != model_.lineFromOffset(cursor_))
        return; // a match over several lines cannot be placed in one band
    const Line line = rowOfOffset(cursor_);
    const QPoint origin = viewport()->mapToGlobal(QPoint(0, 0));
    const int left = static_cast<int>(xOf(matchStart)) - hOffset_;
    const int right = static_cast<int>(xOf(cursor_)) - hOffset_;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top == window() || !top->isVisible() || top->windowType() != Qt::Dialog)
            continue;
        const QRect covered = top->frameGeometry().translated(-origin);
        const int row = static_cast<int>(line - firstLine_);
        const int spacing = measures().lineSpacing;
        const QRect match(QPoint(left, row * spacing), QPoint(right, (row + 1) * spacing - 1));
        if (!covered.intersects(match))
            continue;
        // The larger free band of whole rows, above the dialog or below it, takes the match.
        const int rowsAbove = std::max(0, covered.top() / spacing);
        const int firstRowBelow = (covered.bottom() + spacing) / spacing;
        const int rowsBelow = std::max(0, viewport()->height() / spacing - firstRowBelow);
        const bool belowFits = rowsBelow > 0 && line >= firstRowBelow;
        if (rowsAbove > 0 && (rowsAbove >= rowsBelow || !belowFits))
            firstLine_ = std::max<Line>(0, line - (rowsAbove - 1));
        else if (belowFits)
            firstLine_ = line - firstRowBelow;
    }
}

int MleView::wholeVisibleLines() const
{
    if (visibleLines_ == 0)
        visibleLines_ = std::max(1, viewport()->height() / measures().lineSpacing);
    return visibleLines_;
}

QSize MleView::wholeVisibleCells()
{
    // A line is laid out from the advances of its characters alone (no kerning), so this many
    // of them fill the area; the tolerance keeps an exact fit from rounding down.
    const qreal advance = geometry_.widths().advance(U'M');
    const int columns = advance > 0 ? static_cast<int>(viewport()->width() / advance + 1e-6) : 0;
    return {columns, viewport()->height() / measures().lineSpacing};
}

void MleView::selectAll()
{
    anchor_ = 0;
    cursor_ = model_.length();
    refresh();
    publishSelection();
}

void MleView::copyToClipboard()
{
    if (anchor_ != cursor_)
        QGuiApplication::clipboard()->setText(shownText(std::min(anchor_, cursor_), std::abs(cursor_ - anchor_)));
}

QRectF MleView::caretRect(Offset offset)
{
    offset = std::clamp<Offset>(offset, 0, model_.length());
    const auto row = static_cast<qreal>(rowOfOffset(offset) - firstLine_);
    const int spacing = measures().lineSpacing;
    return {xOf(offset) - hOffset_, static_cast<qreal>(row * spacing), 1, static_cast<qreal>(spacing)};
}

void MleView::publishSelection()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (anchor_ != cursor_ && clipboard->supportsSelection())
        clipboard->setMimeData(new SelectionData(this, std::min(anchor_, cursor_), std::abs(cursor_ - anchor_)),
                               QClipboard::Selection);
}

// ---- Layout and scrolling -------------------------------------------------------------------

void MleView::zoom(int steps)
{
    QFont zoomed = givenFont_;
    if (steps != 0) {
        windowing::awaitFontConfiguration();
        const qreal now = std::round(QFontInfo(font()).pointSizeF());
        zoomed.setPointSizeF(std::clamp(now + steps, smallestPoints, largestPoints));
    }
    if (zoomed == font())
        return;
    zooming_ = true;
    setFont(zoomed);
    zooming_ = false;
    // As after a font set from outside, so that the owner counts what fits anew.
    if (hwnd_)
        WinSendMsg(hwnd_, WM_PRESPARAMCHANGED, MPFROMLONG(PP_FONTNAMESIZE), MPVOID());
}

void MleView::fontChanged()
{
    if (!zooming_)
        givenFont_ = font();
    geometry_.setFont(font());
    measures_.reset();
    remeasure();
    goalX_ = -1;
    refresh();
}

// Until its first paint the view resolves its font only when something measures it: it is
// created with the system's fixed font and given the program's own just after its window is
// shown, and resolving a font is the largest part of the view's creation, which would delay the
// window. Once painted it measures at once, so that a resize knows how many lines were in sight.
// A view that followed the end keeps following at the new height: its newest line stays on the
// last row, and text that now fits is shown from its first line. A view not painted yet has had
// nothing in sight.
void MleView::remeasure()
{
    const bool following = painted_ && followsEnd();
    visibleLines_ = 0;
    if (!painted_)
        return;
    wholeVisibleLines();
    if (following)
        firstLine_ = lastFirstLine();
    else if (scrolledAway_)
        noteScrollPlace();
}

const MleView::FontMeasures &MleView::measures() const
{
    if (!measures_) {
        windowing::awaitFontConfiguration();
        const GlyphWidths &widths = geometry_.widths();
        const QFontMetrics metrics(widths.font());
        measures_ = FontMeasures{std::max(1, metrics.lineSpacing()), metrics.ascent(),
                                 std::max(1, qRound(widths.averageAdvance()))};
    }
    return *measures_;
}

void MleView::refresh()
{
    if (refreshOff_ > 0 || syncPending_)
        return;
    // Scroll bars and the repaint follow once per turn of the event loop, not once per insert,
    // and at most once a frame: under a flood of inserts, painting the window (its scroll bars
    // above all) would otherwise cost more than the inserts themselves. A refresh after a quiet
    // spell goes out at once, so that a single new line shows without delay.
    syncPending_ = true;
    const qint64 sinceSync = lastSync_.isValid() ? lastSync_.elapsed() : frameMs;
    if (sinceSync >= frameMs)
        QMetaObject::invokeMethod(
            this, [this] { sync(); }, Qt::QueuedConnection);
    else
        syncTimer_.start(static_cast<int>(frameMs - sinceSync), this);
}

void MleView::sync()
{
    syncPending_ = false;
    if (refreshOff_ > 0)
        return; // the enable that ends it asks again
    lastSync_.start();
    if (revealCursorX_) {
        revealCursorX_ = false;
        revealX(static_cast<int>(xOf(cursor_)));
    }
    accessibleNews_.tell();
    showFilterCount();
    syncScrollBars();
    viewport()->update();
}

// The last line that holds text: behind a final line feed the insertion point waits on an empty
// line, which would waste the last row.
MleView::Line MleView::newestLine() const
{
    if (filtering()) // the filter never shows the empty line behind a final line feed
        return std::max<Line>(0, rows() - 1);
    const Line last = model_.lineCount() - 1;
    return last > 0 && model_.offsetOfLine(last) == model_.length() ? last - 1 : last;
}

// The end of the text: its newest line on the last row, or its first line on the first while it
// fits, as a terminal shows it. Following keeps the view here; it is as far as scrolling goes.
MleView::Line MleView::lastFirstLine() const { return std::max<Line>(0, newestLine() - wholeVisibleLines() + 1); }

bool MleView::followsEnd() const
{
    return anchor_ == cursor_ && cursor_ == model_.length() && !scrolledAway_ && firstLine_ >= lastFirstLine();
}

// Where the user's scrolling left the view: away from the end, it holds; back at it, it follows.
void MleView::noteScrollPlace() { scrolledAway_ = firstLine_ < lastFirstLine(); }

int MleView::contentWidth() const { return geometry_.contentWidth(measures().averageCharWidth); }

void MleView::syncScrollBars()
{
    syncing_ = true;
    QScrollBar *v = verticalScrollBar();
    v->setRange(0, static_cast<int>(std::max(lastFirstLine(), firstLine_)));
    v->setPageStep(wholeVisibleLines());
    v->setSingleStep(1);
    v->setValue(static_cast<int>(firstLine_));
    QScrollBar *h = horizontalScrollBar();
    geometry_.measureWidest(viewport()->width(), palette());
    contentWidthShown_ = contentWidth();
    h->setRange(0, std::max(contentWidthShown_ - viewport()->width(), hOffset_));
    h->setPageStep(std::max(1, viewport()->width()));
    h->setSingleStep(measures().averageCharWidth);
    h->setValue(hOffset_);
    syncing_ = false;
}

void MleView::scrollToLine(Line line)
{
    const Line target = std::clamp<Line>(line, 0, std::max(lastFirstLine(), std::min(line, firstLine_)));
    if (target != firstLine_) {
        firstLine_ = target;
        refresh();
    }
    noteScrollPlace();
}

void MleView::scrollToX(int x)
{
    const int target = std::clamp(x, 0, std::max(contentWidth() - viewport()->width(), std::min(x, hOffset_)));
    if (target != hOffset_) {
        hOffset_ = target;
        refresh();
    }
}

void MleView::ensureCursorVisible()
{
    const Line line = std::min(rowOfOffset(cursor_), std::max<Line>(0, rows() - 1));
    const int whole = wholeVisibleLines();
    if (line < firstLine_)
        firstLine_ = line;
    else if (line >= firstLine_ + whole)
        firstLine_ = line - whole + 1;
    revealX(static_cast<int>(xOf(cursor_)));
}

void MleView::revealX(int x)
{
    const int width = viewport()->width();
    const int margin = measures().averageCharWidth * 4;
    if (x < hOffset_)
        hOffset_ = std::max(0, x - margin);
    else if (x + 2 > hOffset_ + width)
        hOffset_ = x + 2 - width + margin;
}

const LaidOutLine &MleView::laidOut(Offset lineStart, Offset lineEnd, Offset offset, qreal x)
{
    return geometry_.laidOut(lineStart, lineEnd, offset, x, viewport()->width(), palette());
}

qreal MleView::xOf(Offset offset) { return geometry_.xOf(offset, viewport()->width(), palette()); }

MleView::Offset MleView::offsetAtX(Line line, qreal x)
{
    const Offset lineEnd = model_.lineEnd(line);
    return laidOut(model_.offsetOfLine(line), lineEnd, lineEnd, x).offsetAtX(x);
}

MleView::Offset MleView::offsetAt(QPoint pos)
{
    const int spacing = measures().lineSpacing;
    if (rows() == 0)
        return model_.length();
    const Line row = std::clamp<Line>(firstLine_ + (pos.y() < 0 ? -1 - (-pos.y() - 1) / spacing : pos.y() / spacing), 0,
                                      rows() - 1);
    return offsetAtX(lineAt(row), std::max(0, pos.x() + hOffset_));
}

MleView::Offset MleView::previousChar(Offset offset)
{
    const Line line = model_.lineFromOffset(offset);
    const Offset lineStart = model_.offsetOfLine(line);
    if (offset <= lineStart) // over the line feed, to the shown line before
        return filtering() ? (rowOf(line) > 0 ? model_.lineEnd(lineAt(rowOf(line) - 1)) : offset)
                           : std::max<Offset>(0, offset - 1);
    return laidOut(lineStart, model_.lineEnd(line), offset, LineGeometry::unbounded).previousOffset(offset);
}

MleView::Offset MleView::nextChar(Offset offset)
{
    const Line line = model_.lineFromOffset(offset);
    const Offset lineEnd = model_.lineEnd(line);
    if (offset >= lineEnd) // over the line feed, to the shown line after
        return filtering() ? (rowOf(line) + 1 < rows() ? model_.offsetOfLine(lineAt(rowOf(line) + 1)) : offset)
                           : std::min(model_.length(), offset + 1);
    return laidOut(model_.offsetOfLine(line), lineEnd, offset, LineGeometry::unbounded).nextOffset(offset);
}

std::pair<MleView::Offset, MleView::Offset> MleView::wordAround(Offset offset)
{
    const Line line = model_.lineFromOffset(offset);
    const Offset lineStart = model_.offsetOfLine(line);
    const Offset lineEnd = model_.lineEnd(line);
    Offset start = offset;
    Offset end = offset;
    while (start > lineStart && isWordByte(model_.byteAt(start - 1)))
        --start;
    while (end < lineEnd && isWordByte(model_.byteAt(end)))
        ++end;
    if (start == end && end < lineEnd)
        end = nextChar(end); // not on a word: take the one character
    return {start, end};
}

// ---- Events ---------------------------------------------------------------------------------

bool MleView::event(QEvent *e)
{
    if (e->type() != QEvent::Resize)
        return QAbstractScrollArea::event(e);
    const auto *resize = static_cast<QResizeEvent *>(e);
    const bool handled = QAbstractScrollArea::event(e);
    if (!hwnd_)
        return handled;
    if (painted_) {
        reportSize(resize->oldSize());
    } else if (!sizeReportPending_) {
        // A view gets its size while its window is being shown, and its owner measures the font
        // on every size it is told of: told once the loop runs, the owner measures after the
        // window has appeared instead of delaying it.
        sizeReportPending_ = true;
        const QSize old = resize->oldSize();
        QMetaObject::invokeMethod(
            this,
            [this, old] {
                sizeReportPending_ = false;
                reportSize(old);
            },
            Qt::QueuedConnection);
    }
    return handled;
}

void MleView::reportSize(QSize old)
{
    WinSendMsg(hwnd_, WM_SIZE, MPFROM2SHORT(toShort(old.width()), toShort(old.height())),
               MPFROM2SHORT(toShort(width()), toShort(height())));
}

void MleView::resizeEvent(QResizeEvent *)
{
    placeFilterBar();
    remeasure();
    refresh();
}

void MleView::changeEvent(QEvent *e)
{
    QAbstractScrollArea::changeEvent(e);
    if (e->type() == QEvent::FontChange)
        fontChanged();
    else if (e->type() == QEvent::PaletteChange) {
        geometry_.forgetLayouts(); // their styles' colours come from the palette
        viewport()->update();
    }
}

void MleView::paintEvent(QPaintEvent *e)
{
    painted_ = true;
    QPainter painter(viewport());
    const QRect area = e->rect();
    painter.fillRect(area, palette().base());

    const FontMeasures &font = measures();
    const Line firstPainted = firstLine_ + area.top() / font.lineSpacing;
    const Line lastPainted = std::min(rows() - 1, firstLine_ + area.bottom() / font.lineSpacing);
    qreal widest = 0;
    for (Line row = firstPainted; row <= lastPainted; ++row)
        widest = std::max(widest,
                          paintLine(painter, lineAt(row), static_cast<int>(row - firstLine_) * font.lineSpacing));
    if (geometry_.notePainted(widest, font.averageCharWidth) && geometry_.paintedWidth() > contentWidthShown_)
        refresh(); // a line wider than the longest one in bytes: let the scroll bar reach it
    if (std::FILE *log = paintLog()) {
        // The text ends with a line feed more often than not: its empty last line says nothing.
        Line last = lineAt(std::min(rows() - 1, firstLine_ + wholeVisibleLines() - 1));
        if (last > lineAt(firstLine_) && model_.lineEnd(last) == model_.offsetOfLine(last))
            last = lineAt(rowOf(last) - 1);
        const Offset start = model_.offsetOfLine(last);
        logPaint(log, model_.text(start, std::min<Offset>(model_.lineEnd(last) - start, 200)));
    }
}

qreal MleView::paintLine(QPainter &painter, Line line, int top)
{
    const QPalette &pal = palette();
    const qreal left = hOffset_;
    const Offset lineStart = model_.offsetOfLine(line);
    const Offset lineEnd = model_.lineEnd(line);
    const LaidOutLine &laid = laidOut(lineStart, lineEnd, lineEnd, left);

    // Over the line's own colours, characters in caret notation in their own colour, then the
    // selection over everything.
    QList<QTextLayout::FormatRange> formats;
    const QTextCharFormat control = controlFormat();
    for (const auto &[start, length] : laid.controlRanges())
        formats.append({start, length, control});
    appendHighlights(formats, laid, lineStart, lineEnd);
    if (pointedLink_.first >= 0) {
        const auto [linkStart, linkEnd] = laid.positionsOf(pointedLink_.first, pointedLink_.second);
        QTextCharFormat link;
        link.setFontUnderline(true);
        if (linkStart < linkEnd)
            formats.append({linkStart, linkEnd - linkStart, link});
    }
    const Offset selLow = std::min(anchor_, cursor_);
    const Offset selHigh = std::max(anchor_, cursor_);
    const auto [selStart, selEnd] = laid.positionsOf(selLow, selHigh);
    if (selStart < selEnd) {
        QTextCharFormat selected;
        selected.setBackground(pal.brush(QPalette::Highlight));
        selected.setForeground(pal.color(QPalette::HighlightedText));
        formats.append({selStart, selEnd - selStart, selected});
    }
    // Every line keeps the font's baseline, even where a fallback font is taller. Whole pixels:
    // a background (a colour, the selection) lifted by a fraction would be filled one row into
    // the line above, over its descenders.
    const QTextLine shaped = laid.layout().lineAt(0);
    const FontMeasures &font = measures();
    const qreal lift = std::round(shaped.ascent() - font.ascent);
    laid.layout().draw(&painter, QPointF(laid.originX() - left, top - lift), formats);

    const bool reachesEnd = laid.end() == lineEnd;
    if (reachesEnd && lineEnd < model_.length() && lineEnd >= selLow && lineEnd < selHigh)
        painter.fillRect(QRectF(laid.endX() - left, top, font.averageCharWidth, font.lineSpacing),
                         pal.brush(QPalette::Highlight));
    if (cursor_ >= laid.start() && cursor_ <= laid.end() && (cursor_ < laid.end() || reachesEnd))
        painter.fillRect(QRectF(laid.xOf(cursor_) - left, top, hasFocus() ? 2 : 1, font.lineSpacing),
                         pal.color(QPalette::Text));
    // A very long line is measured by the quick walk that placed its checkpoints.
    return reachesEnd ? laid.endX() : geometry_.walkedWidth(lineStart, lineEnd);
}

void MleView::userMove(Offset to, bool extend)
{
    cursor_ = std::clamp<Offset>(to, 0, model_.length());
    if (!extend)
        anchor_ = cursor_;
    goalX_ = -1;
    ensureCursorVisible();
    noteScrollPlace();
    refresh();
    if (extend)
        publishSelection();
}

void MleView::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Control) {
        pointAtLink(viewport()->mapFromGlobal(QCursor::pos()), true);
        e->ignore();
        return;
    }
    if (e->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    const bool control = e->modifiers() & Qt::ControlModifier;
    // Ctrl+Shift+C is a terminal user's copy.
    const bool terminalCopy = e->key() == Qt::Key_C &&
                              (e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier |
                                                 Qt::MetaModifier)) == (Qt::ControlModifier | Qt::ShiftModifier);
    if ((control && e->key() == Qt::Key_Insert) || e->matches(QKeySequence::Copy) || terminalCopy) {
        copyToClipboard();
        return;
    }
    if (control && zoomKey(e))
        return;
    const bool extend = e->modifiers() & Qt::ShiftModifier;
    const Line line = model_.lineFromOffset(cursor_);
    const Line row = rowOf(line);
    const int page = wholeVisibleLines();
    auto vertical = [&](Line target) {
        if (goalX_ < 0)
            goalX_ = xOf(cursor_);
        const qreal goal = goalX_;
        if (rows() > 0)
            userMove(offsetAtX(lineAt(std::clamp<Line>(target, 0, rows() - 1)), goal), extend);
        goalX_ = goal;
    };
    switch (e->key()) {
    case Qt::Key_Left:
        userMove(previousChar(cursor_), extend);
        break;
    case Qt::Key_Right:
        userMove(nextChar(cursor_), extend);
        break;
    case Qt::Key_Up:
        vertical(row - 1);
        break;
    case Qt::Key_Down:
        vertical(row + 1);
        break;
    case Qt::Key_PageUp:
        scrollToLine(firstLine_ - page);
        vertical(row - page);
        break;
    case Qt::Key_PageDown:
        scrollToLine(firstLine_ + page);
        vertical(row + page);
        break;
    case Qt::Key_Home:
        userMove(control ? model_.offsetOfLine(lineAt(0)) : model_.offsetOfLine(line), extend);
        break;
    case Qt::Key_End:
        userMove(control ? model_.length() : model_.lineEnd(line), extend);
        break;
    default:
        e->ignore(); // read-only: typing changes nothing
        return;
    }
    e->accept();
}

void MleView::keyReleaseEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Control)
        pointAtLink({}, false);
    QAbstractScrollArea::keyReleaseEvent(e);
}

// Ctrl with plus (or equals, plus's key without Shift), minus, or 0.
bool MleView::zoomKey(const QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        zoom(1);
        return true;
    case Qt::Key_Minus:
        zoom(-1);
        return true;
    case Qt::Key_0:
        zoom(0);
        return true;
    default:
        return false;
    }
}

// Qt reports the second press of a double click as the double click itself: a press soon after
// it, where it was, is the third.
bool MleView::thirdClick(const QMouseEvent *e) const
{
    return doubleClick_ &&
           e->timestamp() - doubleClick_->first < static_cast<quint64>(QApplication::doubleClickInterval()) &&
           (e->position().toPoint() - doubleClick_->second).manhattanLength() <= QApplication::startDragDistance();
}

// The line with its line feed, as a line is copied.
void MleView::selectLine(Offset offset)
{
    const Line line = model_.lineFromOffset(offset);
    anchor_ = model_.offsetOfLine(line);
    cursor_ = line + 1 < model_.lineCount() ? model_.offsetOfLine(line + 1) : model_.lineEnd(line);
    goalX_ = -1;
    refresh();
    publishSelection();
}

void MleView::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    if (e->modifiers() & Qt::ControlModifier) {
        pointAtLink(e->position().toPoint(), true);
        if (pointedLink_.first >= 0) {
            WinSendMsg(hwnd_, MLM_OPENLINK, MPFROMLONG(static_cast<LONG>(pointedLink_.first)), MPVOID());
            return;
        }
    }
    const bool third = thirdClick(e);
    doubleClick_.reset();
    if (third) {
        selectLine(offsetAt(e->position().toPoint()));
        return;
    }
    const Offset at = offsetAt(e->position().toPoint());
    const bool extend = e->modifiers() & Qt::ShiftModifier;
    cursor_ = at;
    if (!extend)
        anchor_ = at;
    goalX_ = -1;
    dragging_ = true;
    refresh();
}

void MleView::dragTo(QPoint pos)
{
    dragPos_ = pos;
    const QRect inside = viewport()->rect();
    if (inside.contains(pos))
        autoScroll_.stop();
    else if (!autoScroll_.isActive())
        autoScroll_.start(autoScrollMs, this);
    cursor_ = offsetAt(pos);
    refresh();
}

void MleView::mouseMoveEvent(QMouseEvent *e)
{
    if (dragging_ && (e->buttons() & Qt::LeftButton)) {
        dragTo(e->position().toPoint());
        return;
    }
    pointAtLink(e->position().toPoint(), (e->modifiers() & Qt::ControlModifier) != 0);
}

MleView::Offset MleView::characterAt(QPoint pos)
{
    if (!viewport()->rect().contains(pos))
        return -1;
    const Offset caret = offsetAt(pos);
    const qreal x = pos.x() + hOffset_;
    const Line line = model_.lineFromOffset(caret);
    if (x >= xOf(model_.lineEnd(line)))
        return -1;
    // The caret place nearest the point lies behind a character whose right half it is over.
    return xOf(caret) > x ? previousChar(caret) : caret;
}

// Asks the window, whose procedure may recognise more than the control knows, only when the
// pointer leaves the link it is over: a move along one costs nothing.
void MleView::pointAtLink(QPoint pos, bool control)
{
    const Offset at = control ? characterAt(pos) : -1;
    if (at >= 0 && at >= pointedLink_.first && at < pointedLink_.second)
        return;
    std::pair<Offset, Offset> found{-1, -1};
    MLE_LINK link{};
    if (at >= 0 && WinSendMsg(hwnd_, MLM_QUERYLINK, MPFROMLONG(static_cast<LONG>(at)), MPFROMP(&link))) {
        delete[] link.pszTarget;
        found = {link.iptStart, link.iptEnd};
    }
    if (found == pointedLink_)
        return;
    pointedLink_ = found;
    viewport()->setCursor(found.first >= 0 ? Qt::PointingHandCursor : Qt::IBeamCursor);
    viewport()->update();
}

void MleView::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton || !dragging_)
        return;
    dragging_ = false;
    autoScroll_.stop();
    publishSelection();
}

void MleView::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    doubleClick_.emplace(e->timestamp(), e->position().toPoint());
    const auto [start, end] = wordAround(offsetAt(e->position().toPoint()));
    anchor_ = start;
    cursor_ = end;
    goalX_ = -1;
    refresh();
    publishSelection();
}

void MleView::timerEvent(QTimerEvent *e)
{
    if (e->timerId() == syncTimer_.timerId()) {
        syncTimer_.stop();
        sync();
        return;
    }
    if (e->timerId() == countTimer_.timerId()) {
        countSome();
        return;
    }
    if (e->timerId() != autoScroll_.timerId()) {
        QAbstractScrollArea::timerEvent(e);
        return;
    }
    const QRect inside = viewport()->rect();
    const FontMeasures &font = measures();
    if (dragPos_.y() < inside.top())
        scrollToLine(firstLine_ - 1 - (inside.top() - dragPos_.y()) / font.lineSpacing);
    else if (dragPos_.y() > inside.bottom())
        scrollToLine(firstLine_ + 1 + (dragPos_.y() - inside.bottom()) / font.lineSpacing);
    if (dragPos_.x() < inside.left())
        scrollToX(hOffset_ - font.averageCharWidth * 4);
    else if (dragPos_.x() > inside.right())
        scrollToX(hOffset_ + font.averageCharWidth * 4);
    dragTo(dragPos_);
}

void MleView::wheelEvent(QWheelEvent *e)
{
    const QPoint delta = e->angleDelta();
    const bool zooming = e->modifiers() & Qt::ControlModifier;
    const bool sideways = !zooming && (delta.x() != 0 || (e->modifiers() & Qt::ShiftModifier));
    wheelRemainder_ += sideways ? (delta.x() ? delta.x() : delta.y()) : delta.y();
    const int notches = wheelRemainder_ / 120;
    wheelRemainder_ %= 120;
    if (notches != 0) {
        if (zooming)
            zoom(notches);
        else if (sideways)
            scrollToX(hOffset_ - notches * measures().averageCharWidth * 8);
        else
            scrollToLine(firstLine_ - notches * QApplication::wheelScrollLines());
    }
    e->accept();
}

void MleView::contextMenuEvent(QContextMenuEvent *e)
{
    QMenu menu(this);
    QAction *copy = menu.addAction(tr("Copy"));
    copy->setEnabled(anchor_ != cursor_);
    connect(copy, &QAction::triggered, this, &MleView::copyToClipboard);
    connect(menu.addAction(tr("Select All")), &QAction::triggered, this, &MleView::selectAll);
    menu.exec(e->globalPos());
}

void MleView::focusInEvent(QFocusEvent *e)
{
    QAbstractScrollArea::focusInEvent(e);
    viewport()->update();
}

void MleView::focusOutEvent(QFocusEvent *e)
{
    QAbstractScrollArea::focusOutEvent(e);
    viewport()->update();
}

} // namespace textview
