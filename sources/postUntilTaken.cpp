// The one way the reader threads hand text to the view.
#include "sources/sources.h"

void postUntilTaken(HWND hwndEdit, PSZ text)
{
    while (!WinPostMsg(hwndEdit, UM_APPENDTEXT, text, MPVOID())) {
        DosSleep(1);
    }
}
