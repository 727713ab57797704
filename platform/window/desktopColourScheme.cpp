// SPDX-License-Identifier: MIT
#include "desktopColourScheme.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <cstdlib>
#include <optional>
#include <thread>

namespace windowing {

namespace {

constexpr int answerMs = 1000;
constexpr uint preferDark = 1;

// ReadOne answers with the value in a variant; Read, which older portals alone know, wraps that
// variant in one more.
QVariant unwrapped(QVariant value)
{
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

std::optional<uint> colourSchemeSetting(const QDBusConnection &bus)
{
    for (const char *method : {"ReadOne", "Read"}) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.freedesktop.portal.Settings"), QLatin1String(method));
        call << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
        const QDBusMessage reply = bus.call(call, QDBus::Block, answerMs);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            bool isNumber = false;
            const uint value = unwrapped(reply.arguments().constFirst()).toUInt(&isNumber);
            return isNumber ? std::optional(value) : std::nullopt;
        }
        if (reply.errorName() != QLatin1String("org.freedesktop.DBus.Error.UnknownMethod"))
            return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

void askWhetherDesktopPrefersDark(void (*answer)(bool prefersDark))
{
    auto tell = [answer](bool prefersDark) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [answer, prefersDark] { answer(prefersDark); }, Qt::QueuedConnection);
    };
    // Without an address the library would try to start a bus of its own just to ask.
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) {
        tell(false);
        return;
    }
    std::thread([tell] {
        const QDBusConnection bus = QDBusConnection::sessionBus();
        tell(bus.isConnected() && colourSchemeSetting(bus) == preferDark);
    }).detach();
}

} // namespace windowing
