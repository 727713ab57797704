// Files named on the command line, shown once; an argument that opens as no file is reported
// as an unknown option.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "sources/sources.h"
#include "startup/postParseSteps.h"

static void setFileTitle(PCSZ name, HWND hwndFrame)
{
    size_t length = std::strlen(name);
    PSZ title = new char[length + sizeof titlePrefix];
    std::memcpy(title, titlePrefix, sizeof titlePrefix - 1);
    std::memcpy(title + sizeof titlePrefix - 1, name, length + 1);
    WinSetWindowText(hwndFrame, title);
    delete[] title;
}

// Only a regular file has an end that start-up can wait for: a FIFO would hold it up until a
// writer came and went, a device such as /dev/zero would fill the memory, and a directory has
// no text.
static FILE *openFile(PCSZ name)
{
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(name, ignored)) {
        return nullptr;
    }
    return std::fopen(name, "r");
}

// The text for the view ends at a NUL, so each NUL of the chunk goes in as what the view
// shows for it. The view starts each chunk in the plain style: the file's colours go from one
// chunk to the next with the text.
static void insertChunk(HWND hwndEdit, const char *chunk, size_t count, PSZ shown, streamColours *colours)
{
    size_t length = 0;
    for (size_t i = 0; i < count; ++i) {
        if (chunk[i] == '\0') {
            std::memcpy(shown + length, nulShownAs, sizeof nulShownAs - 1);
            length += sizeof nulShownAs - 1;
        } else {
            shown[length++] = chunk[i];
        }
    }
    shown[length] = '\0';
    PSZ coloured = newColouredString(colours, shown, length, "");
    insertText(hwndEdit, coloured);
    delete[] coloured;
}

// Chunks go in at the insertion point, which goes back to the start after the file: a file
// named later stands above the ones before it.
bool displayFile(PSZ name, winInfo *pwi)
{
    constexpr size_t chunkSize = 32768;
    FILE *file = openFile(name);
    if (file == nullptr) {
        insertText(pwi->hwndEdit, "\n--unknown option:");
        insertText(pwi->hwndEdit, name);
        insertText(pwi->hwndEdit, "--\n");
        return false;
    }

    PSZ buffer = new char[chunkSize];
    PSZ shown = new char[chunkSize * (sizeof nulShownAs - 1) + 1];
    size_t count;
    streamColours colours{};
    while ((count = std::fread(buffer, 1, chunkSize, file)) != 0) {
        insertChunk(pwi->hwndEdit, buffer, count, shown, &colours);
    }
    delete[] shown;
    delete[] buffer;
    std::fclose(file);

    WinSendMsg(pwi->hwndEdit, MLM_SETSEL, MPVOID(), MPVOID());
    setFileTitle(name, pwi->hwndFrame);
    return true;
}
