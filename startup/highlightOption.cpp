// SPDX-License-Identifier: MIT
// -highlight "<pattern>=<colour>": a rule for the text control; one it refuses is reported in the
// view, and the others go on.
#include <string>

#include "startup/postParseSteps.h"

void addHighlight(PCSZ rule, winInfo *pwi)
{
    static const char *const reasons[] = {"", "no =colour after the pattern", "not a colour",
                                          "not a regular expression"};
    const LONG error = LONGFROMMR(WinSendMsg(pwi->hwndEdit, MLM_ADDHIGHLIGHT, MPFROMP(rule), MPVOID()));
    if (error > 0 && error < 4) {
        insertText(
            pwi->hwndEdit,
            ("\n--option -highlight: " + std::string(reasons[error]) + ": " + std::string(rule) + "--\n").c_str());
    }
}
