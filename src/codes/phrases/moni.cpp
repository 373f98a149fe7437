#include "codes/phrases/moni.h"

#include <QString>
#include <QVector>

#include <thread>

using namespace std::chrono_literals;
using platform::MouseButton;

namespace {

// The window under the pointer sees it arrive before a button goes down on it.
constexpr auto kAfterMove = 50ms;
// A key or button held this long counts as a press in every application.
constexpr auto kHold = 20ms;
// Typing one character at a time at a pace a chat application keeps up with.
constexpr auto kAfterCharacter = 100ms;

void check(const cn::Status &status, const char *what)
{
    if (!status)
        throw InputError(cn::Status::failure(std::string(what) + ": " + status.error));
}

} // namespace

void Mouse_And_Key::sleepWait(std::chrono::milliseconds duration)
{
    std::this_thread::sleep_for(duration);
}

Mouse_And_Key::Mouse_And_Key(platform::Desktop &desktop, Wait wait)
    : desktop_(desktop), input_(desktop.input()), wait_(wait ? std::move(wait) : Wait(sleepWait))
{
}

std::pair<int, int> Mouse_And_Key::getCursorPos()
{
    const platform::Point p = input_.cursorPosition();
    return {p.x, p.y};
}

void Mouse_And_Key::mouse_move(int x, int y)
{
    check(input_.moveCursor(x, y), "moving the cursor failed");
}

void Mouse_And_Key::button(MouseButton which, bool down)
{
    check(input_.mouseButton(which, down), "mouse button input failed");
}

void Mouse_And_Key::mouseLeftDown()
{
    button(MouseButton::Left, true);
}

void Mouse_And_Key::mouseLeftUP()
{
    button(MouseButton::Left, false);
}

void Mouse_And_Key::mouseRightDown()
{
    button(MouseButton::Right, true);
}

void Mouse_And_Key::mouseRightUp()
{
    button(MouseButton::Right, false);
}

void Mouse_And_Key::click(MouseButton which, int x, int y, int times)
{
    if (times < 0)
        throw std::invalid_argument("the number of clicks must not be negative, got " +
                                    std::to_string(times));
    mouse_move(x, y);
    wait_(kAfterMove);
    for (int i = 0; i < times; ++i) {
        button(which, true);
        wait_(kHold);
        button(which, false);
    }
}

void Mouse_And_Key::mouse_left_click(int x, int y, int times)
{
    click(MouseButton::Left, x, y, times);
}

void Mouse_And_Key::mouse_right_click(int x, int y)
{
    click(MouseButton::Right, x, y, 1);
}

void Mouse_And_Key::key_even(int key)
{
    check(input_.keyDown(key), "key input failed");
    check(input_.keyUp(key), "key input failed");
}

void Mouse_And_Key::key_even_zuhe(int key, int modifier)
{
    check(input_.keyDown(modifier), "key input failed");
    const cn::Status down = input_.keyDown(key);
    if (!down) {
        input_.keyUp(modifier); // never leave the modifier held
        check(down, "key input failed");
    }
    wait_(kHold);
    const cn::Status up = input_.keyUp(key);
    const cn::Status modifierUp = input_.keyUp(modifier);
    check(up, "key input failed");
    check(modifierUp, "key input failed");
}

void Mouse_And_Key::key_input(const std::string &text)
{
    for (uint c : QString::fromStdString(text).toUcs4()) {
        check(input_.typeCharacter(char32_t(c)), "typing failed");
        wait_(kAfterCharacter);
    }
}

std::string Mouse_And_Key::get_text()
{
    std::optional<std::string> text = input_.clipboardText();
    if (!text)
        throw InputError(cn::Status::failure(
            "reading the clipboard failed: it could not be opened or holds no text"));
    return *text;
}

void Mouse_And_Key::set_text(const std::string &text)
{
    check(input_.setClipboardText(text), "setting the clipboard failed");
}

void Mouse_And_Key::set_window_foregGroun(platform::WindowHandle hwnd)
{
    check(desktop_.bringToFront(hwnd), "bringing the window to the front failed");
}
