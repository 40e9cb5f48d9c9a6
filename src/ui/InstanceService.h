// One Kestrel per desktop session: the first start owns a name on the session bus, and a second
// start hands its command-line files to it, which raises its window, instead of opening another.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>

#include <functional>

namespace kestrel {

class TInstanceService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.example.kestrel.Instance")
public:
    // Told the files a later start was given (none: just show the window).
    using TOpen = std::function<void(const QStringList& files)>;
    explicit TInstanceService(TOpen open) : m_open(std::move(open)) {}

    // Owns the name; false without a session bus or when another start owns it already.
    bool Register(QDBusConnection bus);
    // True when a running start took the files; this start should end then. Relative paths are
    // made absolute first: the running start has a working folder of its own.
    static bool HandOver(QDBusConnection bus, const QStringList& files);

public slots:
    Q_SCRIPTABLE void Open(const QStringList& files);

private:
    TOpen m_open;
};

} // namespace kestrel
