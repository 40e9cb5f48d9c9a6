// The desktop session through D-Bus: a logind inhibitor lock while a batch runs, and a desktop
// notification when it ends.
#include "FreedesktopSession.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QVariantMap>

namespace kestrel {
namespace {

const QString kNotifications = QStringLiteral("org.freedesktop.Notifications");
const QString kNotificationsPath = QStringLiteral("/org/freedesktop/Notifications");

} // namespace

TFreedesktopSession::TFreedesktopSession(TLog log) : m_log(std::move(log)) {}

// Checks the session bus on every call, but the log line is written once per object, since
// m_unreachableSaid never goes back to false.
bool TFreedesktopSession::sessionBusReachable() {
    if (QDBusConnection::sessionBus().isConnected()) {
        return true;
    }
    if (!m_unreachableSaid && m_log) {
        m_log("No desktop session bus: the computer may sleep during a batch and its end is not "
              "announced");
    }
    m_unreachableSaid = true;
    return false;
}

void TFreedesktopSession::BatchStarted() {
    if (!sessionBusReachable()) {
        return;
    }
    // The lock is taken on the system bus; the session bus check above only decides whether to try
    // at all.
    QDBusMessage inhibit = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    // logind's Inhibit arguments: what is blocked (sleep and idle), who, why, and mode "block".
    // The returned descriptor holds the lock until it is closed.
    inhibit << QStringLiteral("sleep:idle") << QStringLiteral("Kestrel") << tr("Converting a batch")
            << QStringLiteral("block");
    const QDBusReply<QDBusUnixFileDescriptor> reply = QDBusConnection::systemBus().call(inhibit);
    if (reply.isValid()) {
        m_inhibitor = reply.value();
    } else if (m_log) {
        m_log("The computer may sleep during the batch: " + reply.error().message().toStdString());
    }
}

void TFreedesktopSession::BatchEnded(const TBatchCounts& counts, std::function<void()> openFolder) {
    // Replacing the descriptor with an empty one closes the held one and releases the lock. This
    // comes before the bus check so the lock goes even without a session bus.
    m_inhibitor = QDBusUnixFileDescriptor();
    if (!sessionBusReachable()) {
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    // ActionInvoked is subscribed once; if connecting fails, m_listening stays false and the next
    // batch tries again.
    if (!m_listening) {
        m_listening =
            bus.connect(kNotifications, kNotificationsPath, kNotifications,
                        QStringLiteral("ActionInvoked"), this, SLOT(actionInvoked(uint, QString)));
    }
    // Each end replaces the previous folder callback, so a click opens the latest batch's folder.
    m_openFolder = std::move(openFolder);
    QDBusMessage notify = QDBusMessage::createMethodCall(kNotifications, kNotificationsPath,
                                                         kNotifications, QStringLiteral("Notify"));
    // Example: counts 5 finished, 0 failed, 1 stopped give "Conversion ended".
    const bool allFinished = counts.Failed == 0 && counts.Stopped == 0;
    // Notify's arguments in order: application name, the id to replace (the previous notice, 0 the
    // first time), icon, summary, body, action key and label pairs, empty hints, and -1 for the
    // server's default timeout.
    notify << QStringLiteral("Kestrel") << m_notice << QStringLiteral("kestrel")
           << (allFinished ? tr("Conversion finished") : tr("Conversion ended"))
           << tr("%1 finished, %2 failed, %3 stopped")
                  .arg(counts.Finished)
                  .arg(counts.Failed)
                  .arg(counts.Stopped)
           << QStringList{QStringLiteral("default"), tr("Open Folder")} << QVariantMap()
           << qint32(-1);
    const QDBusReply<uint> reply = bus.call(notify);
    if (reply.isValid()) {
        // The id is kept so a later notice replaces this one and actionInvoked answers only clicks
        // on it.
        m_notice = reply.value();
    } else if (m_log) {
        m_log("The end of the batch could not be announced: " +
              reply.error().message().toStdString());
    }
}

void TFreedesktopSession::actionInvoked(uint id, const QString& action) {
    // The signal reaches every listener for every application's notices, so only the current
    // notice counts; an id of 0 means none was posted. An empty action key is accepted too.
    if (id == m_notice && m_notice != 0 && m_openFolder &&
        (action == QLatin1String("default") || action.isEmpty())) {
        m_openFolder();
    }
}

} // namespace kestrel
