// SPDX-License-Identifier: MIT
#include "escapeSequences.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace textview {

namespace {

constexpr char bell = '\a';

struct Sequence {
    std::size_t end; // just behind it
    bool finished;
    std::string_view parameters; // of an SGR sequence
    bool sgr;
    bool hyperlink;          // ESC ] 8 ; params ; URI, ended by BEL or ESC backslash
    std::string_view target; // its URI: empty where a link ends
};

// A sequence that is neither SGR nor a hyperlink.
Sequence sequenceTo(std::size_t end, bool finished) { return {end, finished, {}, false, false, {}}; }

// The operating system command of a string sequence: a hyperlink is "8;params;URI".
Sequence withHyperlink(Sequence sequence, std::string_view command)
{
    if (command.substr(0, 2) != "8;")
        return sequence;
    const std::size_t uri = command.find(';', 2);
    if (uri == std::string_view::npos)
        return sequence;
    sequence.hyperlink = true;
    sequence.target = command.substr(uri + 1);
    return sequence;
}

bool between(char c, char low, char high) { return c >= low && c <= high; }

// The sequence that begins with the ESC at bytes[at], scanned over a whole text at once: the
// -pty reader (sources/terminalLine.cpp) has a byte-at-a-time state machine of its own, since
// its sequences may be split between reads and act on the line being built. A byte that cannot continue it (a line
// feed, another ESC, any control) ends it there and stays text: a broken sequence never swallows
// the text behind it, and at the latest a line's end closes it.
Sequence scanSequence(std::string_view bytes, std::size_t at)
{
    const std::size_t n = bytes.size();
    std::size_t i = at + 1;
    if (i >= n)
        return sequenceTo(n, false);
    const char kind = bytes[i++];
    if (kind == '[') {
        const std::size_t parametersStart = i;
        while (i < n && between(bytes[i], 0x30, 0x3f))
            ++i;
        const std::size_t parametersEnd = i;
        while (i < n && between(bytes[i], 0x20, 0x2f))
            ++i;
        if (i >= n)
            return sequenceTo(n, false);
        if (!between(bytes[i], 0x40, 0x7e))
            return sequenceTo(i, true);
        const std::string_view parameters = bytes.substr(parametersStart, parametersEnd - parametersStart);
        // Private forms (ESC [ > ... m and the like) are other things than colours.
        const bool isSgr = bytes[i] == 'm' && parametersEnd == i &&
                           parameters.find_first_of("<=>?") == std::string_view::npos;
        return {i + 1, true, parameters, isSgr, false, {}};
    }
    if (opensString(kind)) {
        // A string (title, hyperlink, device control) up to BEL or ESC backslash.
        const std::size_t stringStart = i;
        auto ended = [&](std::size_t end) {
            const Sequence sequence = sequenceTo(end, true);
            return kind == ']' ? withHyperlink(sequence, bytes.substr(stringStart, i - stringStart)) : sequence;
        };
        for (; i < n; ++i) {
            if (bytes[i] == bell)
                return ended(i + 1);
            if (bytes[i] == escape)
                return i + 1 >= n ? sequenceTo(n, false) : ended(bytes[i + 1] == '\\' ? i + 2 : i);
            if (bytes[i] == '\n')
                return sequenceTo(i, true);
        }
        return sequenceTo(n, false);
    }
    if (between(kind, 0x20, 0x2f)) { // character sets and the like: ESC ( B
        while (i < n && between(bytes[i], 0x20, 0x2f))
            ++i;
        if (i >= n)
            return sequenceTo(n, false);
        return between(bytes[i], 0x30, 0x7e) ? sequenceTo(i + 1, true) : sequenceTo(i, true);
    }
    if (between(kind, 0x30, 0x7e)) // ESC 7, ESC =, ESC M ...
        return sequenceTo(i, true);
    return sequenceTo(at + 1, true); // a lone ESC
}

// Calls text(view) for each visible run and sequence(sequence) for each SGR sequence and
// hyperlink, in order.
template <class Text, class Found>
void walkEscapes(std::string_view bytes, Text &&text, Found &&sequenceFound)
{
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const void *hit = std::memchr(bytes.data() + pos, escape, bytes.size() - pos);
        const std::size_t at = hit ? static_cast<std::size_t>(static_cast<const char *>(hit) - bytes.data())
                                   : bytes.size();
        if (at > pos)
            text(bytes.substr(pos, at - pos));
        if (at == bytes.size())
            return;
        const Sequence sequence = scanSequence(bytes, at);
        if (sequence.sgr || sequence.hyperlink)
            sequenceFound(sequence);
        pos = sequence.end;
    }
}

