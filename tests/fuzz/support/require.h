// SPDX-License-Identifier: MIT
// The fuzz targets' check: a broken property ends the run as a crash, which libFuzzer keeps
// as an artifact and the replay reports as a failure.
#pragma once

#include <cstdio>
#include <cstdlib>

inline void require(bool holds, const char *what)
{
    if (!holds) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}
