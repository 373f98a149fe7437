#include "codes/watching/chat_profiles.h"

#include <algorithm>

namespace chat {

namespace {

bool titlePasses(TitleTest test, const std::string &title, const std::string &text)
{
    switch (test) {
    case TitleTest::Equals:
        return title == text;
    case TitleTest::Contains:
        return title.find(text) != std::string::npos;
    case TitleTest::NotEquals:
        return title != text;
    }
    return false;
}

} // namespace

bool Profile::matches(const std::string &title, const std::vector<std::string> &classNames) const
{
    return titlePasses(titleTest, title, titleText) &&
           std::find(classNames.begin(), classNames.end(), className) != classNames.end();
}

const std::vector<Profile> &chatProfiles()
{
    static const std::vector<Profile> profiles = {
        {"WeChat",
         TitleTest::Equals,
         "微信",
         "WeChatMainWndForPC",
         NameSource::Ocr,
         {329, 23, 350, 30},
         {0, 0, 0, 0}},
        {"AliWangWang",
         TitleTest::Contains,
         "阿里旺旺",
         "StandardFrame",
         NameSource::Ocr,
         {161, 18, 360, 45},
         {0, 0, 0, 0}},
        // QQ's main window, its contact list, is titled "QQ"; each chat window carries
        // the conversation's name instead.
        {"QQ",
         TitleTest::NotEquals,
         "QQ",
         "TXGuiFoundation",
         NameSource::Title,
         {},
         {0, 6, -8, -14}},
        {"DingTalk",
         TitleTest::Equals,
         "钉钉",
         "StandardFrame_DingTalk",
         NameSource::Ocr,
         {374, 37, 272, 25},
         {0, 0, 0, 0}},
    };
    return profiles;
}

const Profile *matchProfile(const std::string &title, const std::vector<std::string> &classNames)
{
    for (const Profile &profile : chatProfiles()) {
        if (profile.matches(title, classNames))
            return &profile;
    }
    return nullptr;
}

std::string nameFromTitle(const std::string &title)
{
    return title.substr(0, title.find("等"));
}

} // namespace chat
