#pragma once
// Where the notes table's rows stand, found in the pixels of a one-pixel-wide strip taken
// down the value column near its right edge: white cells between grid lines.

#include "platform/desktop.h"

#include <vector>

// The vertical middles of the rows the strip crosses, in the strip's pixels.
inline std::vector<int> tableRowMiddles(const platform::PixelBuffer &strip)
{
    std::vector<int> middles;
    int rowTop = 0;
    bool onLine = false;
    for (int y = 0; y < strip.height; ++y) {
        const bool line = strip.at(0, y) != 0xffffffffu;
        if (line && !onLine && y - rowTop > 10)
            middles.push_back((rowTop + y) / 2);
        if (!line && onLine)
            rowTop = y;
        onLine = line;
    }
    return middles;
}
