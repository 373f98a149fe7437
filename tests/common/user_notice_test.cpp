// Remarks over a narrow window: a text longer than the window is wide wraps and shows whole,
// also when the window is not shown yet.
#include "codes/common/user_notice.h"

#include <QCoreApplication>
#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

TEST(UserNotice, AFirstLongRemarkIsTallEnoughForAllItsLines)
{
    QWidget window;
    window.resize(297, 539);
    UserNotice notice(&window);
    // Before the window has its style and is shown, as when opening the phrase window writes
    // the send modes: the style's padding and bold font make the text take more room.
    notice.remark("发送方式没有保存: 磁盘已满（No space left on device）");
    window.setStyleSheet(
        "QLabel#noteOverlay { padding: 6px 8px; font-weight: bold; font-size: 15px; }");
    window.show();
    QCoreApplication::processEvents();
    const auto *label = window.findChild<QLabel *>("noteOverlay");
    ASSERT_NE(label, nullptr);
    EXPECT_LE(label->width(), window.width());
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
}
