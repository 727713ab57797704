/*
 * Shows a text held in model_ in a scrolling, read-only view, and turns inserts, keys and the
 * mouse into changes of a few offsets: anchor_, cursor_, firstLine_ and hOffset_. An edit goes to
 * the model first; the styles, the checkpoints in marks_ and those offsets are then brought into
 * line with it. refresh() merely schedules work; sync() later sets the scroll bars and asks for
 * the repaint, which reads the state as it is by then. Painting, the caret and the mouse get their
 * horizontal positions from walkLine(), started at the point walkStart() picks, so they agree on
 * where a character stands.
 */
#include "platform/mle/mleView.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <algorithm>
#include <cstring>

#include "platform/mle/paintLog.h"
#include "platform/mle/styleLook.h"
#include "platform/pmwin.h"

namespace mle {

namespace {

// Lines at least this long get checkpoints, so that painting or measuring far to the right does
// not walk the whole line from its start each time.
constexpr TextModel::Offset longLine = 16384;
// In bytes. A walk that starts at the nearest checkpoint covers about this much before the place
// it wants; 16384 single-byte characters get marks at 0, 4096, 8192 and 12288.
constexpr TextModel::Offset markSpacing = 4096;
constexpr std::size_t markedLinesKept = 256;
constexpr int autoScrollMs = 50;
constexpr qint64 frameMs = 16;

// The primary selection hands out the selected text only when another program asks for it,
// so that selecting a huge text costs nothing until it is pasted.
class SelectionData : public QMimeData {
public:
    // Takes offsets, not text, so creating it costs the same for one byte as for a gigabyte.
    SelectionData(const MleView *view, TextModel::Offset start, TextModel::Offset count)
        : view_(view), start_(start), count_(count)
    {
    }
    bool hasFormat(const QString &mimeType) const override { return mimeType == QLatin1String("text/plain"); }
    QStringList formats() const override { return {QStringLiteral("text/plain")}; }

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType) const override
    {
        // The clipboard owns this object and can keep it after the view is gone; the QPointer is
        // null by then and the request gets an empty answer.
        if (!view_ || !hasFormat(mimeType))
            return {};
        return toDisplayString(view_->model(), start_, count_);
    }

private:
    QPointer<const MleView> view_;
    TextModel::Offset start_;
    TextModel::Offset count_;
};

// Judges single bytes of UTF-8. Everything from 0x80 up counts as part of a word, so a multi-byte
// character is never split by the byte-wise steps of wordAround().
bool isWordByte(unsigned char c)
{
    return c >= 0x80 || c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

void appendShown(QString &run, char32_t shown)
{
    // A QChar holds 16 bits, so a character such as U+1F600 has to go in as a surrogate pair.
    if (shown > 0xFFFF)
        run.append(QString::fromUcs4(&shown, 1));
    else
        run.append(QChar(static_cast<char16_t>(shown)));
}

// The caret and the mouse measure with the plain font: the bold and italic faces of a
// fixed-pitch font have its widths.
QFont styledFont(QFont font, const Look &look)
{
    font.setBold(look.bold);
    font.setItalic(look.italic);
    font.setUnderline(look.underline);
    font.setStrikeOut(look.strikeOut);
    return font;
}

// Fits a size into the 16-bit halves of a message parameter: a negative one, such as the -1 of an
// unset QSize, becomes 0, and anything above 32767 stays at 32767.
USHORT toShort(int v)
{
    return static_cast<USHORT>(std::clamp(v, 0, 32767));
}

} // namespace

MleView::MleView(QWidget *parent, ULONG style)
    : QAbstractScrollArea(parent), widths_(QFontDatabase::systemFont(QFontDatabase::FixedFont))
{
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setFrameShape(style & MLS_BORDER ? QFrame::StyledPanel : QFrame::NoFrame);
    setVerticalScrollBarPolicy(style & MLS_VSCROLL ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(style & MLS_HSCROLL ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    fontChanged();

    // syncScrollBars() sets ranges and values itself, and a shrinking range makes Qt change the
    // value. Without the syncing_ test those signals would write back into the position they are
    // being set from.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (!syncing_) {
            firstLine_ = value;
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
    if (std::memchr(raw.data(), escape, raw.size()) != nullptr) {
        stripEscapes(raw, visible, styles);
        bytes = visible;
    }
    if (bytes.empty())
        return 0;
    // The text goes in behind the selection and does not replace it: with 10 to 15 selected it
    // lands at 15, and the caret ends up after it with nothing selected.
    const Offset at = std::max(anchor_, cursor_);
    const auto count = static_cast<Offset>(bytes.size());
    // Only a caret at the very end of the text of a shown window follows its own inserts: that
    // is how a small view keeps up with output. Text put in anywhere else, or while the window
    // is still hidden (the command line fills it before it is shown), leaves the view where it
    // is, so that text put in above the reader's place never drags the view away from the top.
    const Line caretLine = model_.lineFromOffset(at);
    // Has to be settled before the insert, since both the caret's line and the end of the text are
    // those of the old text.
    const bool caretVisible = isVisible() && at == model_.length() && caretLine >= firstLine_ &&
                              caretLine < firstLine_ + wholeVisibleLines();
    // The character at the top of the view, remembered so that its line can be found again: with
    // 100 at the top, 20 bytes put in at 40 make it 120. For an append the -1 makes the later
    // comparison fail.
    const Offset first = at < model_.length() ? firstChar() : -1;

    model_.insert(at, bytes);
    styles_.inserted(at, count, styles);
    // Cached positions from here on belong to the old text and would send later walks to wrong
    // offsets.
    forgetMarks(at);
    anchor_ = cursor_ = at + count;
    goalX_ = -1;
    // Text put above the first visible line must not move what is shown.
    if (at < first)
        firstLine_ = model_.lineFromOffset(first + count);
    if (caretVisible) {
        const Line line = model_.lineCount() - 1;
        if (line >= firstLine_ + wholeVisibleLines())
            firstLine_ = line - wholeVisibleLines() + 1;
    }
    refresh();
    return count;
}

MleView::Offset MleView::removeText(Offset start, Offset count)
{
    // Taken before the removal, while the offset still refers to the text on screen.
    const Offset first = firstChar();
    const Offset removed = model_.remove(start, count);
    if (removed == 0)
        return 0;
    start = std::clamp<Offset>(start, 0, model_.length());
    styles_.removed(start, removed);
    // Carries an old offset over the cut. With 5 bytes removed at 10, 20 becomes 15, 12 falls into
    // the gap and becomes 10, and 4 stays.
    auto shift = [&](Offset p) { return p >= start + removed ? p - removed : std::min(p, start); };
    anchor_ = shift(anchor_);
    cursor_ = shift(cursor_);
    firstLine_ = model_.lineFromOffset(shift(first));
    forgetMarks(start);
    // The horizontal range always reaches at least to hOffset_ and paintedWidth_, so an emptied
    // view would otherwise stay scrolled aside.
    if (model_.length() == 0)
        hOffset_ = paintedWidth_ = 0;
    goalX_ = -1;
    refresh();
    return removed;
}

// Clamps both ends to the text. It neither scrolls to the caret nor publishes the primary
// selection; the paths for the user's own actions do that.
void MleView::setSelection(Offset anchor, Offset cursor)
{
    anchor_ = std::clamp<Offset>(anchor, 0, model_.length());
    cursor_ = std::clamp<Offset>(cursor, 0, model_.length());
    goalX_ = -1;
    refresh();
}

// Puts the line holding the offset at the top, even where that leaves blank space below the end of
// the text; syncScrollBars() widens its range for this case.
void MleView::setFirstChar(Offset offset)
{
    firstLine_ = model_.lineFromOffset(std::clamp<Offset>(offset, 0, model_.length()));
    refresh();
}

// Disabling nests: the call that brings the count back to zero refreshes, and a surplus call does
// nothing.
void MleView::enableRefresh()
{
    if (refreshOff_ > 0 && --refreshOff_ == 0)
        refresh();
}

// Returns the offset of the match, or a negative value, in which case selection and scroll
// position stay as they were. With select, the caret goes to the end of the match.
MleView::Offset MleView::search(std::string_view pattern, Offset start, Offset stop, bool caseSensitive, bool select)
{
    const Offset found = model_.find(pattern, start, stop, caseSensitive);
    if (found >= 0 && select) {
        anchor_ = found;
        cursor_ = found + static_cast<Offset>(pattern.size());
        goalX_ = -1;
        ensureCursorVisible();
        refresh();
    }
    return found;
}

int MleView::wholeVisibleLines() const
{
    return visibleLines_;
}

// Counts whole lines: 50 pixels at 20 per line give 2. The minimum of 1 keeps paging moving in a
// very low window and keeps lastFirstLine() from pointing past the last line.
void MleView::measureViewport()
{
    visibleLines_ = std::max(1, viewport()->height() / lineSpacing_);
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
        QGuiApplication::clipboard()->setText(
            toDisplayString(model_, std::min(anchor_, cursor_), std::abs(cursor_ - anchor_)));
}

// An empty selection leaves the previous primary selection in place, and platforms without one are
// skipped. The clipboard takes ownership of the data object.
void MleView::publishSelection()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (anchor_ != cursor_ && clipboard->supportsSelection())
        clipboard->setMimeData(new SelectionData(this, std::min(anchor_, cursor_), std::abs(cursor_ - anchor_)),
                               QClipboard::Selection);
}

// ---- Layout and scrolling -------------------------------------------------------------------

void MleView::fontChanged()
{
    widths_.setFont(font());
    const QFontMetrics metrics(widths_.font());
    lineSpacing_ = std::max(1, metrics.lineSpacing());
    ascent_ = metrics.ascent();
    averageCharWidth_ = std::max(1, metrics.averageCharWidth());
    measureViewport();
    // The painted width, the checkpoints and the remembered column are pixel figures of the old
    // font, so they are dropped and measured anew when needed.
    paintedWidth_ = 0;
    marks_.clear();
    goalX_ = -1;
    refresh();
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
    // If the last sync was 5 ms ago, the next waits 11 ms on the timer. Before the first sync the
    // clock is not valid and counts as a full frame gone by.
    const qint64 sinceSync = lastSync_.isValid() ? lastSync_.elapsed() : frameMs;
    if (sinceSync >= frameMs)
        QMetaObject::invokeMethod(this, [this] { sync(); }, Qt::QueuedConnection);
    else
        syncTimer_.start(static_cast<int>(frameMs - sinceSync), this);
}

void MleView::sync()
{
    // Cleared even when refreshing is off: left set, it would make refresh() return early when
    // enableRefresh() asks again, and the view would stay stale.
    syncPending_ = false;
    if (refreshOff_ > 0)
        return; // the enable that ends it asks again
    lastSync_.start();
    syncScrollBars();
    viewport()->update();
}

// The top line at which the last line just fits: 100 lines with 30 visible give 70, and a text
// shorter than the window gives 0.
MleView::Line MleView::lastFirstLine() const
{
    return std::max<Line>(0, model_.lineCount() - wholeVisibleLines());
}

// 80 bytes at an average of 8 pixels give 648, one character of room included. The cap at 1 << 30
// keeps the result within an int and leaves headroom for sums made with it.
int MleView::contentWidth() const
{
    // An estimate from the longest line's bytes, widened by what painting has measured: measuring
    // every line would cost a walk over the whole text.
    const Offset estimate = model_.longestLineHint() * averageCharWidth_ + averageCharWidth_;
    return static_cast<int>(std::min<Offset>(std::max<Offset>(estimate, paintedWidth_), 1 << 30));
}

void MleView::syncScrollBars()
{
    syncing_ = true;
    QScrollBar *v = verticalScrollBar();
    // firstLine_ can lie beyond lastFirstLine(). A range that left it out would make setValue()
    // clamp, and the bar would show another place than the view.
    v->setRange(0, static_cast<int>(std::max(lastFirstLine(), firstLine_)));
    v->setPageStep(wholeVisibleLines());
    v->setSingleStep(1);
    v->setValue(static_cast<int>(firstLine_));
    QScrollBar *h = horizontalScrollBar();
    // Kept so that paintEvent() can tell whether a line it measured is wider than the bar can
    // reach.
    contentWidthShown_ = contentWidth();
    h->setRange(0, std::max(contentWidthShown_ - viewport()->width(), hOffset_));
    h->setPageStep(std::max(1, viewport()->width()));
    h->setSingleStep(averageCharWidth_);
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
}

void MleView::scrollToX(int x)
{
    const int target = std::clamp(x, 0, std::max(contentWidth() - viewport()->width(), std::min(x, hOffset_)));
    if (target != hOffset_) {
        hOffset_ = target;
        refresh();
    }
}

// Changes the scroll position without asking for a repaint, so callers follow it with refresh().
void MleView::ensureCursorVisible()
{
    const Line line = model_.lineFromOffset(cursor_);
    const int whole = wholeVisibleLines();
    if (line < firstLine_)
        firstLine_ = line;
    else if (line >= firstLine_ + whole)
        firstLine_ = line - whole + 1;
    const int x = static_cast<int>(xOf(cursor_));
    // When the caret is outside, four average characters of context are left beyond it, so that
    // the next steps need no scrolling. For x 1000, width 600 and 8-pixel characters the offset
    // becomes 434, and the caret, 2 pixels wide, stands at 566.
    const int width = viewport()->width();
    if (x < hOffset_)
        hOffset_ = std::max(0, x - averageCharWidth_ * 4);
    else if (x + 2 > hOffset_ + width)
        hOffset_ = x + 2 - width + averageCharWidth_ * 4;
}

// Lines ending before the edit keep their marks. The comparison includes equality because text
// added right at a line's end makes that line longer.
void MleView::forgetMarks(Offset from)
{
    std::erase_if(marks_, [from](const LineMarks &m) { return m.end >= from; });
}

// Finds a place, as offset and x, from which a walk may start without passing either the given
// offset or the given x. Callers interested in one of them pass the line's end or a huge x for the
// other. Short lines start at their beginning.
std::pair<MleView::Offset, qreal> MleView::walkStart(Offset lineStart, Offset lineEnd, Offset offset, qreal x)
{
    if (lineEnd - lineStart < longLine)
        return {lineStart, 0};
    auto it = std::find_if(marks_.begin(), marks_.end(),
                           [&](const LineMarks &m) { return m.start == lineStart && m.end == lineEnd; });
    // First use of a long line: it is walked once in full. Marks are set at starts of cells, so a
    // later walk never begins in the middle of a character.
    if (it == marks_.end()) {
        LineMarks fresh{lineStart, lineEnd, {{lineStart, 0}}};
        Offset next = lineStart + markSpacing;
        walkLine(model_, widths_, lineStart, lineEnd, 0, [&](const Cell &cell) {
            if (cell.offset >= next) {
                fresh.marks.emplace_back(cell.offset, cell.x);
                next = cell.offset + markSpacing;
            }
            return true;
        });
        // Drops the line that was measured first, which keeps the linear search above short.
        if (marks_.size() >= markedLinesKept)
            marks_.erase(marks_.begin());
        marks_.push_back(std::move(fresh));
        it = marks_.end() - 1;
    }
    const auto &marks = it->marks;
    const auto byOffset = std::upper_bound(marks.begin(), marks.end(), offset,
                                           [](Offset o, const auto &m) { return o < m.first; });
    const auto byX = std::upper_bound(marks.begin(), marks.end(), x,
                                      [](qreal v, const auto &m) { return v < m.second; });
    // Each upper_bound finds the first mark too far along, and the one before the earlier of the
    // two is right for both. With marks at 0, 4096 and 8192 and 8-pixel characters, offset 9000
    // and x 40000 give the mark at 4096. The minimum of 1 falls back to the line start for an x
    // below zero.
    const auto last = std::max<std::ptrdiff_t>(1, std::min(byOffset - marks.begin(), byX - marks.begin()));
    return marks[static_cast<std::size_t>(last - 1)];
}

qreal MleView::xOf(Offset offset)
{
    const Line line = model_.lineFromOffset(offset);
    const Offset lineStart = model_.offsetOfLine(line);
    // The huge x rules nothing out, so the offset alone picks the mark. The walk then ends at the
    // offset, and its x is the left edge of the character there.
    const auto [from, x] = walkStart(lineStart, model_.lineEnd(line), offset, 1e300);
    return walkLine(model_, widths_, from, offset, x, [](const Cell &) { return true; }).second;
}

MleView::Offset MleView::offsetAtX(Line line, qreal x)
{
    const Offset lineStart = model_.offsetOfLine(line);
    const Offset lineEnd = model_.lineEnd(line);
    const auto [from, fromX] = walkStart(lineStart, lineEnd, lineEnd, x);
    // The middle of a cell decides: for one at 80 with width 8, x 83 gives the offset before it
    // and x 85 the one after. An x beyond the text gives the line's end.
    return walkLine(model_, widths_, from, lineEnd, fromX,
                    [x](const Cell &cell) { return cell.x + cell.width / 2 <= x; })
        .first;
}

MleView::Offset MleView::offsetAt(QPoint pos)
{
    // Division rounds toward zero, so rows above the view are counted apart: at 20 pixels per
    // line, -1 to -20 are row -1 and -21 is row -2.
    const Line line = std::clamp<Line>(firstLine_ + (pos.y() < 0 ? -1 - (-pos.y() - 1) / lineSpacing_
                                                                     : pos.y() / lineSpacing_),
                                       0, model_.lineCount() - 1);
    return offsetAtX(line, std::max(0, pos.x() + hOffset_));
}

MleView::Offset MleView::previousChar(Offset offset) const
{
    if (offset <= 0)
        return 0;
    // The longest well-formed sequence that ends here, else the single byte before.
    for (Offset k = std::min<Offset>(4, offset); k > 1; --k) {
        // A length counts only if the decoder uses up exactly that many bytes. Before the caret in
        // "aé", three bytes decode as the one-byte "a" and are refused, while the last two match.
        const std::string bytes = model_.text(offset - k, k);
        const Decoded d = decodeUtf8(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
        if (d.length == k)
            return offset - k;
    }
    return offset - 1;
}

MleView::Offset MleView::nextChar(Offset offset) const
{
    if (offset >= model_.length())
        return model_.length();
    const std::string bytes = model_.text(offset, 4);
    return offset + decodeUtf8(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size()).length;
}

// Grows both ways from the offset but never past the line. Between a word and a space it takes the
// word before; at the end of an empty line the range is empty.
std::pair<MleView::Offset, MleView::Offset> MleView::wordAround(Offset offset) const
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
    // The base class lays out the viewport first, so whoever handles WM_SIZE finds the new layout
    // in place.
    const bool handled = QAbstractScrollArea::event(e);
    if (hwnd_) {
        const QSize old = resize->oldSize();
        WinSendMsg(hwnd_, WM_SIZE, MPFROM2SHORT(toShort(old.width()), toShort(old.height())),
                   MPFROM2SHORT(toShort(resize->size().width()), toShort(resize->size().height())));
    }
    return handled;
}

void MleView::resizeEvent(QResizeEvent *)
{
    measureViewport();
    refresh();
}

void MleView::changeEvent(QEvent *e)
{
    QAbstractScrollArea::changeEvent(e);
    if (e->type() == QEvent::FontChange)
        fontChanged();
    else if (e->type() == QEvent::PaletteChange)
        viewport()->update();
}

void MleView::paintEvent(QPaintEvent *e)
{
    QPainter painter(viewport());
    const QPalette &pal = palette();
    const QRect area = e->rect();
    painter.fillRect(area, pal.base());
    painter.setFont(widths_.font());

    const Offset selLow = std::min(anchor_, cursor_);
    const Offset selHigh = std::max(anchor_, cursor_);
    const qreal left = hOffset_;
    const qreal right = hOffset_ + viewport()->width();
    // Only rows touched by the exposed area are painted: at 20 pixels per line, an area starting
    // at 45 begins with the third visible line.
    const Line firstPainted = firstLine_ + area.top() / lineSpacing_;
    const Line lastPainted = std::min(model_.lineCount() - 1, firstLine_ + area.bottom() / lineSpacing_);
    const QBrush highlight = pal.brush(QPalette::Highlight);
    const QColor text = pal.color(QPalette::Text);
    const QColor highlightedText = pal.color(QPalette::HighlightedText);
    const QColor controlText = pal.color(QPalette::Link);
    const qreal spaceWidth = widths_.advance(U' ');

    qreal widest = 0;
    for (Line line = firstPainted; line <= lastPainted; ++line) {
        const int top = static_cast<int>(line - firstLine_) * lineSpacing_;
        const int baseline = top + ascent_;
        const Offset lineStart = model_.offsetOfLine(line);
        const Offset lineEnd = model_.lineEnd(line);

        // Neighbouring cells of the same look are gathered in run and drawn by one call. runX is
        // where the run's background and text begin.
        QString run;
        qreal runX = 0;
        bool runSelected = false;
        bool runControl = false;
        qreal cursorX = -1;
        const std::vector<StyledRange> lineStyles = styles_.in(lineStart, lineEnd);
        std::size_t styleIndex = 0;
        TextStyle runStyle;
        auto flush = [&](qreal endX) {
            // The selection's colours win over the text's own style. A styled run changes the
            // painter's font, which is put back because plain runs draw without setting one.
            const bool styled = !runSelected && !runStyle.isPlain();
            const Look look = styled ? lookOf(runStyle, pal) : Look{};
            if (runSelected)
                painter.fillRect(QRectF(runX - left, top, endX - runX, lineSpacing_), highlight);
            else if (look.background.isValid())
                painter.fillRect(QRectF(runX - left, top, endX - runX, lineSpacing_), look.background);
            if (!run.isEmpty()) {
                painter.setPen(runSelected ? highlightedText : runControl ? controlText : styled ? look.foreground : text);
                if (styled)
                    painter.setFont(styledFont(widths_.font(), look));
                painter.drawText(QPointF(runX - left, baseline), run);
                if (styled)
                    painter.setFont(widths_.font());
                run.clear();
            }
        };
        const auto [from, fromX] = walkStart(lineStart, lineEnd, lineEnd, left);
        const auto [stopped, stopX] = walkLine(model_, widths_, from, lineEnd, fromX, [&](const Cell &cell) {
            if (cell.x > right)
                return false;
            if (cell.offset == cursor_)
                cursorX = cell.x;
            if (cell.x + cell.width < left)
                return true;
            const bool selected = cell.offset >= selLow && cell.offset < selHigh;
            const bool tab = cell.shown.count == 0;
            // Moves forward only, which works because cells come in rising offsets and the ranges
            // are expected in order.
            while (styleIndex < lineStyles.size() && lineStyles[styleIndex].end <= cell.offset)
                ++styleIndex;
            const TextStyle style = styleIndex < lineStyles.size() && lineStyles[styleIndex].start <= cell.offset
                                        ? lineStyles[styleIndex].style
                                        : TextStyle{};
            // An empty, unselected run also starts anew, so that runX becomes the x of the first
            // visible cell in place of its initial 0.
            if (selected != runSelected || cell.shown.control != runControl || tab || style != runStyle ||
                (run.isEmpty() && !runSelected)) {
                flush(cell.x);
                runX = cell.x;
                runSelected = selected;
                runControl = cell.shown.control;
                runStyle = style;
            }
            if (tab) { // only its selection shows
                flush(cell.x + cell.width);
                runX = cell.x + cell.width;
            }
            for (int i = 0; i < cell.shown.count; ++i)
                appendShown(run, cell.shown.chars[static_cast<std::size_t>(i)]);
            return true;
        });
        flush(stopX);
        // The walk stops early at the right edge. Only when it got to the line's end is stopX the
        // line's width and the place for a caret behind the last character.
        if (stopped == lineEnd) {
            widest = std::max(widest, stopX);
            if (cursor_ == lineEnd)
                cursorX = stopX;
            // A selected line break shows as a bar one space wide. The last line has no break,
            // hence the comparison with the length of the text.
            if (lineEnd < model_.length() && lineEnd >= selLow && lineEnd < selHigh)
                painter.fillRect(QRectF(stopX - left, top, spaceWidth, lineSpacing_), highlight);
        }
        if (cursorX >= 0)
            painter.fillRect(QRectF(cursorX - left, top, hasFocus() ? 2 : 1, lineSpacing_), text);
    }
    if (widest + averageCharWidth_ > paintedWidth_ + 1) {
        // The width only grows here, and a refresh follows only when the bar falls short, so
        // painting does not keep scheduling itself.
        paintedWidth_ = static_cast<int>(widest) + averageCharWidth_;
        if (paintedWidth_ > contentWidthShown_)
            refresh(); // a tab-rich line is wider than the estimate: let the scroll bar reach it
    }
    if (std::FILE *log = paintLog()) {
        // The text ends with a line feed more often than not: its empty last line says nothing.
        Line last = std::min(model_.lineCount() - 1, firstLine_ + wholeVisibleLines() - 1);
        if (last > firstLine_ && model_.lineEnd(last) == model_.offsetOfLine(last))
            --last;
        const Offset start = model_.offsetOfLine(last);
        logPaint(log, model_.text(start, std::min<Offset>(model_.lineEnd(last) - start, 200)));
    }
}

// The common end of caret moves by key. It forgets the goal column, so vertical moves have to put
// theirs back afterwards.
void MleView::userMove(Offset to, bool extend)
{
    cursor_ = std::clamp<Offset>(to, 0, model_.length());
    if (!extend)
        anchor_ = cursor_;
    goalX_ = -1;
    ensureCursorVisible();
    refresh();
    if (extend)
        publishSelection();
}

void MleView::keyPressEvent(QKeyEvent *e)
{
    if (e->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    const bool control = e->modifiers() & Qt::ControlModifier;
    if ((control && e->key() == Qt::Key_Insert) || e->matches(QKeySequence::Copy)) {
        copyToClipboard();
        return;
    }
    const bool extend = e->modifiers() & Qt::ShiftModifier;
    const Line line = model_.lineFromOffset(cursor_);
    const int page = wholeVisibleLines();
    // Up and down aim at the x where the vertical movement began: from x 400 through a short line,
    // the caret returns to 400 on the next long one. The copy in goal survives userMove(), which
    // resets goalX_.
    auto vertical = [&](Line target) {
        if (goalX_ < 0)
            goalX_ = xOf(cursor_);
        const qreal goal = goalX_;
        userMove(offsetAtX(std::clamp<Line>(target, 0, model_.lineCount() - 1), goal), extend);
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
        vertical(line - 1);
        break;
    case Qt::Key_Down:
        vertical(line + 1);
        break;
    case Qt::Key_PageUp:
        scrollToLine(firstLine_ - page);
        vertical(line - page);
        break;
    case Qt::Key_PageDown:
        scrollToLine(firstLine_ + page);
        vertical(line + page);
        break;
    case Qt::Key_Home:
        userMove(control ? 0 : model_.offsetOfLine(line), extend);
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

void MleView::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const Offset at = offsetAt(e->position().toPoint());
    const bool extend = e->modifiers() & Qt::ShiftModifier;
    cursor_ = at;
    if (!extend)
        anchor_ = at;
    goalX_ = -1;
    dragging_ = true;
    refresh();
}

// The position is kept because a pointer resting outside the view sends no more move events; the
// timer repeats the drag from it until it comes back in.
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
    if (dragging_ && (e->buttons() & Qt::LeftButton))
        dragTo(e->position().toPoint());
}

void MleView::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton || !dragging_)
        return;
    dragging_ = false;
    autoScroll_.stop();
    // Published once at the end of the drag, not at every move.
    publishSelection();
}

void MleView::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    // Qt sends a double click in place of the second press, so dragging_ stays false and the
    // release publishes nothing; that is why it is done here.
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
        // A QBasicTimer repeats until stopped, and one sync per request is wanted.
        syncTimer_.stop();
        sync();
        return;
    }
    if (e->timerId() != autoScroll_.timerId()) {
        QAbstractScrollArea::timerEvent(e);
        return;
    }
    const QRect inside = viewport()->rect();
    // The further out the pointer, the faster it scrolls: 45 pixels above the view at 20 per line
    // moves 3 lines a tick.
    if (dragPos_.y() < inside.top())
        scrollToLine(firstLine_ - 1 - (inside.top() - dragPos_.y()) / lineSpacing_);
    else if (dragPos_.y() > inside.bottom())
        scrollToLine(firstLine_ + 1 + (dragPos_.y() - inside.bottom()) / lineSpacing_);
    if (dragPos_.x() < inside.left())
        scrollToX(hOffset_ - averageCharWidth_ * 4);
    else if (dragPos_.x() > inside.right())
        scrollToX(hOffset_ + averageCharWidth_ * 4);
    // The pointer stands still but the text under it has moved, so the caret is looked up again.
    dragTo(dragPos_);
}

void MleView::wheelEvent(QWheelEvent *e)
{
    const QPoint delta = e->angleDelta();
    const bool sideways = delta.x() != 0 || (e->modifiers() & Qt::ShiftModifier);
    // A wheel notch is 120 units. Finer devices send less, and the rest is carried over: three
    // events of 40 make one notch with the third. The remainder keeps its sign, so small steps the
    // other way cancel it.
    wheelRemainder_ += sideways ? (delta.x() ? delta.x() : delta.y()) : delta.y();
    const int notches = wheelRemainder_ / 120;
    wheelRemainder_ %= 120;
    if (notches != 0) {
        if (sideways)
            scrollToX(hOffset_ - notches * averageCharWidth_ * 8);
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
    // The caret is drawn wider with the focus than without, so a change of focus needs a repaint.
    viewport()->update();
}

void MleView::focusOutEvent(QFocusEvent *e)
{
    QAbstractScrollArea::focusOutEvent(e);
    viewport()->update();
}

} // namespace mle
