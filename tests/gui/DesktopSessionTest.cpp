// The desktop session against a private D-Bus bus with stand-ins for logind and the notification
// service: the inhibitor lock is held exactly while a batch runs, the notice gives the counts and
// its click opens the folder; without a bus both are skipped with one log line.
#include "support/TestSupport.h"
#include "ui/FreedesktopSession.h"
#include "ui/InstanceService.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QDBusVirtualObject>
#include <QDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace kestrel {
namespace {

// Answers Inhibit like logind (a descriptor whose closing ends the lock) and Notify like a
// notification service, and keeps what it was asked. Runs on the bus's threads: m_mutex guards
// what it keeps.
class TStandIn : public QDBusVirtualObject {
public:
    ~TStandIn() override {
        if (m_lockEnd >= 0) {
            ::close(m_lockEnd);
        }
    }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        std::lock_guard lock(m_mutex);
        if (message.member() == QLatin1String("Inhibit")) {
            // The read end goes to the caller and the write end stays here, so the end of the lock
            // shows once every copy of the read end is closed.
            int ends[2];
            if (::pipe(ends) != 0) {
                return false;
            }
            m_inhibit = message.arguments();
            m_lockEnd = ends[1];
            connection.send(
                message.createReply(QVariant::fromValue(QDBusUnixFileDescriptor(ends[0]))));
            ::close(ends[0]);
            return true;
        }
        if (message.member() == QLatin1String("Notify")) {
            m_notify = message.arguments();
            // 7 is the notice's id; the test later replays clicks for ids 3 and 7 and expects only
            // 7 to open the folder.
            connection.send(message.createReply(QVariant::fromValue(7u)));
            return true;
        }
        return false;
    }

    // Whether the lock's descriptor is still open somewhere.
    bool LockHeld() {
        std::lock_guard lock(m_mutex);
        if (m_lockEnd < 0) {
            return false;
        }
        pollfd end{m_lockEnd, POLLOUT, 0};
        // On Linux, a pipe's write end reports POLLERR once no read end is open, so no POLLERR
        // means the lock is still held; the zero timeout makes this a check, not a wait.
        return ::poll(&end, 1, 0) >= 0 && (end.revents & POLLERR) == 0;
    }
    QVariantList Inhibit() {
        std::lock_guard lock(m_mutex);
        return m_inhibit;
    }
    QVariantList Notify() {
        std::lock_guard lock(m_mutex);
        return m_notify;
    }

private:
    std::mutex m_mutex;
    QVariantList m_inhibit;
    QVariantList m_notify;
    int m_lockEnd = -1;
};

class DesktopSessionTest : public testing::Test {
protected:
    void SetUp() override {
        // Ignored so that a write to a closed pipe or socket fails with an error instead of ending
        // the test process.
        std::signal(SIGPIPE, SIG_IGN);
        std::istringstream started(test::RunCommand(
            "dbus-daemon --session --fork --print-address=1 --print-pid=1 --nosyslog"));
        std::string& address = m_address;
        // dbus-daemon prints the address on the first line and the pid on the next; if no pid is
        // read, m_daemon stays 0 and TearDown kills nothing.
        std::getline(started, address);
        started >> m_daemon;
        ASSERT_FALSE(address.empty());
        m_session.emplace("DBUS_SESSION_BUS_ADDRESS", address);
        m_system.emplace("DBUS_SYSTEM_BUS_ADDRESS", address);
        m_thread.start();
        m_standIn.moveToThread(&m_thread);
        QDBusConnection bus = QDBusConnection::connectToBus(QString::fromStdString(address),
                                                            QStringLiteral("stand-in"));
        ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.login1")));
        ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.Notifications")));
        ASSERT_TRUE(
            bus.registerVirtualObject(QStringLiteral("/org/freedesktop/login1"), &m_standIn));
        ASSERT_TRUE(bus.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"),
                                              &m_standIn));
    }

    void TearDown() override {
        QDBusConnection::disconnectFromBus(QStringLiteral("stand-in"));
        m_thread.quit();
        m_thread.wait();
        if (m_daemon > 0) {
            ::kill(m_daemon, SIGTERM);
        }
    }

    pid_t m_daemon = 0;
    std::string m_address;
    std::optional<test::ScopedEnv> m_session;
    std::optional<test::ScopedEnv> m_system;
    QThread m_thread;
    TStandIn m_standIn;
    std::vector<std::string> m_log;
};

