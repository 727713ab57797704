// SPDX-License-Identifier: MIT
// Figures for the text control's model and its insert path: appending a million short lines the
// way the view does, look-ups and inserts at the start as the text grows to 100 MB, memory per
// line, searching 100 MB for a match at its very end, and (asked for) the paint of a screen of
// texts of 10M lines and of 1 GB; the live filter over a million lines of a log and the ingest
// with a filter set; the search's count of its matches over a million lines.
#include <QAccessible>
#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "mleView.h"
#include "mleWindow.h"
#include "pmwin.h"
#include "textModel.h"
#include "window.h"

using textview::TextModel;
using Offset = TextModel::Offset;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int appendedLines = 1000000;
constexpr int batch = 40;
constexpr Offset hundredMegabytes = 100LL << 20;
const std::string shortLine = "abcdef\n"; // 7 bytes
// Lines that name a location, and a terminal's hyperlink: recognised only when asked, so they
// go in as fast as any line.
const std::string plainLine = "this line names no place in any file of the tree.\n";
const std::string locationLine = "src/a.c:12:5: error: expected ';' before 'return'\n";
const std::string colouredLine = "\x1b[35m\x1b]0;https://example.org/w\x1b\\-Wunused\x1b[0m warning\n";
const std::string hyperlinkLine = "\x1b]8;;https://example.org/w\x1b\\-Wunused\x1b]8;;\x1b\\ warning\n";

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

long residentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

void row(const char *what, double value, const char *unit, const char *target)
{
    std::printf("%-58s %12.3f %-6s %s\n", what, value, unit, target);
}

void appendThroughModel()
{
    TextModel model;
    const auto start = Clock::now();
    for (int i = 0; i < appendedLines; ++i)
        model.insert(model.length(), shortLine);
    row("append 1,000,000 lines of 7 bytes (model)", secondsSince(start), "s", "< 0.3 s");
}

// As the readers hand text over: the whole lines of a 16 KB read in one insert.
void appendReadsThroughModel()
{
    std::string read;
    while (read.size() + shortLine.size() <= 16384)
        read += shortLine;
    const int reads = appendedLines / static_cast<int>(read.size() / shortLine.size());
    TextModel model;
    const auto start = Clock::now();
    for (int i = 0; i < reads; ++i)
        model.insert(model.length(), read);
    row("  the same in 16 KB reads (model)", secondsSince(start), "s", "");
}

// The view's append protocol, message for message, against a real control. The target is the
// plain lines' own: lines with escapes are only compared with each other.
void appendThroughControl(HWND mle, const std::string &line, const char *what, const char *target = "< 0.3 s")
{
    WinSendMsg(mle, MLM_DELETE, MPFROMLONG(0),
               MPFROMLONG(LONGFROMMR(WinSendMsg(mle, MLM_QUERYTEXTLENGTH, nullptr, nullptr))));
    const auto start = Clock::now();
    for (int done = 0; done < appendedLines; done += batch) {
        WinSendMsg(mle, MLM_DISABLEREFRESH, nullptr, nullptr);
        const LONG end = LONGFROMMR(WinSendMsg(mle, MLM_QUERYTEXTLENGTH, nullptr, nullptr));
        const LONG maxSel = LONGFROMMR(WinSendMsg(mle, MLM_QUERYSEL, MPFROMSHORT(MLFQS_MAXSEL), nullptr));
        WinSendMsg(mle, MLM_QUERYSEL, MPFROMSHORT(MLFQS_MINSEL), nullptr);
        WinSendMsg(mle, MLM_QUERYFIRSTCHAR, nullptr, nullptr);
        if (end != 0 && end > maxSel)
            WinSendMsg(mle, MLM_SETSEL, MPFROMLONG(end), MPFROMLONG(end));
        for (int i = 0; i < batch; ++i)
            WinSendMsg(mle, MLM_INSERT, MPFROMP(line.c_str()), nullptr);
        const LONG last = LONGFROMMR(
            WinSendMsg(mle, MLM_LINEFROMCHAR,
                       MPFROMLONG(LONGFROMMR(WinSendMsg(mle, MLM_QUERYTEXTLENGTH, nullptr, nullptr))), nullptr));
        const LONG first = LONGFROMMR(
            WinSendMsg(mle, MLM_LINEFROMCHAR,
                       MPFROMLONG(LONGFROMMR(WinSendMsg(mle, MLM_QUERYFIRSTCHAR, nullptr, nullptr))), nullptr));
        if (last - first > batch - 5)
            WinSendMsg(mle, MLM_SETFIRSTCHAR, MPFROMLONG(end), nullptr);
        WinSendMsg(mle, MLM_ENABLEREFRESH, nullptr, nullptr);
    }
    const double inserting = secondsSince(start);
    QApplication::processEvents();
    const auto painting = Clock::now();
    windowing::widgetOf(mle)->repaint();
    if (what == nullptr)
        return;
    row(what, inserting, "s", target);
    row("  then one paint of the view", secondsSince(painting) * 1e3, "ms", "");
}

