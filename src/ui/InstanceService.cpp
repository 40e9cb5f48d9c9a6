/*
 * Exports this object's scriptable slots under a fixed session-bus name so a later start can call
 * Open on it through the static HandOver. Register runs in the first start; HandOver runs in a
 * later one and succeeds only while that name is owned.
 */
#include "InstanceService.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFileInfo>

namespace kestrel {
namespace {

const QString kService = QStringLiteral("org.example.kestrel");
const QString kPath = QStringLiteral("/org/example/kestrel");
const QString kInterface = QStringLiteral("org.example.kestrel.Instance");

} // namespace

bool TInstanceService::Register(QDBusConnection bus) {
    if (!bus.isConnected() ||
        !bus.registerObject(kPath, this, QDBusConnection::ExportScriptableSlots)) {
        return false;
    }
    // If another start owns the name, the object is unexported again so this process keeps nothing
    // on the bus.
    if (!bus.registerService(kService)) {
        bus.unregisterObject(kPath);
        return false;
    }
    return true;
}

bool TInstanceService::HandOver(QDBusConnection bus, const QStringList& files) {
    if (!bus.isConnected() || bus.interface() == nullptr ||
        !bus.interface()->isServiceRegistered(kService).value()) {
        return false;
    }
    QStringList absolute;
    for (const QString& file : files) {
        const QFileInfo info(file);
        // Paths that do not exist are passed on as given.
        absolute.append(info.exists() ? info.absoluteFilePath() : file);
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Open"));
    call << absolute;
    // The running start may be busy for a moment; one that does not answer at all is not there.
    const QDBusMessage reply = bus.call(call, QDBus::BlockWithGui, 10000);
    // Any error reply, including no answer within 10 seconds, gives false, and this start carries
    // on by itself.
    return reply.type() == QDBusMessage::ReplyMessage;
}

void TInstanceService::Open(const QStringList& files) {
    if (m_open) {
        m_open(files);
    }
}

} // namespace kestrel
