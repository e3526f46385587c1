/*
 * Waits for a condition by polling it from a timer inside a nested event loop, so the thread keeps
 * handling events while it waits; without an application object it falls back to a sleeping wait.
 */
#include "platform/qt/EventLoopConditionWait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <optional>

namespace zorva {

WaitOutcome EventLoopConditionWait::Wait(const std::function<bool()>& done,
                                         std::chrono::milliseconds limit) {
    if (done())
        return WaitOutcome::Done;
    if (!QCoreApplication::instance())
        return SleepingConditionWait().Wait(done, limit);
    QEventLoop loop;
    QElapsedTimer elapsed;
    elapsed.start();
    std::optional<WaitOutcome> outcome;
    QTimer poll;
    // The condition is checked before the limit, so one that comes true on the last tick still
    // counts as Done.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            outcome = WaitOutcome::Done;
        else if (elapsed.hasExpired(limit.count()))
            outcome = WaitOutcome::TimedOut;
        if (outcome)
            loop.quit();
    });
    poll.start(CONDITION_POLL);
    loop.exec();
    // Ended without an outcome: the application's exit() ended the loop.
    return outcome.value_or(WaitOutcome::Quit);
}

}  // namespace zorva