// A log line as a service writes it, one in ten of them an error, one in four debug output.
std::string logLine(int i)
{
    const char *level = i % 10 == 0 ? "ERROR" : (i % 4 == 0 ? "DEBUG" : "INFO");
    return "2026-12-17 12:00:" + std::to_string(i % 60) + " " + level + " worker " + std::to_string(i % 97) +
           " handled request " + std::to_string(i) + "\n";
}

// As the view takes the readers' texts: each holds the whole lines of one read (up to 16 KB), and
// a batch of them goes in between two refreshes.
double ingestLog(HWND mle)
{
    std::vector<std::string> texts(1);
    for (int i = 0; i < appendedLines; ++i) {
        const std::string line = logLine(i);
        if (texts.back().size() + line.size() > 16384)
            texts.emplace_back();
        texts.back() += line;
    }
    const auto start = Clock::now();
    for (std::size_t done = 0; done < texts.size(); done += batch) {
        WinSendMsg(mle, MLM_DISABLEREFRESH, nullptr, nullptr);
        for (std::size_t i = done; i < std::min(texts.size(), done + batch); ++i)
            WinSendMsg(mle, MLM_INSERT, MPFROMP(texts[i].c_str()), nullptr);
        WinSendMsg(mle, MLM_ENABLEREFRESH, nullptr, nullptr);
    }
    QApplication::processEvents();
    return secondsSince(start);
}

void filterTable(HWND mle)
{
    auto *view = windowing::widgetOf<textview::MleView>(mle);
    auto clear = [&] { WinSendMsg(mle, MLM_DELETE, MPFROMLONG(0), MPFROMLONG(view->model().length())); };
    clear();
    view->setFilter({}, false);
    // The first fill grows the process's memory; the fills measured after it find it grown.
    ingestLog(mle);
    clear();
    const double plain = ingestLog(mle);
    row("ingest 1,000,000 log lines (control, no filter)", plain, "s", "");
    const struct {
        const char *what;
        const char *text;
        bool regular;
    } filters[] = {
        {"filter 1M lines: error (1 in 10 shown)", "error", false},
        {"filter 1M lines: !debug (3 in 4 shown)", "!debug", false},
        {"filter 1M lines: request 4 (most shown)", "request 4", false},
        {"filter 1M lines: regular expression worker \\d+ .*7$", "worker \\d+ .*7$", true},
    };
    for (const auto &f : filters) {
        const auto start = Clock::now();
        view->setFilter(f.text, f.regular);
        row(f.what, secondsSince(start) * 1e3, "ms", f.regular ? "" : "< 100 ms");
    }
    row("  memory of the index / memory of the text",
        static_cast<double>(view->filterBytes()) / static_cast<double>(view->model().length()), "", "< 0.1");
    clear();
    view->setFilter("error", false);
    const double filtered = ingestLog(mle);
    row("ingest 1,000,000 log lines with the filter error set", filtered, "s", "");
    row("  ratio to the ingest without a filter", filtered / plain, "", "< 1.5");
    view->setFilter({}, false);
    clear();
}

