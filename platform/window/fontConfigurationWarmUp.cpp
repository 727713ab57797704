// SPDX-License-Identifier: MIT
#include "fontConfigurationWarmUp.h"

#include <QCoreApplication>
#include <QEvent>
#include <fontconfig/fontconfig.h>
#include <system_error>
#include <thread>

#include "crossThreadEvents.h"
#include "window.h"

namespace windowing {

namespace {

// Joined at the latest when the program ends, should no font ever be needed.
std::jthread reader;

// Sees the application's events until the first polish, which it holds back until the reading
// thread has ended. The application is its parent and deletes it.
class FirstPolish : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        takeOverEvent(event);
        if (event->type() == QEvent::Polish) {
            awaitFontConfiguration();
            // One wait is enough, since a joined reader has nothing left to wait for.
            QCoreApplication::instance()->removeEventFilter(this);
        }
        return false;
    }
};

} // namespace

void startFontConfigurationWarmUp()
{
    // If the thread cannot start, reader stays unjoinable and both functions below do nothing.
    try {
        reader = std::jthread([] { FcInit(); });
    } catch (const std::system_error &) {
    }
}

void awaitFontConfigurationAtFirstPolish()
{
    if (reader.joinable()) {
        QCoreApplication *application = QCoreApplication::instance();
        application->installEventFilter(new FirstPolish(application));
    }
}

void awaitFontConfiguration()
{
    // Joining twice would throw, so later calls return at once.
    if (reader.joinable())
        reader.join();
}

} // namespace windowing
