#include "event_loop_pause.h"

#include <QEventLoop>
#include <QTimer>

void pauseKeepingEventsFlowing(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}
