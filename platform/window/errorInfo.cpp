// SPDX-License-Identifier: MIT
// The calling thread's last failure, handed out as the block the error report reads.
#include <cstdlib>
#include <cstring>
#include <string>

#include "window.h"

namespace {

struct LastError {
    std::string text;
    bool pending = false;
};

thread_local LastError lastError;

constexpr ULONG ERRORID_FAILED = 0x1001; // one id for every failure: the text tells them apart

} // namespace

namespace windowing {

void setLastError(const std::string &text)
{
    lastError.text = text;
    lastError.pending = true;
}

void setLastError(const char *text)
{
    lastError.text.assign(text); // no allocation once the buffer has grown: readers retry often
    lastError.pending = true;
}

} // namespace windowing

PERRINFO WinGetErrorInfo(HAB)
{
    if (!lastError.pending)
        return nullptr;
    const std::string &text = lastError.text;
    const std::size_t tableOffset = sizeof(ERRINFO);
    const std::size_t textOffset = tableOffset + sizeof(USHORT);
    const std::size_t size = textOffset + text.size() + 1;
    auto *block = static_cast<unsigned char *>(std::calloc(1, size));
    if (block == nullptr)
        return nullptr;
    ERRINFO head{};
    head.cbFixedErrInfo = sizeof(ERRINFO);
    head.idError = ERRORID_FAILED;
    head.cDetailLevel = 0;
    head.offaoffszMsg = static_cast<ULONG>(tableOffset);
    head.offBinaryData = 0;
    std::memcpy(block, &head, sizeof head);
    const auto offset = static_cast<USHORT>(textOffset);
    std::memcpy(block + tableOffset, &offset, sizeof offset);
    std::memcpy(block + textOffset, text.c_str(), text.size() + 1);
    lastError.pending = false;
    return reinterpret_cast<PERRINFO>(block);
}

BOOL WinFreeErrorInfo(PERRINFO perrinfo)
{
    std::free(perrinfo);
    return TRUE;
}
