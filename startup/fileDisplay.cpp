// Files named on the command line, shown once; an argument that opens as no file is reported
// as an unknown option.
#include <cstdio>
#include <cstring>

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

// Chunks go in at the insertion point, which goes back to the start after the file: a file
// named later stands above the ones before it.
bool displayFile(PSZ name, winInfo *pwi)
{
    constexpr size_t chunkSize = 32768;
    FILE *file = std::fopen(name, "r");
    if (file == nullptr) {
        insertText(pwi->hwndEdit, "\n--unknown option:");
        insertText(pwi->hwndEdit, name);
        insertText(pwi->hwndEdit, "--\n");
        return false;
    }

    PSZ buffer = new char[chunkSize + 1];
    size_t count;
    while ((count = std::fread(buffer, 1, chunkSize, file)) != 0) {
        buffer[count] = '\0';
        insertText(pwi->hwndEdit, buffer);
    }
    delete[] buffer;
    std::fclose(file);

    WinSendMsg(pwi->hwndEdit, MLM_SETSEL, MPVOID(), MPVOID());
    setFileTitle(name, pwi->hwndFrame);
    return true;
}
