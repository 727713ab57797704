// SPDX-License-Identifier: MIT
// Notifications on the desktop through the freedesktop Notifications service on the session bus.
#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QWidget>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "pmwin.h"
#include "window.h"

namespace {

// Constants without destructors: a call under way on its thread may outlast the program's statics.
constexpr QLatin1String service("org.freedesktop.Notifications");
constexpr QLatin1String objectPath("/org/freedesktop/Notifications");
constexpr int answerMs = 5000;

// Lives on the main thread, where the bus hands it the service's signals in the order they came,
// behind the replies to the calls made there: a click is never seen before the id it is for.
class NotificationClicks : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The notification last shown, which the next one replaces.
    uint lastId = 0;
    // Every notification still on the desktop, with the window a click on it brings forward.
    std::map<uint, HWND> shown;

public Q_SLOTS:
    void actionInvoked(uint id, const QString &action)
    {
        const auto found = shown.find(id);
        if (found == shown.end() || action != QLatin1String("default"))
            return;
        QWidget *frame = windowing::widgetOf(found->second);
        if (frame == nullptr)
            return;
        frame->setWindowState(frame->windowState() & ~Qt::WindowMinimized);
        frame->show();
        frame->raise();
        frame->activateWindow();
    }

    void notificationClosed(uint id, uint)
    {
        shown.erase(id);
        if (id == lastId)
            lastId = 0;
    }
};

NotificationClicks *clicks = nullptr;
std::once_flag listening;

// Whether the service shows the body's markup (and so needs its text escaped); none without a
// service.
std::optional<bool> bodyTakesMarkup(const QDBusConnection &bus)
{
    const QDBusMessage reply = bus.call(
        QDBusMessage::createMethodCall(service, objectPath, service, QStringLiteral("GetCapabilities")), QDBus::Block,
        answerMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return reply.arguments().constFirst().toStringList().contains(QLatin1String("body-markup"));
}

void notify(const QDBusConnection &bus, HWND hwndFrame, const QString &summary, const QString &body)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, objectPath, service, QStringLiteral("Notify"));
    call << QStringLiteral("Strimble") << clicks->lastId << QStringLiteral("strimble") << summary << body
         << QStringList{QStringLiteral("default"), QStringLiteral("Show")}
         << QVariantMap{{QStringLiteral("desktop-entry"), QStringLiteral("strimble")}} << -1;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, answerMs), clicks);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, clicks,
                     [hwndFrame](QDBusPendingCallWatcher *answered) {
                         const QDBusPendingReply<uint> reply = *answered;
                         if (reply.isValid()) {
                             clicks->lastId = reply.value();
                             clicks->shown[reply.value()] = hwndFrame;
                         }
                         answered->deleteLater();
                     });
}

} // namespace

BOOL WinNotifyDesktop(HWND hwndFrame, PCSZ summary, PCSZ body)
{
    // Without an address the library would try to start a bus of its own just to ask.
    if (!windowing::applicationReady() || std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr)
        return FALSE;
    if (clicks == nullptr)
        clicks = new NotificationClicks(QCoreApplication::instance());
    // Connecting, subscribing and asking what the service can do wait for answers: not on the
    // thread that paints.
    std::thread([hwndFrame, summary = QString::fromUtf8(summary), body = QString::fromUtf8(body)] {
        const QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return;
        std::call_once(listening, [&bus] {
            QDBusConnection(bus).connect(service, objectPath, service, QStringLiteral("ActionInvoked"), clicks,
                                         SLOT(actionInvoked(uint, QString)));
            QDBusConnection(bus).connect(service, objectPath, service, QStringLiteral("NotificationClosed"), clicks,
                                         SLOT(notificationClosed(uint, uint)));
        });
        const std::optional<bool> markup = bodyTakesMarkup(bus);
        if (!markup)
            return;
        const QString shownBody = *markup ? body.toHtmlEscaped() : body;
        QMetaObject::invokeMethod(
            clicks, [bus, hwndFrame, summary, shownBody] { notify(bus, hwndFrame, summary, shownBody); },
            Qt::QueuedConnection);
    }).detach();
    return TRUE;
}

#include "desktopNotification.moc"