// The search's count of its matches, as the dialog starts it: a few milliseconds of the main
// thread at a time, until the whole text is counted.
void matchCountTable(HWND mle)
{
    auto *view = windowing::widgetOf<textview::MleView>(mle);
    WinSendMsg(mle, MLM_DELETE, MPFROMLONG(0), MPFROMLONG(view->model().length()));
    ingestLog(mle);
    const struct {
        const char *what;
        const char *text;
        ULONG flags;
    } patterns[] = {
        {"count matches over 1M lines: error (1 in 10)", "error", 0},
        {"count matches over 1M lines: expression worker \\d+ .*7$", "worker \\d+ .*7$", MLFSEARCH_REGULAREXPRESSION},
    };
    for (const auto &p : patterns) {
        const auto start = Clock::now();
        WinSendMsg(mle, MLM_MARKMATCHES, MPFROMP(p.text), MPFROMLONG(p.flags));
        MLE_MATCHES matches{};
        do {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
            WinSendMsg(mle, MLM_QUERYMATCHES, MPFROMP(&matches), nullptr);
        } while (!matches.fComplete);
        row(p.what, secondsSince(start) * 1e3, "ms", "");
    }
    WinSendMsg(mle, MLM_MARKMATCHES, nullptr, nullptr);
}

int toldEvents = 0;

// What a bridge does with an event: it passes it on and reads the caret and the length.
void listeningTool(QAccessibleEvent *event)
{
    ++toldEvents;
    if (QAccessibleInterface *accessible = event->accessibleInterface())
        if (QAccessibleTextInterface *text = accessible->textInterface())
            toldEvents += text->cursorPosition() + text->characterCount() > 0 ? 0 : 1;
}

// A million lines in batches of 400, each batch a turn of the event loop, as a child's output comes.
double appendInTurns(HWND mle)
{
    WinSendMsg(mle, MLM_DELETE, MPFROMLONG(0),
               MPFROMLONG(LONGFROMMR(WinSendMsg(mle, MLM_QUERYTEXTLENGTH, nullptr, nullptr))));
    QApplication::processEvents();
    const auto start = Clock::now();
    for (int done = 0; done < appendedLines; done += 400) {
        WinSendMsg(mle, MLM_DISABLEREFRESH, nullptr, nullptr);
        for (int i = 0; i < 400; ++i)
            WinSendMsg(mle, MLM_INSERT, MPFROMP(shortLine.c_str()), nullptr);
        WinSendMsg(mle, MLM_ENABLEREFRESH, nullptr, nullptr);
        QApplication::processEvents();
    }
    return secondsSince(start);
}

// With an assistive tool listening, output costs what it costs without one; and what one event
// costs (its offset, the caret and the length the tool reads) does not grow with the text.
void accessibilityTable(HWND mle)
{
    // The better of three runs each, alternating: the machine is shared.
    double alone = 1e9;
    double listened = 1e9;
    for (int run = 0; run < 3; ++run) {
        alone = std::min(alone, appendInTurns(mle));
        QAccessible::installUpdateHandler(listeningTool);
        toldEvents = 0;
        listened = std::min(listened, appendInTurns(mle));
        QAccessible::installUpdateHandler(nullptr);
    }
    QAccessible::installUpdateHandler(listeningTool);
    row("append 1M lines in turns of 400 lines, no assistive tool", alone, "s", "");
    row("  the same with an assistive tool listening", listened, "s", "<= 1.5 x without");
    row("  ratio, listening over alone", listened / alone, "", "<= 1.5");
    row("  events told to the tool (last run)", toldEvents, "", "a few a frame, not one a line");

    std::printf("\n%-10s %34s %24s\n", "lines", "a line in, its offsets read, us", "a line in, no tool, us");
    QAccessibleTextInterface *text = QAccessible::queryAccessibleInterface(windowing::widgetOf(mle))->textInterface();
    for (const int lines : {10'000, 100'000, 1'000'000}) {
        WinSendMsg(mle, MLM_DELETE, MPFROMLONG(0),
                   MPFROMLONG(LONGFROMMR(WinSendMsg(mle, MLM_QUERYTEXTLENGTH, nullptr, nullptr))));
        std::string block;
        for (int i = 0; i < lines; ++i)
            block += shortLine;
        WinSendMsg(mle, MLM_INSERT, MPFROMP(block.c_str()), nullptr);
        toldEvents += text->characterCount() > 0 ? 0 : 1; // the counts made once for the whole text
        constexpr int rounds = 200;
        auto perLine = [&](bool reading) {
            const auto start = Clock::now();
            for (int i = 0; i < rounds; ++i) {
                WinSendMsg(mle, MLM_INSERT, MPFROMP("h\xC3\xA9llo \a\n"), nullptr);
                if (reading)
                    toldEvents += text->cursorPosition() == text->characterCount() ? 0 : 1;
            }
            return secondsSince(start) * 1e6 / rounds;
        };
        const double read = perLine(true);
        QAccessible::installUpdateHandler(nullptr);
        const double unread = perLine(false);
        QAccessible::installUpdateHandler(listeningTool);
        std::printf("%-10d %34.2f %24.2f\n", lines, read, unread);
    }
    QAccessible::installUpdateHandler(nullptr);
}

