// SPDX-License-Identifier: MIT
// Internal contract of the window layer: the table of windows behind the 32-bit handles.
// The frame, the text control and the dialogs build on it; the logic never includes it.
#pragma once

#include <QPointer>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "pmwin.h"

namespace windowing {

class MessageQueue;

struct Window {
    HWND hwnd = NULLHANDLE;
    std::string windowClass;          // WC_* name of its class
    std::atomic<PFNWP> proc{nullptr}; // current window procedure (subclassing swaps it)
    std::thread::id thread;           // the thread that created it and runs its procedure
    QPointer<QWidget> widget;         // null for windows without a widget of their own
    HWND parent = NULLHANDLE;         // HWND_DESKTOP, HWND_OBJECT or a window
    HWND owner = NULLHANDLE;
    ULONG id = 0;
    ULONG style = 0;
};

// fontconfig reads its configuration on a thread of its own while the display is opened and the
// first windows are built, until a widget is first polished (fontConfigurationWarmUp.cpp).
// Whatever measures a font before that waits here first, so that it is never read twice.
void awaitFontConfiguration();

// Creates the record of a window on the calling thread; its procedure starts as `proc`.
HWND createWindow(const char *windowClass, PFNWP proc, QWidget *widget, HWND parent, HWND owner, ULONG id, ULONG style);
// The record, or null for an unknown or destroyed handle. Safe from any thread.
std::shared_ptr<Window> findWindow(HWND hwnd);
// The same, recording "invalid window handle" as the calling thread's last error when null.
std::shared_ptr<Window> knownWindow(HWND hwnd);
// The window's widget as a T, or null for an unknown handle, a window without a widget or a
// widget of another kind.
template <typename T = QWidget>
T *widgetOf(HWND hwnd)
{
    const std::shared_ptr<Window> window = findWindow(hwnd);
    return window ? qobject_cast<T *>(window->widget.data()) : nullptr;
}
// Removes the record (the widget is the caller's to delete).
void destroyWindowRecord(HWND hwnd);
// Look-ups may be cached per thread while this count stays the same; removing a window or a
// queue raises it.
std::uint64_t tableGeneration();
void invalidateLookups();
// The window whose widget this is, or NULLHANDLE.
HWND windowFromWidget(const QWidget *widget);
// Children in creation order (parent == hwnd).
std::vector<HWND> childWindows(HWND hwnd);
// Parent and owner change under the table's lock, so other threads read them through these.
// The parent (wantOwner false) or owner of a window; NULLHANDLE for an unknown handle.
HWND windowRelative(HWND hwnd, bool wantOwner);
// Moves the record under a new parent (the widget stays where it is); false for an unknown handle.
bool setWindowParent(HWND hwnd, HWND parent);

// Records the calling thread's last failure for WinGetErrorInfo. The text is the message as a
// report shows it, followed directly by the caller's step name, so it ends in ": ".
void setLastError(const std::string &text);
void setLastError(const char *text);

// Tests observe bells through this count.
unsigned long bellCount();

// True once WinInitialize has brought up the application on the main thread.
bool applicationReady();

} // namespace windowing
