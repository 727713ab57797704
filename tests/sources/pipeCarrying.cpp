// SPDX-License-Identifier: MIT
#include "tests/sources/pipeCarrying.h"

#include <chrono>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <thread>

#include "doscalls.h"

// A detached thread paces its writes by polling the pipe's fill level, so piece boundaries become
// read boundaries.
HFILE pipeCarrying(const std::vector<std::string> &pieces)
{
    HFILE readEnd = 0, writeEnd = 0;
    EXPECT_EQ(DosCreatePipe(&readEnd, &writeEnd, 8192), NO_ERROR);
    // Both captures are copies because the detached thread outlives this call.
    std::thread([pieces, writeEnd] {
        for (const std::string &bytes : pieces) {
            // Either end tells how much the pipe holds.
            int unread = 0;
            while (ioctl(static_cast<int>(writeEnd), FIONREAD, &unread) == 0 && unread > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // A write may take only part of a piece, so the next one resumes at `done`.
            for (size_t done = 0; done < bytes.size();) {
                ULONG written = 0;
                if (DosWrite(writeEnd, bytes.data() + done, static_cast<ULONG>(bytes.size() - done), &written) !=
                    NO_ERROR)
                    break;
                done += written;
            }
        }
        // Bytes still unread stay readable; the reader meets end of file behind them.
        DosClose(writeEnd);
    }).detach();
    return readEnd;
}