void growthTable()
{
    std::printf("\n%-10s %22s %22s\n", "text MB", "lineFromOffset ns", "insert at start us");
    TextModel model;
    std::mt19937_64 random(7);
    std::string block;
    while (block.size() < (1u << 20))
        block += shortLine;
    for (Offset target : {Offset{1} << 20, Offset{10} << 20, Offset{25} << 20, Offset{50} << 20, hundredMegabytes}) {
        while (model.length() < target)
            model.insert(model.length(), block);
        constexpr int lookups = 200000;
        Offset sink = 0;
        auto start = Clock::now();
        for (int i = 0; i < lookups; ++i)
            sink += model.lineFromOffset(static_cast<Offset>(random() % static_cast<std::uint64_t>(model.length())));
        const double lookupNs = secondsSince(start) * 1e9 / lookups;
        constexpr int inserts = 2000;
        start = Clock::now();
        for (int i = 0; i < inserts; ++i)
            model.insert(0, "start\n");
        const double insertUs = secondsSince(start) * 1e6 / inserts;
        std::printf("%-10lld %22.1f %22.2f%s\n", static_cast<long long>(model.length() >> 20), lookupNs, insertUs,
                    sink == 42 ? " " : "");
    }
}

void memoryTable()
{
    std::printf("\n%-34s %12s %12s %12s\n", "memory", "text MB", "RSS MB", "budget MB");
    for (std::size_t lineLength : {7u, 80u}) {
        const std::string line = std::string(lineLength - 1, 'm') + "\n";
        const long before = residentKilobytes();
        auto *model = new TextModel;
        Offset lines = 0;
        while (model->length() < hundredMegabytes) {
            model->insert(model->length(), line);
            ++lines;
        }
        const double rss = static_cast<double>(residentKilobytes() - before) / 1024.0;
        const double text = static_cast<double>(model->length()) / (1 << 20);
        const double budget = text + 16.0 * static_cast<double>(lines) / (1 << 20);
        char what[64];
        std::snprintf(what, sizeof what, "100 MB of %zu-byte lines", lineLength);
        std::printf("%-34s %12.1f %12.1f %12.1f\n", what, text, rss, budget);
        delete model;
    }
}

void searchTable()
{
    TextModel model;
    const std::string line = "the quick brown fox 0123456789\n";
    std::string block;
    while (block.size() < (1u << 20))
        block += line;
    while (model.length() < hundredMegabytes)
        model.insert(model.length(), block);
    model.insert(model.length(), "a Needle at the end\n");
    std::printf("\n");
    for (bool caseSensitive : {true, false}) {
        const auto start = Clock::now();
        const Offset found = model.find(caseSensitive ? "Needle" : "nEEDLE", 0, model.length(), caseSensitive);
        const double seconds = secondsSince(start);
        row(caseSensitive ? "search 100 MB, match at the end, case-sensitive"
                          : "search 100 MB, match at the end, folding case",
            seconds, found > 0 ? "s" : "s MISS", "< 0.2 s");
    }
}

