// The row-player panel going with its host while it plays: the player stops, and no hook or
// event reaches the host, before the host's other members and child widgets go.
#include "ui/RowPlayerPanel.h"

#include "app/QtDispatcher.h"
#include "support/TestSupport.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kestrel {
namespace {

// Counts what reaches a host after its members began to go.
struct TLateCalls {
    std::atomic<bool> membersGone{false};
    std::atomic<int> hooks{0};
    std::atomic<int> late{0};
};

// Marks the start of its host's member destruction: it is the member destroyed right after
// the panel. It takes its time, as a player still running would show.
struct TGoneMark {
    TLateCalls& calls;
    ~TGoneMark() {
        calls.membersGone = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
};

// A host as the dialogs are: a hook on the decoding thread writing into a member under a
// mutex, position events writing into a member and a child label, the panel last.
class TPlayingHost : public QDialog {
public:
    explicit TPlayingHost(TLateCalls& calls)
        : m_calls(calls), m_mark{calls},
          m_panel({QStringLiteral("video"), QStringLiteral("play"), QStringLiteral("pause"),
                   QStringLiteral("step")},
                  this) {
        m_label = new QLabel(this);
        m_panel.SetHook([this](TMediaPlayer&, TBgrPicture& picture, std::int64_t pts) {
            note();
            std::lock_guard lock(m_mutex);
            m_hooked.push_back(pts + picture.Width());
        });
        m_panel.OnPosition = [this](std::int64_t pts) {
            note();
            m_positions.push_back(pts);
            m_label->setText(QString::number(pts));
        };
    }

    TRowPlayerPanel& Panel() { return m_panel; }

private:
    void note() {
        ++m_calls.hooks;
        if (m_calls.membersGone) {
            ++m_calls.late;
        }
    }

    TLateCalls& m_calls;
    std::mutex m_mutex;
    std::vector<std::int64_t> m_hooked;
    std::vector<std::int64_t> m_positions;
    QLabel* m_label = nullptr;
    TGoneMark m_mark;
    TRowPlayerPanel m_panel;
};

TEST(RowPlayerPanelTest, AHostGoingWhilePlayingStopsThePlayerBeforeItsMembersGo) {
    test::ScopedEnv audio("SDL_AUDIODRIVER", std::string("dummy"));
    TQtDispatcher dispatcher;
    SetMainThreadDispatcher(&dispatcher);
    TLateCalls calls;
    TlvFilesRecord row;
    row.SourceFile = test::MediaPath("sample.mp4");
    // Gone at once after opening, and gone in the middle of playing.
    for (int waitMs : {0, 400}) {
        calls.membersGone = false;
        calls.hooks = 0;
        {
            auto host = std::make_unique<TPlayingHost>(calls);
            host->show();
            std::string error;
            ASSERT_TRUE(host->Panel().OpenRow(row, "", error)) << error;
            EXPECT_TRUE(host->Panel().IsPlaying());
            EXPECT_TRUE(host->Panel().PauseButton()->isEnabled());
            if (waitMs > 0) {
                ASSERT_TRUE(QTest::qWaitFor([&] { return calls.hooks > 3; }, 30000));
                QTest::qWait(waitMs);
            }
            host.reset();
        }
        // Anything still running would reach the gone host now.
        QTest::qWait(200);
        EXPECT_EQ(calls.late, 0) << "after " << waitMs << " ms";
    }
    SetMainThreadDispatcher(nullptr);
}

} // namespace
} // namespace kestrel
