// SPDX-License-Identifier: MIT
// The colour scheme: the dark palette, and the desktop's preference asked of a settings portal
// on a session bus of the test's own.
#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QPalette>
#include <QProcess>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>

#include "desktopColourScheme.h"
#include "tests/support/windowTestSupport.h"

namespace {

TEST(ColourScheme, DarkIsLightTextOnADarkBaseForEveryWindow)
{
    ensureMainQueue();
    // The palette belongs to the whole application, so it is kept and put back for the tests that
    // follow in this process.
    const QPalette before = QApplication::palette();
    ASSERT_TRUE(WinSetColourScheme(testHab(), SCHEME_DARK));
    const QPalette dark = QApplication::palette();
    // Lightness runs from 0 to 255, so the bounds ask for backgrounds in the darkest quarter and
    // text in the lightest.
    EXPECT_LT(dark.color(QPalette::Base).lightness(), 64);
    EXPECT_LT(dark.color(QPalette::Window).lightness(), 64);
    EXPECT_GT(dark.color(QPalette::Text).lightness(), 192);
    EXPECT_GT(dark.color(QPalette::WindowText).lightness(), 192);
    EXPECT_GT(dark.color(QPalette::Link).lightness(), 128) << "caret notation reads on the dark base";
    // A value that names no scheme is refused.
    EXPECT_FALSE(WinSetColourScheme(testHab(), 7));
    QApplication::setPalette(before);
}

// The portal's Settings interface as the test makes it answer.
enum class Portal { dark, light, darkThroughReadOnly, silent };

class FakePortal : public QDBusVirtualObject {
public:
    Portal mode = Portal::dark;
    // Counts every message that reaches the object, even one it then refuses, so zero proves that
    // nothing was asked.
    int calls = 0;

    QString introspect(const QString &) const override { return {}; }
    // False tells Qt that the message was not handled, and Qt then answers with an error itself.
    // True means handled, so any reply must have been sent from here.
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        ++calls;
        const bool readOne = message.member() == QLatin1String("ReadOne");
        if (message.interface() != QLatin1String("org.freedesktop.portal.Settings") ||
            message.arguments() !=
                QVariantList{QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme")})
            return false;
        // Claimed as handled but never answered: the asker is left waiting until its own time
        // limit.
        if (mode == Portal::silent)
            return true;
        // Refusing ReadOne makes the asker fall back to Read, which arrives as a second call and
        // gets past this branch.
        if (readOne && mode == Portal::darkThroughReadOnly) {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                                     QStringLiteral("no ReadOne here")));
            return true;
        }
        // The number is unsigned, as the portal sends it: 1 for dark, 0 otherwise. For dark,
        // ReadOne gets a variant holding 1, and Read a variant holding a variant holding 1.
        const QVariant value = QVariant::fromValue(mode == Portal::light ? 0u : 1u);
        // Read, which older portals alone have, wraps the value in one more variant.
        const QVariant reply = readOne ? QVariant::fromValue(QDBusVariant(value))
                                       : QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(value))));
        connection.send(message.createReply(reply));
        return true;
    }
};

// Empty until the callback has run, which keeps "no answer yet" apart from the answer false.
std::optional<bool> answered;

void keepAnswer(bool prefersDark) { answered = prefersDark; }

std::optional<bool> ask()
{
    // Without the reset, the answer to an earlier question would end the wait at once. If no
    // answer comes in ten seconds, the result stays empty and equals neither true nor false, so
    // the caller's check fails too.
    answered.reset();
    windowing::askWhetherDesktopPrefersDark(keepAnswer);
    EXPECT_TRUE(pumpUntil([] { return answered.has_value(); }, 10000));
    return answered;
}

// One private bus for the test program: the session bus connection is made once per process.
class DesktopPreference : public testing::Test {
protected:
    // A skip or a failed assertion leaves this function early with fake still null, and SetUp then
    // skips each test. The service name is registered last, when the object behind it can already
    // answer.
    static void SetUpTestSuite()
    {
#if defined(__SANITIZE_THREAD__)
        // Qt is not built with ThreadSanitizer, which then sees the hand-overs of Qt's own D-Bus
        // thread as races; the plain and address modes run these tests.
        GTEST_SKIP() << "Qt's D-Bus thread is invisible to ThreadSanitizer";
#endif
        ensureMainQueue();
        daemon = new QProcess;
        daemon->start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        ASSERT_TRUE(daemon->waitForStarted(5000)) << "dbus-daemon is needed";
        // The daemon prints its address as one line on standard output once it listens; each try
        // waits up to 10 ms for it.
        ASSERT_TRUE(pumpUntil([] { return daemon->canReadLine() || daemon->waitForReadyRead(10); }, 10000));
        address = daemon->readLine().trimmed().toStdString();
        // A named connection of its own, apart from the session bus connection that the code under
        // test uses. The last test finds it again by this name.
        const QDBusConnection portal = QDBusConnection::connectToBus(QString::fromStdString(address),
                                                                     QStringLiteral("portal"));
        ASSERT_TRUE(portal.isConnected());
        fake = new FakePortal;
        // Registering needs a non-const object; the copy refers to the same connection.
        ASSERT_TRUE(
            QDBusConnection(portal).registerVirtualObject(QStringLiteral("/org/freedesktop/portal/desktop"), fake));
        ASSERT_TRUE(QDBusConnection(portal).registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    }
    static void TearDownTestSuite()
    {
        // Null when the suite was skipped before the daemon was made.
        if (daemon == nullptr) {
            return;
        }
        daemon->kill();
        daemon->waitForFinished(5000);
        delete daemon;
    }
    void SetUp() override
    {
        if (fake == nullptr) {
            GTEST_SKIP() << "no private bus";
        }
        // Set anew for each test, since TearDown and the last test unset it.
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
        fake->calls = 0;
    }
    void TearDown() override { unsetenv("DBUS_SESSION_BUS_ADDRESS"); }

    static inline QProcess *daemon = nullptr;
    static inline std::string address;
    static inline FakePortal *fake = nullptr;
};

TEST_F(DesktopPreference, ThePortalsAnswerIsTheSchemeItPrefers)
{
    // The third row is dark only if the asker tries Read after ReadOne has failed.
    const struct {
        Portal mode;
        bool dark;
    } cases[] = {{Portal::dark, true}, {Portal::light, false}, {Portal::darkThroughReadOnly, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        fake->mode = c.mode;
        EXPECT_EQ(ask(), c.dark);
        EXPECT_GE(fake->calls, 1);
    }
}

TEST_F(DesktopPreference, NoBusNoPortalOrNoAnswerInTimeIsLight)
{
    // Three ways to get no answer, each of which must still call back with false: no bus address,
    // a portal that stays silent, and a bus on which nobody owns the portal's name.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    EXPECT_EQ(ask(), false);
    EXPECT_EQ(fake->calls, 0) << "nothing asked without a bus";

    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    fake->mode = Portal::silent;
    EXPECT_EQ(ask(), false);
    EXPECT_GE(fake->calls, 1);

    // The fake object stays registered; only the name goes, so a call to that name no longer
    // reaches it and the count stays zero.
    QDBusConnection(QStringLiteral("portal")).unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
    fake->mode = Portal::dark;
    fake->calls = 0;
    EXPECT_EQ(ask(), false);
    EXPECT_EQ(fake->calls, 0);
    // Put back so that the other tests find the portal in whatever order they run.
    QDBusConnection(QStringLiteral("portal")).registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
}

} // namespace
