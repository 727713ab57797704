// SPDX-License-Identifier: MIT
// The command that opens a link, from -editor, the environment or the desktop's default, and
// real starts of it: a stand-in editor records the arguments it got, one per line.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/view/mainWindowFixture.h"
#include "view/openLink.h"

namespace {

namespace fs = std::filesystem;
using words = std::vector<std::string>;

// The environment variables that choose an editor, unset for each test and put back after it.
class EditorEnvironment : public testing::Test {
protected:
    // Each variable is saved as a pair of its text and whether it was set at all, because a
    // variable set to nothing and one that is unset would otherwise look alike to TearDown. The
    // text is copied before unsetenv, since the pointer from getenv need not stay valid once the
    // environment changes.
    void SetUp() override
    {
        for (const char *name : names) {
            const char *value = std::getenv(name);
            saved.emplace_back(value != nullptr ? value : "", value != nullptr);
            unsetenv(name);
        }
    }
    void TearDown() override
    {
        // The index ties the two arrays together: SetUp pushed one pair per name in the order of
        // names, so saved[i] belongs to names[i].
        for (std::size_t i = 0; i < std::size(names); ++i) {
            if (saved[i].second) {
                setenv(names[i], saved[i].first.c_str(), 1);
            } else {
                unsetenv(names[i]);
            }
        }
    }

    static constexpr const char *names[] = {"STRIMBLE_EDITOR", "VISUAL", "EDITOR"};
    std::vector<std::pair<std::string, bool>> saved;
    const outputLink location{0, 1, "/src/my file.c", 12, 5};
};

TEST(CommandWords, QuotesAndBackslashesGroupNothingExpands)
{
    // Runs of blanks and tabs part the words and make none at either end; the placeholders pass
    // through untouched.
    EXPECT_EQ(commandWords("  code  -g \t%f:%l:%c "), (words{"code", "-g", "%f:%l:%c"}));
    // After C++ has read the literal, the fourth word is "q\"x" in double quotes, so the backslash
    // yields a plain quote inside the word. The variable and the backquotes come out as typed
    // because no shell is involved.
    EXPECT_EQ(commandWords("'my editor' \"a b\" c\\ d \"q\\\"x\" $HOME `id`"),
              (words{"my editor", "a b", "c d", "q\"x", "$HOME", "`id`"}));
    // Quotes around nothing still make a word, an empty one, whereas blanks alone make none.
    EXPECT_EQ(commandWords("''"), (words{""}));
    EXPECT_TRUE(commandWords("   ").empty());
}

TEST_F(EditorEnvironment, TheOptionThenStrimbleEditorThenVisualThenEditorThenXdgOpen)
{
    // The variables are set from the weakest to the strongest and none is unset in between, so
    // each step proves that the newer one outranks those before it.
    EXPECT_EQ(openingCommand(location, nullptr), (words{"xdg-open", "/src/my file.c"}));
    setenv("EDITOR", "gedit", 1);
    EXPECT_EQ(openingCommand(location, nullptr), (words{"gedit", "+12", "/src/my file.c"}));
    setenv("VISUAL", "/usr/bin/kate", 1);
    // The editor is recognised by its file name although a directory stands before it, and the
    // command keeps the full path.
    EXPECT_EQ(openingCommand(location, nullptr), (words{"/usr/bin/kate", "-l", "12", "-c", "5", "/src/my file.c"}));
    // With placeholders in the command, nothing is appended: "--at=%l,%c" becomes "--at=12,5",
    // "%f" the whole path as one word despite its space, and "100%%" becomes "100%".
    setenv("STRIMBLE_EDITOR", "ed --at=%l,%c %f 100%%", 1);
    EXPECT_EQ(openingCommand(location, nullptr), (words{"ed", "--at=12,5", "/src/my file.c", "100%"}));
    // The option beats all three variables. An unknown editor without placeholders gets just the
    // path, and an empty option counts as none, so STRIMBLE_EDITOR decides again.
    EXPECT_EQ(openingCommand(location, "my-edit"), (words{"my-edit", "/src/my file.c"}));
    EXPECT_EQ(openingCommand(location, ""), (words{"ed", "--at=12,5", "/src/my file.c", "100%"}));
}

TEST_F(EditorEnvironment, KnownEditorsGetTheLineTheirWay)
{
    // Words the user gave, such as --wait, stay ahead of the added ones. Editors that need a
    // terminal are wrapped in x-terminal-emulator, and an unknown name gets the path without a
    // line.
    const std::pair<const char *, words> rows[] = {
        {"code --wait", {"code", "--wait", "-g", "/src/my file.c:12:5"}},
        {"subl", {"subl", "/src/my file.c:12:5"}},
        {"emacsclient", {"emacsclient", "-n", "+12:5", "/src/my file.c"}},
        {"nvim", {"x-terminal-emulator", "-e", "nvim", "+12", "/src/my file.c"}},
        {"nano", {"x-terminal-emulator", "-e", "nano", "+12", "/src/my file.c"}},
        {"someeditor -x", {"someeditor", "-x", "/src/my file.c"}},
    };
    for (const auto &[editor, expected] : rows) {
        setenv("VISUAL", editor, 1);
        EXPECT_EQ(openingCommand(location, nullptr), expected) << editor;
    }
}

TEST_F(EditorEnvironment, UrlsOpenWithXdgOpenForThreeSchemesOnly)
{
    // An editor is set on purpose: the results below show that a URL bypasses it.
    setenv("STRIMBLE_EDITOR", "ed %f", 1);
    EXPECT_EQ(openingCommand({0, 1, "https://example.org/a", 0, 0}, nullptr),
              (words{"xdg-open", "https://example.org/a"}));
    EXPECT_EQ(openingCommand({0, 1, "file:///tmp/x", 0, 0}, nullptr), (words{"xdg-open", "file:///tmp/x"}));
    // An empty command means there is nothing to start.
    EXPECT_TRUE(openingCommand({0, 1, "javascript:alert(1)", 0, 0}, nullptr).empty());
    EXPECT_TRUE(openingCommand({0, 1, "ssh://host", 0, 0}, nullptr).empty());
}

// Real starts, with the view of the program's window for the notices.
class OpenLinkTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        createMainWindow();
        // The process id keeps test programs running at the same time apart; remove_all clears
        // what an earlier process with the same id may have left.
        folder = fs::temp_directory_path() / ("strimble-open-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        editor = folder / "editor";
        record = folder / "arguments";
        // The script writes to a .part file and renames it at the end, so the record appears only
        // when complete. The temporary stream closes at the end of this statement, which matters
        // because a file still open for writing cannot be executed.
        std::ofstream(editor) << "#!/bin/sh\nfor a do printf '%s\\n' \"$a\"; done > \"$0.part\"\n"
                                 "echo $PPID $$ $(ps -o sid= -p $$) >> \"$0.part\"\nmv \"$0.part\" \""
                              << record.string() << "\"\n";
        fs::permissions(editor, fs::perms::owner_all);
    }
    void TearDown() override
    {
        fs::remove_all(folder);
        // A test may have pointed this at a string of its own, which is gone by now.
        editorCommand = nullptr;
        MainWindowTest::TearDown();
    }

