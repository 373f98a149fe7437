#pragma once
// Synthesized keyboard and mouse input through XTest. Windows virtual-key codes are mapped
// to keysyms and then to this server's keycodes; characters with no key of their own are
// typed on a spare keycode that is mapped to them for the purpose.

#include "platform/desktop.h"
#include "platform/x11/x_connection.h"

#include <deque>
#include <map>

namespace platform::x11 {

// The keysym of a Windows virtual-key code; NoSymbol for codes without one.
KeySym keysymForVirtualKey(int virtualKey);
// The keysym that stands for a Unicode character (Latin-1 and Unicode keysyms).
KeySym keysymForCharacter(char32_t character);

class XInput {
public:
    explicit XInput(XConnection &connection);
    ~XInput(); // gives spare keycodes their empty mapping back

    Status key(int virtualKey, bool down);
    Status typeCharacter(char32_t character);
    bool modifiersHeld();
    Point cursor();
    Status moveCursor(int x, int y);
    Status button(MouseButton which, bool down);

private:
    Status requireXTest() const;
    Status pressKeycode(KeyCode code, bool down);
    // A spare keycode now mapped to `keysym`; 0 when the keyboard has none free.
    KeyCode spareKeycodeFor(KeySym keysym);
    // True when the keycode carries no keysym, or only the one we borrowed it for.
    bool isFree(KeyCode code);

    XConnection &x_;
    bool hasXTest_ = false;
    std::deque<KeyCode> spare_;          // free keycodes, least recently used first
    std::map<KeySym, KeyCode> borrowed_; // keysyms now mapped onto spare keycodes
};

} // namespace platform::x11
