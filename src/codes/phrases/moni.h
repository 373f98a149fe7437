#pragma once
// Mouse_And_Key: synthesized mouse and keyboard input, the clipboard and bringing a window
// to the front, as short fixed sequences with fixed waits. It keeps no state of its own;
// create one wherever it is needed.
//
// Failures: every operation that the desktop refuses throws InputError carrying the
// desktop's Status (its reason prefixed by the step), so a sequence stops at the step that
// failed. A key or button pressed
// before the failing step is released before the error is thrown, so no key stays held.
// The clipboard operations open and close the clipboard inside the desktop call, so by the
// time an InputError about the clipboard arrives the clipboard is closed again.
// A negative click count throws std::invalid_argument before anything is sent.

#include "platform/desktop.h"

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

class InputError : public std::runtime_error {
public:
    explicit InputError(cn::Status status)
        : std::runtime_error(status.error), status_(std::move(status))
    {
    }
    const cn::Status &status() const { return status_; }

private:
    cn::Status status_;
};

class Mouse_And_Key {
public:
    // How the helper waits between steps. The default blocks the calling thread; a caller
    // on the GUI thread may pass one that keeps its event loop serving meanwhile.
    using Wait = std::function<void(std::chrono::milliseconds)>;
    static void sleepWait(std::chrono::milliseconds duration);

    explicit Mouse_And_Key(platform::Desktop &desktop = platform::systemDesktop(),
                           Wait wait = sleepWait);

    std::pair<int, int> getCursorPos();
    void mouse_move(int x, int y);
    void mouseLeftDown();
    void mouseLeftUP();
    void mouseRightDown();
    void mouseRightUp();
    // Moves to (x, y), waits 50 ms, then `times` clicks of down, 20 ms, up.
    void mouse_left_click(int x = 0, int y = 0, int times = 1);
    void mouse_right_click(int x = 0, int y = 0);

    // Down and up of one virtual-key code, with no wait.
    void key_even(int key);
    // Modifier down, key down, 20 ms, key up, modifier up.
    void key_even_zuhe(int key, int modifier);
    // Types the UTF-8 text one character at a time, waiting 100 ms after each.
    void key_input(const std::string &text);

    // The clipboard's text (UTF-8); throws when it cannot be read or holds no text.
    std::string get_text();
    void set_text(const std::string &text);
    void set_window_foregGroun(platform::WindowHandle hwnd);

private:
    void button(platform::MouseButton which, bool down);
    void click(platform::MouseButton which, int x, int y, int times);

    platform::Desktop &desktop_;
    platform::InputExecutor &input_;
    Wait wait_;
};
