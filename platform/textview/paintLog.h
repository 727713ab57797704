// SPDX-License-Identifier: MIT
// For the benchmarks only: when STRIMBLE_BENCH_PAINT_LOG names a file, every paint of a text view
// appends "<CLOCK_REALTIME ns> <bytes of the last visible line>\n" to it, so that a harness can
// tell when a written line reached the screen and how often the view paints. Off otherwise.
#pragma once

#include <cstdio>
#include <string_view>

namespace textview {

// The open log, or null when the environment names none; looked up once.
std::FILE *paintLog();
void logPaint(std::FILE *log, std::string_view lastVisibleLine);

} // namespace textview
