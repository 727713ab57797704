// SPDX-License-Identifier: MIT
#include "tests/system/childHarness.h"

#include <filesystem>
#include <gtest/gtest.h>

// Starts a child with its output and error in a pipe, then reads that pipe and collects the end
// codes of the child's tree. The words go into one argument block, startChild redirects 1 and 2
// just for the start, and the caller gets the pipe's read end and the id to wait on. The caller
// closes the read end.
std::string argumentBlock(const std::vector<std::string> &words)
{
    std::string block = words.at(0);
    block += '\0';
    for (size_t i = 1; i < words.size(); ++i) {
        if (i > 1)
            block += ' ';
        // The call without a buffer gives the encoded length, and the second call fills a string
        // of that size.
        std::string encoded(dosEncodeArgument(words[i].c_str(), nullptr), '\0');
        dosEncodeArgument(words[i].c_str(), encoded.data());
        block += encoded;
    }
    block += '\0';
    block += '\0';
    return block;
}

StartedChild startChild(const std::vector<std::string> &words)
{
    HFILE saveOut = 0xFFFFFFFF, saveErr = 0xFFFFFFFF, readEnd = 0, writeEnd = 0;
    DosDupHandle(1, &saveOut);
    DosDupHandle(2, &saveErr);
    EXPECT_EQ(DosCreatePipe(&readEnd, &writeEnd, 8192), NO_ERROR);
    HFILE standard = 1;
    DosDupHandle(writeEnd, &standard);
    standard = 2;
    DosDupHandle(writeEnd, &standard);
    // With this handle closed and 1 and 2 restored below, the child's side alone keeps the pipe
    // open; a write end left here would keep readToEnd from ever seeing the end.
    DosClose(writeEnd);

    StartedChild child;
    char objectName[256] = {};
    RESULTCODES codes{};
    const std::string block = argumentBlock(words);
    child.rc = DosExecPgm(objectName, sizeof objectName, EXEC_ASYNC, block.data(), nullptr, &codes,
                          words.at(0).c_str());
    child.objectName = objectName;
    child.id = codes.codeTerminate;
    child.output = readEnd;

    standard = 2;
    DosDupHandle(saveErr, &standard);
    standard = 1;
    DosDupHandle(saveOut, &standard);
    DosClose(saveErr);
    DosClose(saveOut);
    return child;
}

StartedChild startShell(const std::string &script) { return startChild({"sh", "-c", script}); }

std::string readLine(HFILE hf)
{
    std::string line;
    char c;
    ULONG got = 0;
    // Takes one byte at a time, so that what follows the newline stays in the pipe for the next
    // read.
    while (DosRead(hf, &c, 1, &got) == NO_ERROR && got == 1 && c != '\n')
        line += c;
    return line;
}

std::string readToEnd(HFILE hf)
{
    std::string all;
    char buffer[4096];
    ULONG got = 0;
    while (DosRead(hf, buffer, sizeof buffer, &got) == NO_ERROR && got > 0)
        all.append(buffer, got);
    return all;
}

RESULTCODES waitForTree(PID id)
{
    RESULTCODES codes{};
    PID whoDied = 0;
    EXPECT_EQ(DosWaitChild(DCWA_PROCESSTREE, DCWW_WAIT, &codes, &whoDied, id), NO_ERROR);
    return codes;
}

bool processExists(long pid) { return std::filesystem::exists("/proc/" + std::to_string(pid)); }
