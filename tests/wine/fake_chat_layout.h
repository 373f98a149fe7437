#pragma once
// What the fake chat program paints, shared with the tests that look at its pixels.

namespace fakechat {

struct Mark {
    int x, y, width, height; // client pixels
    unsigned char red, green, blue;
};

// Solid colour marks below the name strips of every profile.
constexpr Mark kMarks[] = {
    {20, 100, 20, 20, 255, 0, 0},
    {40, 100, 20, 20, 0, 0, 255},
    {60, 100, 20, 20, 0, 160, 0},
};

// A CJK font the test session makes available to Wine.
constexpr const wchar_t *kFontFace = L"WenQuanYi Zen Hei";

} // namespace fakechat
