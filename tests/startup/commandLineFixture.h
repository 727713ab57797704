// SPDX-License-Identifier: MIT
// Runs the command-line passes on the program's own window, with files made for the test.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "startup/commandLine.h"
#include "tests/support/labelledRow.h"
#include "tests/view/mainWindowFixture.h"

class CommandLineTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        char pattern[] = "/tmp/strimble-cmdline-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }

    void TearDown() override
    {
        for (const std::string &file : files) {
            unlink(file.c_str());
        }
        files.clear();
        rmdir(dir.c_str());
        // A run parses one command line and keeps these to its end; a test parses several.
        delete[] childArgs;
        childArgs = nullptr;
        MainWindowTest::TearDown();
    }

    std::string makeFile(const std::string &name, const std::string &content)
    {
        std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary) << content;
        files.push_back(path);
        return path;
    }

    // Both passes around the window's creation, as main runs them. The arguments live as long
    // as the test: the font option keeps a pointer into them.
    void run(const std::vector<std::string> &arguments)
    {
        args.assign({"strimble"});
        args.insert(args.end(), arguments.begin(), arguments.end());
        argv.clear();
        for (std::string &arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        const LONG argc = static_cast<LONG>(args.size());
        dbgPreParseArgs(argc, argv.data(), &wi);
        createMainWindow();
        dbgPostParseArgs(argc, argv.data(), &wi);
    }

    // The last count bytes of the view's text, without copying all of it.
    static std::string viewEnd(size_t count)
    {
        const LONG length = send(MLM_QUERYTEXTLENGTH);
        const LONG from = std::max<LONG>(0, length - static_cast<LONG>(count));
        auto *text = static_cast<char *>(
            WinSendMsg(wi.hwndEdit, MLM_QUERYTEXT, MPFROMLONG(from), MPFROMLONG(length - from)));
        std::string end(text);
        delete[] text;
        return end;
    }

    static bool nothingQueued()
    {
        QMSG qmsg;
        return !WinPeekMsg(hab, &qmsg, wi.hwndEdit, 0, 0, PM_NOREMOVE);
    }

    std::string dir;
    std::vector<std::string> files;
    std::vector<std::string> args;
    std::vector<char *> argv;
};

// A table of cases, one test for each row on a window of its own: a row can be run alone, and
// one that fails stops only itself.
template <std::derived_from<LabelledRow> Row, typename Fixture = CommandLineTest>
class RowsTest : public Fixture, public testing::WithParamInterface<Row> {
};
