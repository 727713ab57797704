// SPDX-License-Identifier: MIT
// The error-information block: any failure text (the first byte picks the setter that takes a
// C string, which ends at a NUL) must come back through the block's offset table exactly as
// the error report reads it, once; then the real report reads and frees a block of its own.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "startup/winInfo.h"
#include "tests/fuzz/support/require.h"
#include "window.h"

namespace {

// The report writes to standard output; the run's own output must stay readable.
void reportQuietly(PCSZ step)
{
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int sink = open("/dev/null", O_WRONLY | O_CLOEXEC);
    require(saved >= 0 && sink >= 0 && dup2(sink, STDOUT_FILENO) == STDOUT_FILENO, "standard output");
    AbortDbg(NULLHANDLE, NULLHANDLE, step);
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    close(sink);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
    const bool asCString = data[0] & 1;
    if (asCString)
        windowing::setLastError(text.c_str());
    else
        windowing::setLastError(text);

    PERRINFO info = WinGetErrorInfo(NULLHANDLE);
    require(info != nullptr, "a failure gives a block");
    const char *block = reinterpret_cast<const char *>(info);
    require(info->offaoffszMsg >= sizeof(ERRINFO), "the offset table lies behind the fixed part");
    USHORT offset = 0;
    std::memcpy(&offset, block + info->offaoffszMsg, sizeof offset);
    require(offset >= info->offaoffszMsg + sizeof offset, "the text lies behind the table");
    require(std::strcmp(block + offset, text.c_str()) == 0, "the message is the failure's text");
    WinFreeErrorInfo(info);
    require(WinGetErrorInfo(NULLHANDLE) == nullptr, "a block is handed out once");

    windowing::setLastError(text);
    reportQuietly(asCString ? "step" : "");
    require(WinGetErrorInfo(NULLHANDLE) == nullptr, "the report takes the block");
    return 0;
}
