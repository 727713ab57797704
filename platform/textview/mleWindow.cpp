// SPDX-License-Identifier: MIT
#include "mleWindow.h"

#include <QByteArray>
#include <QFontInfo>
#include <QPointer>
#include <algorithm>
#include <cstring>

#include "mleView.h"
#include "window.h"

namespace windowing {

namespace {

using textview::MleView;
using Offset = MleView::Offset;

// Turns each message sent to a WC_MLE window into a call on the MleView behind the handle and
// packs the answer into an MRESULT. createMleWindow builds the view, registers mleWindowProc for
// it and then gives the view its handle. From there mleWindowProc looks the view up through viewOf
// and either answers in its switch or hands over to one of the helpers above it. Text and link
// targets go back as new[] copies, so they stay valid when the view's text changes.
MleView *viewOf(HWND hwnd)
{
    // Appends send several messages per line to the same window: skip the table for repeats.
    thread_local QPointer<MleView> last;
    // The QPointer turns null when the widget is destroyed, so a handle is never compared through
    // a dead view; a different handle falls through to the table.
    if (last && last->pmHandle() == hwnd)
        return last;
    MleView *view = widgetOf<MleView>(hwnd);
    if (view)
        last = view;
    return view;
}

// The result is a new[] buffer that passes to the receiver, with a zero byte added behind the
// text. An empty range still yields a buffer, holding just that zero.
MRESULT queryText(const MleView &view, Offset start, Offset count)
{
    const Offset length = view.model().length();
    start = std::clamp<Offset>(start, 0, length);
    // A negative count means up to the end. With 10 bytes of text, start 8 and count 5 give 2
    // bytes; a start of 12 was clamped to 10 and gives 0. Clamping start first keeps length -
    // start from going negative.
    count = count < 0 ? length - start : std::min(count, length - start);
    const std::string bytes = view.model().text(start, count);
    auto *copy = new char[bytes.size() + 1];
    std::memcpy(copy, bytes.data(), bytes.size());
    copy[bytes.size()] = '\0';
    return MRFROMP(copy);
}

// Fills in the face name, line height and average width; the other fields of attrs keep what they
// held.
MRESULT queryFont(const MleView &view, FATTRS *attrs)
{
    if (attrs == nullptr)
        return MRFROMLONG(FALSE);
    windowing::awaitFontConfiguration();
    // QFontInfo names the family really in use, which can differ from the one the font asked for.
    const QByteArray face = QFontInfo(view.font()).family().toUtf8();
    // Zeroing the whole field and copying at most its size less one keeps the name terminated,
    // even when a long one is cut.
    std::memset(attrs->szFacename, 0, sizeof attrs->szFacename);
    std::memcpy(attrs->szFacename, face.constData(),
                std::min<std::size_t>(static_cast<std::size_t>(face.size()), sizeof attrs->szFacename - 1));
    attrs->lMaxBaselineExt = view.lineSpacing();
    attrs->lAveCharWidth = view.averageCharWidth();
    return MRFROMLONG(TRUE);
}

// data carries both the question and the answer: on success cchFound, and possibly iptStart, are
// overwritten; on failure it stays untouched.
MRESULT search(MleView &view, ULONG flags, MLE_SEARCHDATA *data)
{
    if (data == nullptr || data->pchFind == nullptr)
        return MRFROMLONG(FALSE);
    // With a positive cchFind the pattern needs no terminator; otherwise it is read up to its zero
    // byte.
    const std::size_t length = data->cchFind > 0 ? static_cast<std::size_t>(data->cchFind) : std::strlen(data->pchFind);
    const std::string_view text(data->pchFind, length);
    const bool backward = (flags & MLFSEARCH_BACKWARD) != 0;
    const bool caseSensitive = (flags & MLFSEARCH_CASESENSITIVE) != 0;
    const bool select = (flags & MLFSEARCH_SELECTMATCH) != 0;
    // A negative iptStart means from the selection. With 10 to 14 selected, a backward search
    // looks for matches starting before 10, so it does not find the selected one again.
    const Offset start = data->iptStart >= 0 ? data->iptStart
                         : backward          ? std::min(view.anchor(), view.cursor())
                                             : view.cursor();
    const Offset stop = data->iptStop < 0 ? view.model().length() : data->iptStop;
    // The length is preset because view.search returns an offset alone, while findMatch replaces
    // both values. If the pattern is not valid, start stays -1 and the answer is FALSE.
    MleView::Found found{-1, static_cast<Offset>(length)};
    if (backward || (flags & MLFSEARCH_REGULAREXPRESSION)) {
        textview::SearchPattern pattern;
        if (pattern.set(text, (flags & MLFSEARCH_REGULAREXPRESSION) != 0, caseSensitive))
            found = view.findMatch(pattern, start, stop, backward);
        if (found.start >= 0 && select)
            view.showSelection(found.start, found.start + found.length);
    } else {
        found.start = view.search(text, start, stop, caseSensitive, select);
    }
    if (found.start < 0)
        return MRFROMLONG(FALSE);
    // A negative iptStart is left as it is, so a repeat with the same structure goes on from the
    // selection.
    if (data->iptStart >= 0)
        data->iptStart = static_cast<IPT>(found.start);
    // cchFound has 16 bits: a match of 70000 bytes is reported as 65535 instead of wrapping round
    // to 4464.
    data->cchFound = static_cast<USHORT>(std::min<Offset>(found.length, 65535));
    return MRFROMLONG(TRUE);
}

MRESULT queryMatches(const MleView &view, PMLE_MATCHES matches)
{
    const auto numbers = view.matchNumbers();
    if (!numbers || matches == nullptr)
        return MRFROMLONG(FALSE);
    // Counts are 64 bits wide in the view; 3000000000 is reported as 2147483647 rather than as a
    // negative number.
    const auto clamped = [](std::int64_t n) { return static_cast<LONG>(std::min<std::int64_t>(n, 0x7FFFFFFF)); };
    matches->lCurrent = clamped(numbers->current);
    matches->lTotal = clamped(numbers->total);
    matches->fComplete = numbers->complete ? TRUE : FALSE;
    return MRFROMLONG(TRUE);
}

// FALSE means that no link covers the offset or link is null, and then nothing is allocated. On
// TRUE pszTarget is a new[] copy that the receiver owns.
MRESULT queryHyperlink(const MleView &view, Offset offset, PMLE_LINK link)
{
    const textview::LinkedRange *found = view.hyperlinks().at(offset);
    if (found == nullptr || link == nullptr)
        return MRFROMLONG(FALSE);
    link->iptStart = static_cast<IPT>(found->start);
    link->iptEnd = static_cast<IPT>(found->end);
    link->pszTarget = new char[found->target.size() + 1];
    std::memcpy(link->pszTarget, found->target.c_str(), found->target.size() + 1);
    return MRFROMLONG(TRUE);
}

// The anchor can lie behind the cursor: with anchor 20 and cursor 5 the minimum is 5 and the
// maximum 20. A value of which without a case of its own gives the cursor.
MRESULT querySelection(const MleView &view, ULONG which)
{
    switch (which) {
    case MLFQS_MINSEL:
        return MRFROMLONG(static_cast<long>(std::min(view.anchor(), view.cursor())));
    case MLFQS_MAXSEL:
        return MRFROMLONG(static_cast<long>(std::max(view.anchor(), view.cursor())));
    case MLFQS_ANCHORSEL:
        return MRFROMLONG(static_cast<long>(view.anchor()));
    default:
        return MRFROMLONG(static_cast<long>(view.cursor()));
    }
}

MRESULT mleWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    MleView *view = viewOf(hwnd);
    if (view == nullptr)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    const auto &model = view->model();
    switch (msg) {
    // The text ends at its first zero byte. The answer counts the bytes that went in, which can be
    // fewer than were sent because escape sequences are dropped.
    case MLM_INSERT: {
        const char *text = static_cast<const char *>(PVOIDFROMMP(mp1));
        return MRFROMLONG(text ? static_cast<long>(view->insertText(text)) : 0);
    }
    case MLM_SETSEL:
        view->setSelection(LONGFROMMP(mp1), LONGFROMMP(mp2));
        return MRFROMLONG(TRUE);
    case MLM_QUERYSEL:
        return querySelection(*view, ULONGFROMMP(mp1));
    case MLM_QUERYTEXTLENGTH:
        return MRFROMLONG(static_cast<long>(model.length()));
    case MLM_DELETE:
        return MRFROMLONG(static_cast<long>(view->removeText(LONGFROMMP(mp1), LONGFROMMP(mp2))));
    case MLM_QUERYFIRSTCHAR:
        return MRFROMLONG(static_cast<long>(view->firstChar()));
    case MLM_SETFIRSTCHAR:
        view->setFirstChar(LONGFROMMP(mp1));
        return MRFROMLONG(TRUE);
    // A negative offset asks for the last line, not for the cursor's.
    case MLM_LINEFROMCHAR: {
        const IPT at = LONGFROMMP(mp1);
        return MRFROMLONG(static_cast<long>(at < 0 ? model.lineCount() - 1 : model.lineFromOffset(at)));
    }
    // A negative line stands for the one with the cursor, so the answer is the offset where that
    // line starts.
    case MLM_CHARFROMLINE: {
        const LONG line = LONGFROMMP(mp1);
        return MRFROMLONG(
            static_cast<long>(model.offsetOfLine(line < 0 ? model.lineFromOffset(view->cursor()) : line)));
    }
    case MLM_QUERYLINECOUNT:
        return MRFROMLONG(static_cast<long>(model.lineCount()));
    case MLM_DISABLEREFRESH:
        view->disableRefresh();
        return MRFROMLONG(TRUE);
    case MLM_ENABLEREFRESH:
        view->enableRefresh();
        return MRFROMLONG(TRUE);
    case MLM_QUERYFONT:
        return queryFont(*view, static_cast<FATTRS *>(PVOIDFROMMP(mp1)));
    case MLM_SEARCH:
        return search(*view, ULONGFROMMP(mp1), static_cast<MLE_SEARCHDATA *>(PVOIDFROMMP(mp2)));
    case MLM_SHOWSEL:
        view->showSelection(LONGFROMMP(mp1), LONGFROMMP(mp2));
        return MRFROMLONG(TRUE);
    case MLM_QUERYLINK:
        return queryHyperlink(*view, LONGFROMMP(mp1), static_cast<PMLE_LINK>(PVOIDFROMMP(mp2)));
    case MLM_OPENLINK:
        return MRFROMLONG(FALSE);
    case MLM_QUERYTEXT:
        return queryText(*view, LONGFROMMP(mp1), LONGFROMMP(mp2));
    case MLM_TOGGLEFILTER:
        view->toggleFilter();
        return MRFROMLONG(TRUE);
    // A null rule is answered with 1 without asking the view; otherwise the view's RuleError goes
    // back as a number.
    case MLM_ADDHIGHLIGHT: {
        const char *rule = static_cast<const char *>(PVOIDFROMMP(mp1));
        return MRFROMLONG(rule ? static_cast<long>(view->addHighlightRule(rule)) : 1);
    }
    // A null pattern is passed on as an empty text, which takes the marks away.
    case MLM_MARKMATCHES: {
        const char *pattern = static_cast<const char *>(PVOIDFROMMP(mp1));
        const ULONG flags = ULONGFROMMP(mp2);
        return MRFROMLONG(view->markMatches(pattern ? pattern : "", (flags & MLFSEARCH_REGULAREXPRESSION) != 0,
                                            (flags & MLFSEARCH_CASESENSITIVE) != 0));
    }
    case MLM_QUERYMATCHES:
        return queryMatches(*view, static_cast<PMLE_MATCHES>(PVOIDFROMMP(mp1)));
    case MLM_MATCHESCOUNTED:
        return MRFROMLONG(0);
    case MLM_SAVEAS:
        view->saveAs();
        return MRFROMLONG(TRUE);
    // Columns and rows share one result, 16 bits each; the limit of 32767 keeps both positive when
    // they are read as signed shorts.
    case MLM_QUERYCELLS: {
        const QSize cells = view->wholeVisibleCells();
        return MRFROM2SHORT(static_cast<unsigned>(std::clamp(cells.width(), 0, 32767)),
                            static_cast<unsigned>(std::clamp(cells.height(), 0, 32767)));
    }
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

} // namespace

HWND createMleWindow(QWidget *parentWidget, HWND parent, HWND owner, ULONG id, ULONG style)
{
    auto *view = new MleView(parentWidget, style);
    const HWND hwnd = createWindow(WC_MLE, mleWindowProc, view, parent, owner, id, style);
    // The handle exists only once createWindow returns. Until this call the view's own handle is
    // 0, so viewOf cannot match it by its shortcut and has to ask widgetOf. Showing the view comes
    // afterwards, so that it already knows its handle by then.
    view->setPmHandle(hwnd);
    if (style & WS_VISIBLE)
        view->show();
    return hwnd;
}

} // namespace windowing