    // The stand-in's record, once it has written it: its arguments, then its parent, its own
    // process id and its session.
    std::vector<std::string> recorded() const
    {
        // The editor runs on its own, so its record is polled for. After 20 seconds the missing
        // file simply yields no lines, and the caller's size check fails instead of the test
        // hanging.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!fs::exists(record) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::ifstream in(record);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    fs::path folder;
    fs::path editor;
    fs::path record;
};

TEST_F(OpenLinkTest, APathWithAShellWordArrivesAsOneArgumentAndNothingRuns)
{
    const std::string path = (folder / "$(touch ran) `touch ran2` 'q\" x.c").string();
    std::ofstream(path) << "x\n";
    // The quotes keep the script's path one word even if the temporary folder has a blank in its
    // name.
    const std::string command = "'" + editor.string() + "' --line %l %f";
    editorCommand = command.c_str();
    openLink(wi.hwndEdit, {0, 1, path, 3, 1});
    const std::vector<std::string> lines = recorded();
    // Three arguments and the line of ids; a path split at its blanks would give more.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "--line");
    EXPECT_EQ(lines[1], "3");
    EXPECT_EQ(lines[2], path);
    EXPECT_FALSE(fs::exists("ran"));
    EXPECT_FALSE(fs::exists("ran2"));
    EXPECT_FALSE(fs::exists(folder / "ran"));
    // Its parent is init or the session's subreaper, not this process, and its session another.
    std::istringstream ids(lines[3]);
    long parent = 0;
    long self = 0;
    long session = 0;
    ids >> parent >> self >> session;
    EXPECT_NE(parent, static_cast<long>(::getpid()));
    EXPECT_NE(self, 0);
    EXPECT_NE(session, static_cast<long>(::getsid(0)));
}

TEST_F(OpenLinkTest, AnEditorThatCannotStartIsALineInTheView)
{
    editorCommand = "/nonexistent/editor %f";
    openLink(wi.hwndEdit, {0, 1, "/etc/hostname", 1, 1});
    // The view of the new window is empty, so the first text in it is the notice.
    ASSERT_TRUE(pumpUntil([] { return !viewText().empty(); }, 10000));
    EXPECT_EQ(viewText(), "--could not start /nonexistent/editor: No such file or directory--\n");
}

} // namespace
