// SPDX-License-Identifier: MIT
#include "paintLog.h"

#include <cstdlib>
#include <ctime>

namespace textview {

std::FILE *paintLog()
{
    static std::FILE *const log = [] {
        const char *path = std::getenv("STRIMBLE_BENCH_PAINT_LOG");
        return path != nullptr && *path != '\0' ? std::fopen(path, "a") : nullptr;
    }();
    return log;
}

// Flushed at once: the harness reads the log while the program runs and may kill it.
void logPaint(std::FILE *log, std::string_view lastVisibleLine)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::fprintf(log, "%lld%09ld %.*s\n", static_cast<long long>(now.tv_sec), now.tv_nsec,
                 static_cast<int>(lastVisibleLine.size()), lastVisibleLine.data());
    std::fflush(log);
}

} // namespace textview
