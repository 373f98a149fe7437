#include "platform/x11/x_input.h"

#include <algorithm>

namespace platform::x11 {

namespace {

struct KeyName {
    int virtualKey;
    KeySym keysym;
};

// Keys other than letters, digits and function keys.
constexpr KeyName kNamedKeys[] = {
    {8, XK_BackSpace},    {9, XK_Tab},           {12, XK_Clear},      {13, XK_Return},
    {16, XK_Shift_L},     {17, XK_Control_L},    {18, XK_Alt_L},      {19, XK_Pause},
    {20, XK_Caps_Lock},   {27, XK_Escape},       {32, XK_space},      {33, XK_Prior},
    {34, XK_Next},        {35, XK_End},          {36, XK_Home},       {37, XK_Left},
    {38, XK_Up},          {39, XK_Right},        {40, XK_Down},       {44, XK_Print},
    {45, XK_Insert},      {46, XK_Delete},       {91, XK_Super_L},    {92, XK_Super_R},
    {93, XK_Menu},        {106, XK_KP_Multiply}, {107, XK_KP_Add},    {109, XK_KP_Subtract},
    {110, XK_KP_Decimal}, {111, XK_KP_Divide},   {144, XK_Num_Lock},  {145, XK_Scroll_Lock},
    {160, XK_Shift_L},    {161, XK_Shift_R},     {162, XK_Control_L}, {163, XK_Control_R},
    {164, XK_Alt_L},      {165, XK_Alt_R},       {186, XK_semicolon}, {187, XK_equal},
    {188, XK_comma},      {189, XK_minus},       {190, XK_period},    {191, XK_slash},
    {192, XK_grave},      {219, XK_bracketleft}, {220, XK_backslash}, {221, XK_bracketright},
    {222, XK_apostrophe},
};

constexpr KeySym kModifierKeys[] = {XK_Shift_L, XK_Shift_R, XK_Control_L,       XK_Control_R,
                                    XK_Alt_L,   XK_Alt_R,   XK_Super_L,         XK_Super_R,
                                    XK_Meta_L,  XK_Meta_R,  XK_ISO_Level3_Shift};

} // namespace

KeySym keysymForVirtualKey(int vk)
{
    if (vk >= 'A' && vk <= 'Z')
        return XK_a + (vk - 'A');
    if (vk >= '0' && vk <= '9')
        return XK_0 + (vk - '0');
    if (vk >= 96 && vk <= 105)
        return XK_KP_0 + (vk - 96);
    if (vk >= 112 && vk <= 135)
        return XK_F1 + (vk - 112);
    for (const KeyName &k : kNamedKeys)
        if (k.virtualKey == vk)
            return k.keysym;
    return NoSymbol;
}

KeySym keysymForCharacter(char32_t c)
{
    switch (c) {
    case U'\n':
    case U'\r':
        return XK_Return;
    case U'\t':
        return XK_Tab;
    case U'\b':
        return XK_BackSpace;
    default:
        break;
    }
    if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF))
        return KeySym(c);
    if (c < 0x20 || c > 0x10FFFF || (c >= 0x7F && c < 0xA0))
        return NoSymbol;
    return KeySym(0x01000000 | c);
}

XInput::XInput(XConnection &connection) : x_(connection)
{
    int eventBase, errorBase, major, minor;
    hasXTest_ = XTestQueryExtension(x_.display(), &eventBase, &errorBase, &major, &minor);

    int minCode = 0, maxCode = 0, perCode = 0;
    XDisplayKeycodes(x_.display(), &minCode, &maxCode);
    KeySym *map =
        XGetKeyboardMapping(x_.display(), KeyCode(minCode), maxCode - minCode + 1, &perCode);
    if (!map)
        return;
    for (int code = minCode; code <= maxCode; ++code) {
        const KeySym *syms = map + (code - minCode) * perCode;
        if (std::all_of(syms, syms + perCode, [](KeySym s) { return s == NoSymbol; }))
            spare_.push_back(KeyCode(code));
    }
    XFree(map);
}

XInput::~XInput()
{
    for (const auto &entry : borrowed_) {
        KeySym none[2] = {NoSymbol, NoSymbol};
        XChangeKeyboardMapping(x_.display(), entry.second, 2, none, 1);
    }
    XSync(x_.display(), False);
}

Status XInput::requireXTest() const
{
    if (!hasXTest_)
        return Status::failure("the X server offers no XTest extension for synthesized input");
    return Status::success();
}

Status XInput::pressKeycode(KeyCode code, bool down)
{
    x_.startErrorCheck();
    XTestFakeKeyEvent(x_.display(), code, down ? True : False, CurrentTime);
    if (x_.syncAndTakeError())
        return Status::failure("the X server refused the key event");
    return Status::success();
}

