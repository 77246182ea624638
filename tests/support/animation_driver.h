#pragma once

#include <QAnimationDriver>
#include <QCoreApplication>

#include <algorithm>

namespace testing {

/// Paces every Qt animation of the thread (toasts, tooltips, activity indicators) by the test's
/// own clock instead of wall time: installed, it stands still until advance() moves it, frame
/// by frame, so timings can be checked without sleeping.
class ManualAnimationDriver final : public QAnimationDriver {
public:
    static constexpr int frameMs = 16;

    ManualAnimationDriver() { install(); }
    ~ManualAnimationDriver() override { uninstall(); }
    ManualAnimationDriver(const ManualAnimationDriver&) = delete;
    ManualAnimationDriver& operator=(const ManualAnimationDriver&) = delete;

    /// Moves time on by the given milliseconds in frames of frameMs (the last one shorter),
    /// letting queued events run before and after every frame as a real event loop would.
    void advance(int milliseconds)
    {
        QCoreApplication::processEvents();
        while (milliseconds > 0) {
            const int step = std::min(milliseconds, int(frameMs));
            milliseconds -= step;
            m_now += step;
            // Like a display's frame timer, the driver only ticks while Qt has it running.
            if (isRunning()) {
                advanceAnimation();
            }
            QCoreApplication::processEvents();
        }
    }

    /// Milliseconds since the driver was made.
    qint64 now() const { return m_now; }

    qint64 elapsed() const override { return isRunning() ? m_now - m_startedAt : 0; }

protected:
    void start() override
    {
        m_startedAt = m_now;
        QAnimationDriver::start();
    }

private:
    qint64 m_now = 0;
    qint64 m_startedAt = 0;
};

} // namespace testing
