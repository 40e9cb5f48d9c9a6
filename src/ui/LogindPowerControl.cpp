// Powering off through systemd-logind on the system bus.
#include "LogindPowerControl.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>

#include <memory>

namespace kestrel {
namespace {

// A new proxy on each call; isValid tells whether logind could be reached when it was made.
std::unique_ptr<QDBusInterface> logind() {
    return std::make_unique<QDBusInterface>(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QDBusConnection::systemBus());
}

// The context matches the one in QT_TRANSLATE_NOOP below, so the strings marked there are found at
// run time.
std::string text(const char* english) {
    return QCoreApplication::translate("kestrel::TLogindPowerControl", english).toStdString();
}

} // namespace

bool TLogindPowerControl::CanPowerOff(std::string& reason) {
    const auto manager = logind();
    // The reason is a translated sentence followed by the D-Bus error text.
    if (!manager->isValid()) {
        reason = text(QT_TRANSLATE_NOOP("kestrel::TLogindPowerControl",
                                        "The system's login manager cannot be reached: ")) +
                 manager->lastError().message().toStdString();
        return false;
    }
    const QDBusReply<QString> reply = manager->call(QStringLiteral("CanPowerOff"));
    if (!reply.isValid()) {
        reason = text(QT_TRANSLATE_NOOP("kestrel::TLogindPowerControl",
                                        "The system's login manager did not answer: ")) +
                 reply.error().message().toStdString();
        return false;
    }
    const QString answer = reply.value();
    // logind answers "yes", "no", "na" or "challenge". Only "no" and "na" refuse here;
    // "challenge", where the system will ask for authorisation, counts as possible.
    if (answer == QLatin1String("no")) {
        reason = text(QT_TRANSLATE_NOOP("kestrel::TLogindPowerControl",
                                        "This user may not power the computer off."));
        return false;
    }
    if (answer == QLatin1String("na")) {
        reason = text(
            QT_TRANSLATE_NOOP("kestrel::TLogindPowerControl", "This system cannot power off."));
        return false;
    }
    return true;
}

bool TLogindPowerControl::PowerOff(std::string& error) {
    const auto manager = logind();
    // true: let the system ask for authorisation when it needs to.
    const QDBusMessage reply = manager->call(QStringLiteral("PowerOff"), true);
    // The call waits for logind's answer; only an error reply counts as failure.
    if (reply.type() == QDBusMessage::ErrorMessage) {
        error = reply.errorMessage().toStdString();
        return false;
    }
    return true;
}

} // namespace kestrel
