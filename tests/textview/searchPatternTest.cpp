// SPDX-License-Identifier: MIT
// The folded text search of the filter and the search dialog finds, from every place, what
// looking for the folded pattern in the folded line finds: over lines long and short, with the
// pattern's first and last bytes in either case, and Latin-1 letters in UTF-8 among them.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "caseFold.h"
#include "searchPattern.h"

namespace {

TEST(FoldedSearch, FindsWhatTheFoldedLineHolds)
{
    const std::vector<std::string> pieces = {"e", "E",        "r",        "R", "o", "x",
                                             " ", "\xc3\xa9", "\xc3\x89", "t", "T", "error"};
    const std::vector<std::string> patterns = {"error", "ERROR", "er", "e", "rr", "\xc3\x89t\xc3\x89", "t\xc3\xa9"};
    std::mt19937 random(20261218);
    for (const std::string &pattern : patterns) {
        textview::SearchPattern search;
        ASSERT_TRUE(search.set(pattern, false, false));
        const std::string folded = textview::foldText(pattern);
        for (int round = 0; round < 300; ++round) {
            std::string line;
            const auto count = random() % 40;
            for (unsigned i = 0; i < count; ++i)
                line += pieces[random() % pieces.size()];
            const std::string foldedLine = textview::foldText(line);
            for (std::size_t from = 0; from <= line.size(); ++from) {
                const std::size_t expected = foldedLine.find(folded, from);
                const textview::SearchPattern::Match found = search.find(line, from);
                ASSERT_EQ(found.start, expected == std::string::npos ? -1 : static_cast<std::ptrdiff_t>(expected))
                    << "'" << line << "' for '" << pattern << "' from " << from;
            }
        }
    }
}

} // namespace
