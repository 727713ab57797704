// SPDX-License-Identifier: MIT
#include "fontConfigurationWarmUp.h"

#include <QCoreApplication>
#include <QEvent>
#include <fontconfig/fontconfig.h>
#include <system_error>
#include <thread>
#include <utility>

#include "window.h"

namespace windowing {

namespace {

// Joined at the latest when the program ends, should no font ever be needed.
std::jthread reader;
// The launcher's wait when it started the reading itself, before loading the program.
void (*launcherWait)() = nullptr;

class FirstPolish : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Polish) {
            awaitFontConfiguration();
            QCoreApplication::instance()->removeEventFilter(this);
        }
        return false;
    }
};

} // namespace

void startFontConfigurationWarmUp()
{
    if (launcherWait != nullptr)
        return;
    try {
        reader = std::jthread([] { FcInit(); });
    } catch (const std::system_error &) {
    }
}

void awaitFontConfigurationAtFirstPolish()
{
    if (reader.joinable() || launcherWait != nullptr) {
        QCoreApplication *application = QCoreApplication::instance();
        application->installEventFilter(new FirstPolish(application));
    }
}

void awaitFontConfiguration()
{
    if (launcherWait != nullptr)
        std::exchange(launcherWait, nullptr)();
    if (reader.joinable())
        reader.join();
}

} // namespace windowing

extern "C" void strimbleAdoptFontConfiguration(void (*wait)()) { windowing::launcherWait = wait; }