// Paint time of a full view whose lines are 1 MB long, at the start and scrolled to their ends.
void paintTable(HWND mle, QWidget &host)
{
    WinSendMsg(mle, MLM_DELETE, MPFROMLONG(0),
               MPFROMLONG(LONGFROMMR(WinSendMsg(mle, MLM_QUERYTEXTLENGTH, nullptr, nullptr))));
    const std::string wide = std::string(1 << 20, 'w') + "\tEND\n";
    for (int i = 0; i < 40; ++i)
        WinSendMsg(mle, MLM_INSERT, MPFROMP(wide.c_str()), nullptr);
    auto paints = [&](const char *what) {
        constexpr int rounds = 50;
        host.repaint();
        const auto start = Clock::now();
        for (int i = 0; i < rounds; ++i)
            host.repaint();
        row(what, secondsSince(start) * 1e3 / rounds, "ms", "one frame: 16 ms");
    };
    std::printf("\n");
    WinSendMsg(mle, MLM_SETFIRSTCHAR, MPFROMLONG(0), nullptr);
    WinSendMsg(mle, MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(0));
    paints("paint 40 lines of 1 MB, at their start");
    char end[] = "END";
    MLE_SEARCHDATA data{28, end, nullptr, 3, 0, 0, -1, 0};
    WinSendMsg(mle, MLM_SEARCH, MPFROMLONG(MLFSEARCH_SELECTMATCH | MLFSEARCH_CASESENSITIVE), MPFROMP(&data));
    paints("paint 40 lines of 1 MB, scrolled to their end");
}

// The search the Search dialog starts from the top of the text for a pattern only the last line
// holds, through the text control as the dialog sends it; the match is selected, not painted.
void searchesForTheLastLine(HWND mle, const char *text)
{
    for (bool caseSensitive : {false, true}) {
        char last[] = "last";
        MLE_SEARCHDATA data{28, last, nullptr, 4, 0, 0, -1, 0};
        const ULONG flags = MLFSEARCH_SELECTMATCH | (caseSensitive ? MLFSEARCH_CASESENSITIVE : 0);
        const auto start = Clock::now();
        const bool found = LONGFROMMR(WinSendMsg(mle, MLM_SEARCH, MPFROMLONG(flags), MPFROMP(&data))) != 0;
        const double ms = secondsSince(start) * 1e3;
        char what[96];
        std::snprintf(what, sizeof what, "search %s for its last line, %s", text,
                      caseSensitive ? "case-sensitive" : "folding case");
        row(what, ms, found ? "ms" : "ms MISS", "< 100 ms with its paint");
    }
}