constexpr int parameterLimit = 32;
constexpr int valueLimit = 65535;

// One parameter with its colon-separated parts ("38:2::255:0:0" is one parameter of six).
struct Parameter {
    std::array<int, 6> parts{};
    int count = 0;
};

int splitParameters(std::string_view text, std::array<Parameter, parameterLimit> &out)
{
    int count = 0;
    Parameter current;
    current.count = 1;
    for (const char c : text) {
        if (c == ';') {
            if (count < parameterLimit)
                out[static_cast<std::size_t>(count++)] = current;
            current = Parameter{};
            current.count = 1;
        } else if (c == ':') {
            if (current.count < static_cast<int>(current.parts.size()))
                ++current.count;
        } else if (between(c, '0', '9')) {
            int &value = current.parts[static_cast<std::size_t>(current.count - 1)];
            value = std::min(valueLimit, value * 10 + (c - '0'));
        }
    }
    if (count < parameterLimit)
        out[static_cast<std::size_t>(count++)] = current;
    return count;
}

// An extended colour from values (after the 38 or 48): 5;n or 2;r;g;b. Returns how many values
// it took, and leaves colour alone when they do not make a colour.
int extendedColour(const int *values, int available, Colour &colour)
{
    if (available < 1)
        return 0;
    if (values[0] == 5) {
        if (available < 2)
            return available;
        if (values[1] <= 255)
            colour = {Colour::indexed, static_cast<std::uint32_t>(values[1])};
        return 2;
    }
    if (values[0] == 2) {
        if (available < 4)
            return available;
        if (values[1] <= 255 && values[2] <= 255 && values[3] <= 255)
            colour = {Colour::rgb, static_cast<std::uint32_t>(values[1] << 16 | values[2] << 8 | values[3])};
        return 4;
    }
    return 1;
}

void setFlag(TextStyle &style, std::uint8_t flag, bool on)
{
    style.flags = static_cast<std::uint8_t>(on ? style.flags | flag : style.flags & ~flag);
}

} // namespace

void applySgr(TextStyle &style, std::string_view text)
{
    std::array<Parameter, parameterLimit> parameters;
    const int count = splitParameters(text, parameters);
    for (int k = 0; k < count; ++k) {
        const Parameter &p = parameters[static_cast<std::size_t>(k)];
        const int code = p.parts[0];
        if (code == 38 || code == 48) {
            Colour &colour = code == 38 ? style.foreground : style.background;
            if (p.count > 1) {
                // Colon form; the 24-bit one may carry a colour-space id before r:g:b.
                const bool spaceId = p.parts[1] == 2 && p.count == 6;
                int values[4] = {p.parts[1], 0, 0, 0};
                for (int v = 1; v < 4; ++v)
                    values[v] = p.parts[static_cast<std::size_t>(std::min(v + 1 + (spaceId ? 1 : 0), 5))];
                extendedColour(values, p.count - 1 - (spaceId ? 1 : 0), colour);
            } else {
                int values[4] = {};
                int available = 0;
                for (; available < 4 && k + 1 + available < count; ++available)
                    values[available] = parameters[static_cast<std::size_t>(k + 1 + available)].parts[0];
                k += extendedColour(values, available, colour);
            }
            continue;
        }
        if (code >= 30 && code <= 37)
            style.foreground = {Colour::indexed, static_cast<std::uint32_t>(code - 30)};
        else if (code >= 90 && code <= 97)
            style.foreground = {Colour::indexed, static_cast<std::uint32_t>(code - 90 + 8)};
        else if (code >= 40 && code <= 47)
            style.background = {Colour::indexed, static_cast<std::uint32_t>(code - 40)};
        else if (code >= 100 && code <= 107)
            style.background = {Colour::indexed, static_cast<std::uint32_t>(code - 100 + 8)};
        else
            switch (code) {
            case 0:
                style = {};
                break;
            case 1:
                setFlag(style, bold, true);
                break;
            case 2:
                setFlag(style, faint, true);
                break;
            case 3:
                setFlag(style, italic, true);
                break;
            case 4: // 4:0 is "no underline"; the other underline styles draw as one line
                setFlag(style, underline, p.count == 1 || p.parts[1] != 0);
                break;
            case 7:
                setFlag(style, reverse, true);
                break;
            case 9:
                setFlag(style, strikeOut, true);
                break;
            case 21:
                setFlag(style, underline, true);
                break;
            case 22:
                setFlag(style, bold | faint, false);
                break;
            case 23:
                setFlag(style, italic, false);
                break;
            case 24:
                setFlag(style, underline, false);
                break;
            case 27:
                setFlag(style, reverse, false);
                break;
            case 29:
                setFlag(style, strikeOut, false);
                break;
            case 39:
                style.foreground = {};
                break;
            case 49:
                style.background = {};
                break;
            default: // blinking, hidden, fonts: not drawn
                break;
            }
    }
}

