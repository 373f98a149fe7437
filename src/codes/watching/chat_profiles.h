#pragma once
// The chat windows the program docks beside, as data: how each is recognized by its title
// and class, where its contact name is read, and how its rectangle is adjusted for docking.

#include "platform/desktop.h"

#include <optional>
#include <string>
#include <vector>

namespace chat {

enum class TitleTest {
    Equals,    // the whole title equals the text
    Contains,  // the text occurs anywhere in the title
    NotEquals, // any title except the text
};

enum class NameSource { Ocr, Title };

struct Profile {
    std::string application;
    TitleTest titleTest;
    std::string titleText;
    std::string className;
    NameSource nameSource;
    // The strip of the chat window's header that shows the open conversation's name, in
    // pixels from the top-left corner of the client area; only for NameSource::Ocr.
    platform::Rect nameRegion;
    // dx, dy, dw, dh added to the window's outer rectangle before docking, for a window
    // whose outer rectangle is larger than what it draws (QQ's, by its shadow), so that the
    // sidebar meets the edge the user sees.
    platform::Rect adjustment;

    bool matches(const std::string &title, const std::vector<std::string> &classNames) const;
};

// Tested in this order; the first that matches wins.
const std::vector<Profile> &chatProfiles();

// The first profile matching the window's title and any of its class names.
const Profile *matchProfile(const std::string &title, const std::vector<std::string> &classNames);

// The contact name in a title-sourced window's title: the title up to the first "等".
std::string nameFromTitle(const std::string &title);

} // namespace chat
