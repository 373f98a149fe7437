#include "event_loop_pause.h"

#include <QEventLoop>
#include <QTimer>

void pauseKeepingEventsFlowing(std::chrono::milliseconds duration)
{
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}
