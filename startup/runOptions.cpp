// SPDX-License-Identifier: MIT
// The options that shape the child's runs: -watch, -grace, -respawn.
#include <cstdlib>
#include <string>

#include "startup/postParseSteps.h"

namespace {

// Tells a given -grace from none, which childGraceMs cannot: 0 is both its start value and a valid
// setting. setGrace raises it only for an accepted value, and reportChildOptionsWithoutChild reads
// it after the options are parsed.
bool graceGiven = false;

} // namespace

void addWatchPath(PSZ path, LONG argc)
{
    if (watchPaths == nullptr) {
        watchPaths = new PSZ[argc];
    }
    watchPaths[watchCount++] = path;
}

void setGrace(PCSZ seconds, winInfo *pwi)
{
    char *end = nullptr;
    const double value = std::strtod(seconds, &end);
    // Trailing characters fail as well as a missing number, so "5s" is refused. The negated range
    // test also turns away NaN, for which both comparisons are false.
    if (end == seconds || *end != '\0' || !(value >= 0 && value <= 86400)) {
        insertText(pwi->hwndEdit,
                   ("\n--option -grace: not a number of seconds: " + std::string(seconds) + "--\n").c_str());
        return;
    }
    graceGiven = true;
    // Rounds to the nearest millisecond: 0.0126 becomes 13.
    childGraceMs = static_cast<ULONG>(value * 1000 + 0.5);
}

void reportChildOptionsWithoutChild(winInfo *pwi)
{
    const struct {
        bool given;
        PCSZ report;
    } childOptions[] = {
        {watchCount != 0, "\n--option -watch needs -exec--\n"},
        {graceGiven, "\n--option -grace needs -exec--\n"},
        {childRespawn != FALSE, "\n--option -respawn needs -exec--\n"},
    };
    for (const auto &option : childOptions) {
        if (option.given) {
            insertText(pwi->hwndEdit, option.report);
        }
    }
}
