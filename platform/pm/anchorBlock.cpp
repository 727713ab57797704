// WinInitialize brings up the application object on the main thread; other threads get an
// anchor block of their own without Qt.
#include "platform/pm/anchorBlock.h"

#include <QApplication>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <xcb/xcb.h>

#include "platform/pm/handles.h"
#include "platform/pm/window.h"

namespace {

thread_local HAB threadAnchorBlock = NULLHANDLE;
std::atomic<bool> applicationUp{false};

// QApplication keeps references to these for its whole life.
int applicationArgc = 1;
char applicationName[] = "strimble";
char *applicationArgv[] = {applicationName, nullptr};

// Qt ends the process when its xcb platform finds no display; find out first and fail softly.
bool displayReachable()
{
    const char *platform = std::getenv("QT_QPA_PLATFORM");
    if (platform != nullptr && *platform != '\0' && std::strncmp(platform, "xcb", 3) != 0)
        return true;
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const bool reachable = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    if (!reachable) {
        const char *display = std::getenv("DISPLAY");
        pm::setLastError(std::string("cannot open display \"") + (display != nullptr ? display : "") + "\": ");
    }
    return reachable;
}

} // namespace

namespace pm {

bool isCurrentAnchorBlock(HAB hab) { return hab != NULLHANDLE && hab == threadAnchorBlock; }

bool applicationReady() { return applicationUp.load(std::memory_order_acquire); }

} // namespace pm

HAB WinInitialize(ULONG)
{
    if (threadAnchorBlock != NULLHANDLE)
        return threadAnchorBlock;
    if (pm::isMainThread() && QCoreApplication::instance() == nullptr) {
        if (!displayReachable())
            return NULLHANDLE;
        // Never deleted: reader threads may still post (and so wake Qt's dispatcher) until the
        // process ends, which follows WinTerminate directly.
        new QApplication(applicationArgc, applicationArgv);
        QCoreApplication::setApplicationName(QStringLiteral("strimble"));
        applicationUp.store(true, std::memory_order_release);
    } else if (pm::isMainThread() && qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr) {
        applicationUp.store(true, std::memory_order_release);
    }
    threadAnchorBlock = pm::nextHandle();
    return threadAnchorBlock;
}

BOOL WinTerminate(HAB hab)
{
    if (!pm::isCurrentAnchorBlock(hab)) {
        pm::setLastError("invalid anchor block handle: ");
        return FALSE;
    }
    threadAnchorBlock = NULLHANDLE;
    return TRUE;
}
