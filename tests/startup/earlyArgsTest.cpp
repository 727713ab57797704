// SPDX-License-Identifier: MIT
// What main learns before the window system starts: the terminal's requests and placement.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "startup/commandLine.h"

namespace {

struct EarlyCase {
    std::vector<std::string> args;
    bool help, version, placement;
};

class EarlyArgsTest : public testing::TestWithParam<EarlyCase> {};

TEST_P(EarlyArgsTest, ReadsTheSecondPassGrammar)
{
    EarlyCase c = GetParam();
    std::vector<char *> argv{const_cast<char *>("strimble")};
    for (std::string &arg : c.args)
        argv.push_back(arg.data());
    const earlyArgs found = dbgEarlyArgs(static_cast<LONG>(argv.size()), argv.data());
    EXPECT_EQ(found.help, c.help);
    EXPECT_EQ(found.version, c.version);
    EXPECT_EQ(found.placement, c.placement);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EarlyArgsTest,
    testing::Values(EarlyCase{{}, false, false, false}, EarlyCase{{"--help"}, true, false, false},
                    EarlyCase{{"file", "--version"}, false, true, false},
                    EarlyCase{{"-help", "-h", "-?", "/info"}, false, false, false}, // the window's own help forms
                    EarlyCase{{"-exec", "ls", "--help"}, false, false, false},      // the child's argument
                    EarlyCase{{"-tail", "--help"}, false, false, false},            // a value, not a request
                    EarlyCase{{"-geometry", "400x300+5+5"}, false, false, true},
                    EarlyCase{{"-g"}, false, false, false}, // a missing value drops it
                    EarlyCase{{"-bl"}, false, false, true},
                    EarlyCase{{"-font", "-bl"}, false, false, false}, // a font named "-bl"
                    EarlyCase{{"-e", "make", "-bl"}, false, false, false}, EarlyCase{{"-be"}, false, false, true},
                    EarlyCase{{"-exec", "make", "-behind"}, false, false, true} // the first pass sees it too
                    ));

} // namespace
