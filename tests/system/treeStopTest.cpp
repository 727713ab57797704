// SPDX-License-Identifier: MIT
// A gentle stop of a child's tree: SIGTERM to every process of it, SIGKILL after the grace.
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "tests/system/childHarness.h"

namespace {

using clock = std::chrono::steady_clock;

// A child and its grandchild, each writing its last words on SIGTERM.
const char *trappingTree =
    "trap 'echo child bye; exit 5' TERM\n"
    "sh -c 'trap \"echo grandchild bye; exit 0\" TERM; echo ready; "
    "while :; do sleep 0.05; done' &\n"
    "echo ready\n"
    "while :; do sleep 0.05; done\n";

// Ignores SIGTERM, as does everything it starts (an ignored signal stays ignored across exec).
const char *deafTree = "trap '' TERM; sleep 1000 & echo $!; echo $$; while :; do sleep 0.05; done";

TEST(TreeStop, EveryProcessWritesItsLastWordsAndTheTreeEndsByItself)
{
    StartedChild child = startShell(trappingTree);
    ASSERT_EQ(child.rc, NO_ERROR);
    EXPECT_EQ(readLine(child.output), "ready");
    EXPECT_EQ(readLine(child.output), "ready");
    ASSERT_EQ(DosStopProcessTree(child.id, 60000), NO_ERROR);
    // The shells also say that a sleep of theirs was terminated.
    const std::string lastWords = readToEnd(child.output);
    EXPECT_NE(lastWords.find("child bye\n"), std::string::npos) << lastWords;
    EXPECT_NE(lastWords.find("grandchild bye\n"), std::string::npos) << lastWords;
    const RESULTCODES codes = waitForTree(child.id);
    EXPECT_EQ(codes.codeTerminate, TC_EXIT);
    EXPECT_EQ(codes.codeResult, 5u);
    DosClose(child.output);
}

TEST(TreeStop, WhatIgnoresSigtermIsKilledOnceTheGraceIsOver)
{
    StartedChild child = startShell(deafTree);
    ASSERT_EQ(child.rc, NO_ERROR);
    const long grandchild = std::stol(readLine(child.output));
    const long shell = std::stol(readLine(child.output));
    const auto asked = clock::now();
    ASSERT_EQ(DosStopProcessTree(child.id, 400), NO_ERROR);
    const RESULTCODES codes = waitForTree(child.id);
    EXPECT_GE(clock::now() - asked, std::chrono::milliseconds(400));
    EXPECT_EQ(codes.codeTerminate, TC_KILLPROCESS);
    EXPECT_FALSE(processExists(grandchild));
    EXPECT_FALSE(processExists(shell));
    DosClose(child.output);
}

// The program that asked for the stop dies by SIGKILL within the grace: the tree's helper
// still kills what is left when the grace is over.
TEST(TreeStop, TheKillComesEvenWhenTheStarterDiesDuringTheGrace)
{
    HFILE readEnd = 0, writeEnd = 0;
    ASSERT_EQ(DosCreatePipe(&readEnd, &writeEnd, 8192), NO_ERROR);
    int go[2], asked[2]; // the tree is ready: stop it; the stop is asked for
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(asked), 0);
    const pid_t starter = fork();
    if (starter == 0) {
        HFILE standard = 1;
        DosDupHandle(writeEnd, &standard);
        RESULTCODES codes{};
        const std::string block = argumentBlock({"sh", "-c", deafTree});
        DosExecPgm(nullptr, 0, EXEC_ASYNC, block.data(), nullptr, &codes, "sh");
        char byte = 0;
        if (read(go[0], &byte, 1) == 1 && DosStopProcessTree(codes.codeTerminate, 300) == NO_ERROR)
            (void)!write(asked[1], &byte, 1);
        for (;;)
            pause();
    }
    DosClose(writeEnd);
    const long grandchild = std::stol(readLine(readEnd));
    const long shell = std::stol(readLine(readEnd));
    char byte = 1;
    ASSERT_EQ(write(go[1], &byte, 1), 1);
    EXPECT_EQ(read(asked[0], &byte, 1), 1);
    kill(starter, SIGKILL);
    waitpid(starter, nullptr, 0);
    const auto deadline = clock::now() + std::chrono::seconds(20);
    for (long pid : {grandchild, shell}) {
        while (processExists(pid) && clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_FALSE(processExists(pid)) << pid;
    }
    DosClose(readEnd);
    for (int fd : {go[0], go[1], asked[0], asked[1]})
        close(fd);
}

} // namespace