Status XInput::key(int virtualKey, bool down)
{
    if (Status s = requireXTest(); !s)
        return s;
    const KeySym sym = keysymForVirtualKey(virtualKey);
    const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(x_.display(), sym);
    if (code == 0)
        return Status::failure("no X key for virtual-key code " + std::to_string(virtualKey));
    return pressKeycode(code, down);
}

bool XInput::isFree(KeyCode code)
{
    int perCode = 0;
    KeySym *syms = XGetKeyboardMapping(x_.display(), code, 1, &perCode);
    if (!syms)
        return false;
    const bool free = std::all_of(syms, syms + perCode, [&](KeySym s) {
        if (s == NoSymbol)
            return true;
        auto mine = borrowed_.find(s);
        return mine != borrowed_.end() && mine->second == code;
    });
    XFree(syms);
    return free;
}

KeyCode XInput::spareKeycodeFor(KeySym keysym)
{
    auto known = borrowed_.find(keysym);
    if (known != borrowed_.end() && isFree(known->second))
        return known->second;
    // Reuse the least recently borrowed keycode: by now its earlier character has long
    // been delivered, so remapping it cannot change what that press meant. A keycode the
    // keyboard layout has taken since is dropped, never overwritten.
    while (!spare_.empty()) {
        const KeyCode code = spare_.front();
        spare_.pop_front();
        if (!isFree(code))
            continue;
        spare_.push_back(code);
        for (auto it = borrowed_.begin(); it != borrowed_.end(); ++it) {
            if (it->second == code) {
                borrowed_.erase(it);
                break;
            }
        }
        KeySym syms[2] = {keysym, keysym};
        XChangeKeyboardMapping(x_.display(), code, 2, syms, 1);
        XSync(x_.display(), False);
        borrowed_[keysym] = code;
        return code;
    }
    return 0;
}

Status XInput::typeCharacter(char32_t character)
{
    if (Status s = requireXTest(); !s)
        return s;
    const KeySym sym = keysymForCharacter(character);
    if (sym == NoSymbol)
        return Status::failure("no key can type the character " +
                               std::to_string(unsigned(character)));
    KeyCode code = XKeysymToKeycode(x_.display(), sym);
    bool shifted = false;
    if (code) {
        if (XkbKeycodeToKeysym(x_.display(), code, 0, 0) == sym)
            shifted = false;
        else if (XkbKeycodeToKeysym(x_.display(), code, 0, 1) == sym)
            shifted = true;
        else
            code = 0; // only on a third level (AltGr): type it on a spare key instead
    }
    if (!code)
        code = spareKeycodeFor(sym);
    if (!code)
        return Status::failure("no free keycode to type the character");
    const KeyCode shift = XKeysymToKeycode(x_.display(), XK_Shift_L);
    Status s;
    if (shifted)
        s = pressKeycode(shift, true);
    if (s)
        s = pressKeycode(code, true);
    if (s)
        s = pressKeycode(code, false);
    if (shifted) {
        const Status released = pressKeycode(shift, false);
        if (s)
            s = released;
    }
    return s;
}

bool XInput::modifiersHeld()
{
    char keys[32];
    XQueryKeymap(x_.display(), keys);
    for (KeySym sym : kModifierKeys) {
        const KeyCode code = XKeysymToKeycode(x_.display(), sym);
        if (code && (keys[code / 8] & (1 << (code % 8))))
            return true;
    }
    return false;
}

Point XInput::cursor()
{
    Window rootReturn, child;
    int rootX = 0, rootY = 0, winX, winY;
    unsigned mask;
    XQueryPointer(x_.display(), x_.root(), &rootReturn, &child, &rootX, &rootY, &winX, &winY,
                  &mask);
    return {rootX, rootY};
}

Status XInput::moveCursor(int x, int y)
{
    if (Status s = requireXTest(); !s)
        return s;
    x_.startErrorCheck();
    XTestFakeMotionEvent(x_.display(), DefaultScreen(x_.display()), x, y, CurrentTime);
    if (x_.syncAndTakeError())
        return Status::failure("the X server refused the pointer motion");
    return Status::success();
}

Status XInput::button(MouseButton which, bool down)
{
    if (Status s = requireXTest(); !s)
        return s;
    const unsigned number = which == MouseButton::Left ? Button1 : Button3;
    x_.startErrorCheck();
    XTestFakeButtonEvent(x_.display(), number, down ? True : False, CurrentTime);
    if (x_.syncAndTakeError())
        return Status::failure("the X server refused the button event");
    return Status::success();
}

} // namespace platform::x11
