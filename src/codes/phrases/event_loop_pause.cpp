#include "codes/phrases/event_loop_pause.h"

#include <QEventLoop>
#include <QTimer>

void pauseKeepingEventsFlowing(std::chrono::milliseconds duration)
{
    // A timer may fire a little before its time (Windows, and Wine, count timers in coarse
    // ticks): the pause lasts until the steady clock says the whole duration has passed.
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + duration;
    std::chrono::milliseconds left = duration;
    do {
        QEventLoop loop;
        QTimer::singleShot(left, Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now());
    } while (left.count() > 0);
}