TEST_F(DesktopSessionTest, TheLockLastsForTheBatchAndTheNoticeOpensTheFolder) {
    TFreedesktopSession session([this](const std::string& line) { m_log.push_back(line); });
    session.BatchStarted();
    EXPECT_TRUE(m_standIn.LockHeld());
    // Inhibit's arguments are what, who, why and mode, so index 0 holds what the lock covers and
    // index 3 holds its mode.
    EXPECT_EQ(m_standIn.Inhibit().value(0).toString(), QStringLiteral("sleep:idle"));
    EXPECT_EQ(m_standIn.Inhibit().value(3).toString(), QStringLiteral("block"));

    int opened = 0;
    session.BatchEnded({2, 1, 0}, [&] { ++opened; });
    EXPECT_FALSE(m_standIn.LockHeld());
    const QVariantList notice = m_standIn.Notify();
    // Notify takes eight arguments: app name, replaced id, icon, summary, body, actions, hints and
    // timeout.
    ASSERT_EQ(notice.size(), 8);
    EXPECT_EQ(notice[3].toString(), QStringLiteral("Conversion ended"));
    EXPECT_EQ(notice[4].toString(), QStringLiteral("2 finished, 1 failed, 0 stopped"));
    EXPECT_EQ(notice[5].toStringList().value(0), QStringLiteral("default"));

    // A click on another program's notice opens nothing; on this one, the folder.
    for (const uint id : {3u, 7u}) {
        QDBusMessage clicked = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActionInvoked"));
        clicked << id << QStringLiteral("default");
        QDBusConnection(QStringLiteral("stand-in")).send(clicked);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened > 0; }, 5000));
    // Waits a little past the first open, so that a second, wrongly matched click would still be
    // counted.
    QTest::qWait(100);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(m_log.empty()) << m_log.front();
}

// A second start hands its files to the running one, relative names made absolute, and cannot
// take the running one's name.
TEST_F(DesktopSessionTest, ASecondStartHandsItsFilesToTheFirst) {
    int calls = 0;
    QStringList received;
    TInstanceService first([&](const QStringList& files) {
        ++calls;
        received = files;
    });
    ASSERT_TRUE(first.Register(QDBusConnection::sessionBus()));

    const QDBusConnection second =
        QDBusConnection::connectToBus(QString::fromStdString(m_address), QStringLiteral("second"));
    TInstanceService other({});
    // The first service already owns the name on this bus, so a second owner is refused.
    EXPECT_FALSE(other.Register(second));

    test::TempDir dir;
    test::WriteFile(dir.file("clip.mpg"), "x");
    const QString before = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(dir.path()));
    const bool taken = TInstanceService::HandOver(
        second, {QStringLiteral("clip.mpg"), QStringLiteral("/dev/no-such-drive")});
    QDir::setCurrent(before);
    EXPECT_TRUE(taken);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(received, (QStringList{QString::fromStdString(dir.file("clip.mpg")),
                                     QStringLiteral("/dev/no-such-drive")}));
    // Nothing given: the running start only comes to the front.
    EXPECT_TRUE(TInstanceService::HandOver(second, {}));
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(received.isEmpty());
    QDBusConnection::disconnectFromBus(QStringLiteral("second"));
}

TEST(DesktopSessionWithoutBusTest, EveryStartRunsAloneWithoutABus) {
    const test::ScopedEnv session("DBUS_SESSION_BUS_ADDRESS",
                                  std::string("unix:path=/nonexistent"));
    // The session bus connection is made once per process, so if an earlier test reached a bus,
    // the changed address has no effect and the test is skipped.
    if (QDBusConnection::sessionBus().isConnected()) {
        GTEST_SKIP() << "this process reached a session bus before";
    }
    TInstanceService instance({});
    EXPECT_FALSE(instance.Register(QDBusConnection::sessionBus()));
    EXPECT_FALSE(TInstanceService::HandOver(QDBusConnection::sessionBus(), {}));
}

TEST(DesktopSessionWithoutBusTest, BothAreSkippedWithOneLogLine) {
    const test::ScopedEnv session("DBUS_SESSION_BUS_ADDRESS",
                                  std::string("unix:path=/nonexistent"));
    std::vector<std::string> log;
    TFreedesktopSession desktop([&](const std::string& line) { log.push_back(line); });
    if (QDBusConnection::sessionBus().isConnected()) {
        GTEST_SKIP() << "this process reached a session bus before";
    }
    for (int batch = 0; batch < 2; ++batch) {
        desktop.BatchStarted();
        desktop.BatchEnded({1, 0, 0}, [] {});
    }
    // Two batches without a bus still give a single log line, so the missing bus is reported once
    // rather than once per batch.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("No desktop session bus"), std::string::npos);
}

} // namespace
} // namespace kestrel