// Paint time of a full screen freshly scrolled to the middle and to the end of texts as large as
// the scale runs show: 10M short lines (as `seq` writes them) and 1 GiB of 80-byte lines. Each
// sample scrolls to another screen first, so that nothing of the previous paint is reused.
void scaleTable(HWND mle, QWidget &host)
{
    auto clear = [&] {
        WinSendMsg(mle, MLM_DELETE, MPFROMLONG(0),
                   MPFROMLONG(LONGFROMMR(WinSendMsg(mle, MLM_QUERYTEXTLENGTH, nullptr, nullptr))));
    };
    auto fill = [&](auto &&nextLine, long long lines) {
        std::string block;
        for (long long line = 1; line <= lines; ++line) {
            nextLine(block, line);
            if (block.size() >= (1u << 20) || line == lines) {
                WinSendMsg(mle, MLM_INSERT, MPFROMP(block.c_str()), nullptr);
                block.clear();
            }
        }
    };
    auto paints = [&](const char *what, LONG firstLine) {
        constexpr int rounds = 20;
        constexpr LONG screen = 40; // more lines than the 600 pixels show
        double slowest = 0;
        double total = 0;
        for (int i = 0; i < rounds; ++i) {
            const LONG line = firstLine - (i % 2) * screen;
            const LONG at = LONGFROMMR(WinSendMsg(mle, MLM_CHARFROMLINE, MPFROMLONG(line), nullptr));
            WinSendMsg(mle, MLM_SETFIRSTCHAR, MPFROMLONG(at), nullptr);
            const auto start = Clock::now();
            host.repaint();
            const double ms = secondsSince(start) * 1e3;
            total += ms;
            slowest = std::max(slowest, ms);
        }
        char mean[96];
        char worst[96];
        std::snprintf(mean, sizeof mean, "%s (mean)", what);
        std::snprintf(worst, sizeof worst, "%s (slowest)", what);
        row(mean, total / rounds, "ms", "one frame: 16.7 ms");
        row(worst, slowest, "ms", "one frame: 16.7 ms");
    };
    auto middleAndEnd = [&](const char *text) {
        const LONG lines = LONGFROMMR(WinSendMsg(mle, MLM_LINEFROMCHAR, MPFROMLONG(-1), nullptr)) + 1;
        char what[96];
        std::snprintf(what, sizeof what, "paint a screen, %s, middle", text);
        paints(what, lines / 2);
        std::snprintf(what, sizeof what, "paint a screen, %s, end", text);
        paints(what, lines - 40);
    };
    std::printf("\n");
    clear();
    fill([](std::string &block, long long line) { block += std::to_string(line) + '\n'; }, 10'000'000);
    middleAndEnd("10M short lines");
    clear();
    const std::string line = std::string(79, '0') + '\n';
    const long long fileLines = (1LL << 30) / 80;
    fill([&](std::string &block, long long n) { block += n < fileLines ? line : "last" + line.substr(4); }, fileLines);
    middleAndEnd("1 GB of 80-byte lines");
    searchesForTheLastLine(mle, "1 GB");
    clear();
}

} // namespace

// With an argument (append, paint, accessibility, growth, memory, search, scale) only that part runs; scale,
// which builds a text of 1 GB, runs only when asked for.
int main(int argc, char **argv)
{
    const std::string only = argc > 1 ? argv[1] : "";
    auto wanted = [&](const char *part) { return only == part || (only.empty() && std::string(part) != "scale"); };
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const HAB hab = WinInitialize(0);
    WinCreateMsgQueue(hab, 1000);
    QWidget host;
    host.resize(800, 600);
    const HWND mle = windowing::createMleWindow(&host, HWND_DESKTOP, HWND_DESKTOP, FID_CLIENT,
                                                MLS_VSCROLL | MLS_HSCROLL | MLS_READONLY | WS_VISIBLE);
    windowing::widgetOf(mle)->setGeometry(0, 0, 800, 600);
    host.show();
    QApplication::processEvents();

    std::printf("%-58s %12s %-6s %s\n", "measure", "value", "unit", "target");
    if (wanted("append")) {
        appendThroughModel();
        appendReadsThroughModel();
        appendThroughControl(mle, shortLine, "append 1,000,000 lines of 7 bytes (control, batches of 40)");
        // The first run to 50 MB grows the process's memory; the runs after it reuse that.
        appendThroughControl(mle, plainLine, nullptr);
        appendThroughControl(mle, plainLine, "  the same, 50-byte lines");
        appendThroughControl(mle, locationLine, "  the same, 50-byte lines naming a location");
        appendThroughControl(mle, colouredLine, "  the same, lines with a colour and a window title", "");
        appendThroughControl(mle, hyperlinkLine, "  the same, lines with a terminal's hyperlink", "");
    }
    if (wanted("paint"))
        paintTable(mle, host);
    if (wanted("accessibility"))
        accessibilityTable(mle);
    if (wanted("growth"))
        growthTable();
    if (wanted("memory"))
        memoryTable();
    if (wanted("search"))
        searchTable();
    if (wanted("filter"))
        filterTable(mle);
    if (wanted("count"))
        matchCountTable(mle);
    if (wanted("scale"))
        scaleTable(mle, host);
    return 0;
}
