// SPDX-License-Identifier: MIT
// The count of the search's matches, made line by line in the background: for every 64 lines a
// word with a bit for each line that holds a match, and the number of their matches. A million
// lines take 200 KB. Text that changes from a line on is counted again from that line's word.
#pragma once

#include <cstdint>
#include <vector>

namespace textview {

class MatchCount {
public:
    using Line = std::int64_t;

    void restart() { forgetFrom(0); }
    // The lines from line on are to be counted again (and some before it, back to its word's).
    void forgetFrom(Line line);
    // Lines [0, counted()) are counted.
    Line counted() const { return counted_; }
    // The matches of the line counted() holds.
    void push(std::int64_t matches);
    std::int64_t total() const { return total_; }
    // The first line of the word that line (a counted one) belongs to, and the matches before it.
    Line wordStart(Line line) const { return line / wordLines * wordLines; }
    std::int64_t before(Line line) const;
    // Whether a counted line in [from, to) holds a match.
    bool anyIn(Line from, Line to) const;
    bool holds(Line line) const { return line < counted_ && anyIn(line, line + 1); }

private:
    static constexpr Line wordLines = 64;

    std::vector<std::uint64_t> words_;
    std::vector<std::int64_t> counts_; // the matches of each word's lines
    Line counted_ = 0;
    std::int64_t total_ = 0;
};

} // namespace textview
