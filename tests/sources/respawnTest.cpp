// SPDX-License-Identifier: MIT
// The pauses before a child that ended by itself starts again, with the runs' lengths given.
#include <gtest/gtest.h>
#include <vector>

#include "sources/sources.h"

namespace {

struct Step {
    ULONG ranMs;
    ULONG pauseMs;
};

TEST(Respawn, PausesDoubleWhileRunsEndQuicklyAndStartOverAfterALongRun)
{
    const std::vector<Step> steps = {
        {50, 1000},  {9999, 2000}, {0, 4000},     {10, 8000},  {10, 16000},    {10, 32000},
        {10, 60000}, {10, 60000},  {10000, 1000}, {200, 2000}, {600000, 1000},
    };
    backOff state{};
    for (const Step &step : steps)
        EXPECT_EQ(nextPause(&state, step.ranMs), step.pauseMs) << "after a run of " << step.ranMs << " ms";
    state = backOff{};
    EXPECT_EQ(nextPause(&state, 10), 1000u) << "a restart asked for starts the pauses over";
}

} // namespace
