// SPDX-License-Identifier: MIT
// WinInitialize brings up the application object on the main thread; other threads get an
// anchor block of their own without Qt.
#include "anchorBlock.h"

#include <QApplication>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "deferredIconStyle.h"
#include "fontConfigurationWarmUp.h"
#include "handles.h"
#include "window.h"

namespace {

thread_local HAB threadAnchorBlock = NULLHANDLE;
std::atomic<bool> applicationUp{false};
bool placementPreferred = false;

// Qt ends the process when no platform of its list opens. This one always opens, so as the
// list's last entry it turns that end into a failure we can report and survive.
constexpr char lastResort[] = "minimal";

// QApplication keeps references to these for its whole life.
std::string platformList;
int applicationArgc = 3;
char applicationName[] = "strimble";
char platformOption[] = "-platform";
char *applicationArgv[] = {applicationName, platformOption, nullptr, nullptr};

// What Qt said while it tried the platforms: the words of the report when none opened.
std::string platformFailures;
bool waylandLeftOut = false;

void addFailure(const std::string &reason)
{
    if (!platformFailures.empty())
        platformFailures += "; ";
    platformFailures += reason;
}

// Only the reasons: Qt's own line per plugin that failed says nothing the report does not.
void collectFailure(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    const bool pluginLoading = context.category != nullptr && std::strcmp(context.category, "qt.qpa.plugin") == 0;
    if (type == QtDebugMsg || text.isEmpty() || pluginLoading || text.startsWith(QLatin1String("QStandardPaths")))
        return;
    addFailure(text.trimmed().toStdString());
}

bool isSet(const char *name)
{
    const char *value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

std::string variable(const char *name)
{
    return isSet(name) ? std::string(name) + "=\"" + std::getenv(name) + "\"" : std::string(name) + " unset";
}

bool waylandSession()
{
    const char *session = std::getenv("XDG_SESSION_TYPE");
    return (session != nullptr && std::strcmp(session, "wayland") == 0) ||
           (isSet("WAYLAND_DISPLAY") && !isSet("DISPLAY"));
}

// A Wayland display named by a path is found anywhere; by a name, or by none (the default name),
// only in the runtime folder. Without one the Wayland library would write its complaint
// straight to standard error, beside the report that says why no display opened.
bool waylandReachable()
{
    const char *display = std::getenv("WAYLAND_DISPLAY");
    return isSet("XDG_RUNTIME_DIR") || (display != nullptr && display[0] == '/');
}

// Qt picks the first platform of the list that opens: the user's own choice when given, else
// the session's kind first, X first when the window is to be placed.
void choosePlatforms()
{
    if (isSet("QT_QPA_PLATFORM"))
        platformList = std::getenv("QT_QPA_PLATFORM");
    else if (!waylandReachable()) {
        platformList = "xcb";
        waylandLeftOut = true;
    } else if (placementPreferred || !waylandSession())
        platformList = "xcb;wayland";
    else
        platformList = "wayland;xcb";
    platformList += ';';
    platformList += lastResort;
    applicationArgv[2] = platformList.data();
}

bool userChoseLastResort()
{
    const char *chosen = std::getenv("QT_QPA_PLATFORM");
    return chosen != nullptr && std::strstr(chosen, lastResort) != nullptr;
}

bool openPlatform()
{
    choosePlatforms();
    const QtMessageHandler previous = qInstallMessageHandler(collectFailure);
    // Reading the font configuration costs more than Qt's connection to the display; both are
    // needed before the first window is shown, neither needs the other.
    windowing::startFontConfigurationWarmUp();
    // Never deleted once up: reader threads may still post (and so wake Qt's dispatcher) until
    // the process ends, which follows WinTerminate directly.
    auto *application = new QApplication(applicationArgc, applicationArgv);
    QApplication::setStyle(new windowing::DeferredIconStyle);
    windowing::awaitFontConfigurationAtFirstPolish();
    qInstallMessageHandler(previous);
    if (QGuiApplication::platformName() == QLatin1String(lastResort) && !userChoseLastResort()) {
        delete application;
        if (waylandLeftOut)
            addFailure("no Wayland display without XDG_RUNTIME_DIR");
        windowing::setLastError("cannot open display (" + variable("DISPLAY") + ", " + variable("WAYLAND_DISPLAY") +
                                "): " + platformFailures + ": ");
        return false;
    }
    QCoreApplication::setApplicationName(QStringLiteral("strimble"));
    if (placementPreferred && QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        std::fputs(
            "strimble: no X server in this Wayland session, so the compositor chooses the window's place:"
            " -geometry and -bl set only its size, -behind does nothing\n",
            stderr);
    return true;
}

} // namespace

namespace windowing {

bool isCurrentAnchorBlock(HAB hab) { return hab != NULLHANDLE && hab == threadAnchorBlock; }

bool applicationReady() { return applicationUp.load(std::memory_order_acquire); }

} // namespace windowing

void WinPreferPlacement() { placementPreferred = true; }

HAB WinInitialize(ULONG)
{
    if (threadAnchorBlock != NULLHANDLE)
        return threadAnchorBlock;
    if (windowing::isMainThread() && QCoreApplication::instance() == nullptr) {
        if (!openPlatform())
            return NULLHANDLE;
        applicationUp.store(true, std::memory_order_release);
    } else if (windowing::isMainThread() && qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr) {
        applicationUp.store(true, std::memory_order_release);
    }
    threadAnchorBlock = windowing::nextHandle();
    return threadAnchorBlock;
}

BOOL WinTerminate(HAB hab)
{
    if (!windowing::isCurrentAnchorBlock(hab)) {
        windowing::setLastError("invalid anchor block handle: ");
        return FALSE;
    }
    threadAnchorBlock = NULLHANDLE;
    return TRUE;
}
