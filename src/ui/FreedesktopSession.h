// The desktop session through D-Bus: a logind inhibitor lock while a batch runs, and a desktop
// notification when it ends.
#pragma once

#include "app/DesktopSession.h"

#include <QDBusUnixFileDescriptor>
#include <QObject>

#include <functional>
#include <string>

namespace kestrel {

// UI thread only. Without a session bus both are skipped, said once through the log.
class TFreedesktopSession : public QObject, public IDesktopSession {
    Q_OBJECT
public:
    using TLog = std::function<void(const std::string& line)>;
    explicit TFreedesktopSession(TLog log);

    void BatchStarted() override;
    void BatchEnded(const TBatchCounts& counts, std::function<void()> openFolder) override;

private slots:
    void actionInvoked(uint id, const QString& action);

private:
    bool sessionBusReachable();

    TLog m_log;
    bool m_unreachableSaid = false;
    QDBusUnixFileDescriptor m_inhibitor; // the lock holds while this stays open
    uint m_notice = 0;                   // the last notice posted
    std::function<void()> m_openFolder;
    bool m_listening = false;
};

} // namespace kestrel