void stripEscapes(std::string_view bytes, std::string &visible, std::vector<StyledRange> &styles,
                  std::vector<LinkedRange> *links)
{
    visible.reserve(visible.size() + bytes.size());
    TextStyle style;
    auto runStart = static_cast<std::int64_t>(visible.size());
    auto close = [&] {
        const auto end = static_cast<std::int64_t>(visible.size());
        if (style.isPlain() || end == runStart)
            return;
        if (!styles.empty() && styles.back().end == runStart && styles.back().style == style)
            styles.back().end = end;
        else
            styles.push_back({runStart, end, style});
    };
    std::string_view target;
    auto linkStart = runStart;
    auto closeLink = [&] {
        const auto end = static_cast<std::int64_t>(visible.size());
        if (links != nullptr && !target.empty() && end > linkStart)
            links->push_back({linkStart, end, std::string(target)});
    };
    walkEscapes(
        bytes, [&](std::string_view text) { visible.append(text); },
        [&](const Sequence &sequence) {
            if (sequence.hyperlink) {
                closeLink();
                target = sequence.target;
                linkStart = static_cast<std::int64_t>(visible.size());
                return;
            }
            TextStyle next = style;
            applySgr(next, sequence.parameters);
            if (next == style)
                return;
            close();
            style = next;
            runStart = static_cast<std::int64_t>(visible.size());
        });
    close();
    closeLink();
}

TextStyle styleAfter(TextStyle style, std::string_view bytes)
{
    walkEscapes(
        bytes, [](std::string_view) {},
        [&](const Sequence &sequence) {
            if (sequence.sgr)
                applySgr(style, sequence.parameters);
        });
    return style;
}

std::size_t unfinishedEscapeLength(std::string_view bytes)
{
    const void *hit = memrchr(bytes.data(), escape, bytes.size());
    if (!hit)
        return 0;
    const auto at = static_cast<std::size_t>(static_cast<const char *>(hit) - bytes.data());
    return scanSequence(bytes, at).finished ? 0 : bytes.size() - at;
}

namespace {

void appendColour(std::string &out, const Colour &colour, int base)
{
    if (colour.kind == Colour::indexed && colour.value < 8)
        out += std::to_string(base + static_cast<int>(colour.value));
    else if (colour.kind == Colour::indexed && colour.value < 16)
        out += std::to_string(base + 60 + static_cast<int>(colour.value) - 8);
    else if (colour.kind == Colour::indexed)
        out += std::to_string(base + 8) + ";5;" + std::to_string(colour.value);
    else
        out += std::to_string(base + 8) + ";2;" + std::to_string(colour.value >> 16) + ";" +
               std::to_string(colour.value >> 8 & 0xff) + ";" + std::to_string(colour.value & 0xff);
    out += ';';
}

} // namespace

std::string restoringSgr(const TextStyle &style)
{
    if (style.isPlain())
        return {};
    std::string out = "\x1b[";
    static constexpr std::pair<std::uint8_t, const char *> flagCodes[] = {
        {bold, "1;"}, {faint, "2;"}, {italic, "3;"}, {underline, "4;"}, {reverse, "7;"}, {strikeOut, "9;"},
    };
    for (const auto &[flag, code] : flagCodes)
        if (style.flags & flag)
            out += code;
    if (style.foreground.kind != Colour::standard)
        appendColour(out, style.foreground, 30);
    if (style.background.kind != Colour::standard)
        appendColour(out, style.background, 40);
    out.back() = 'm';
    return out;
}

} // namespace textview
