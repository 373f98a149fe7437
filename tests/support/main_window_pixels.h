#pragma once
// Where the program's main window shows its parts, found in its pixels, for end-to-end tests
// that click and type into the real program the way a user does.

#include "platform/desktop.h"

#include <optional>
#include <vector>

namespace pixels {

// The vertical middles of the notes table's rows, in client pixels: the table starts at the
// top of the client area and its grid lines cross the right edge of the value column.
inline std::vector<int> tableRowMiddles(platform::Desktop &desktop, platform::WindowHandle main,
                                        int clientWidth, int clientHeight)
{
    std::vector<int> middles;
    const auto shot = desktop.captureClientRegion(main, {clientWidth - 4, 0, 1, clientHeight / 2});
    if (!shot)
        return middles;
    int rowTop = 0;
    bool onLine = false;
    for (int y = 0; y < shot->height; ++y) {
        const bool line = shot->at(0, y) != 0xffffffffu;
        if (line && !onLine && y - rowTop > 10)
            middles.push_back((rowTop + y) / 2);
        if (!line && onLine)
            rowTop = y;
        onLine = line;
    }
    return middles;
}

// The middle of the "保存修改" button, in client pixels: the longest run of its blue
// (#1a73e8) down the middle of the client area. The open cell editor's 1-pixel border has
// that blue too.
inline std::optional<int> saveButtonMiddle(platform::Desktop &desktop, platform::WindowHandle main,
                                           int clientWidth, int clientHeight)
{
    const auto shot = desktop.captureClientRegion(main, {clientWidth / 2, 0, 1, clientHeight});
    if (!shot)
        return std::nullopt;
    int first = -1, length = 0;
    for (int y = 0, runStart = -1; y <= shot->height; ++y) {
        if (y < shot->height && shot->at(0, y) == 0xff1a73e8u) {
            if (runStart < 0)
                runStart = y;
        } else if (runStart >= 0) {
            if (y - runStart > length) {
                first = runStart;
                length = y - runStart;
            }
            runStart = -1;
        }
    }
    if (first < 0)
        return std::nullopt;
    return first + length / 2;
}

} // namespace pixels
