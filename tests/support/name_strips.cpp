#include "name_strips.h"

#include <QFont>
#include <QFontDatabase>
#include <QPainter>
#include <QStringList>
#include <algorithm>
#include <random>

namespace strips {

namespace {

// Where the system does not know the CJK fonts (Wine), CN_TEST_FONTS names their files,
// separated by commas.
void addTestFonts()
{
    static const bool added = [] {
        for (const QString &file :
             qEnvironmentVariable("CN_TEST_FONTS").split(',', Qt::SkipEmptyParts))
            QFontDatabase::addApplicationFont(file);
        return true;
    }();
    (void)added;
}

} // namespace

namespace {

QColor groundOf(const Style &style)
{
    if (style.ground.isValid())
        return style.ground;
    return style.dark ? QColor(0x2b, 0x2b, 0x2b) : QColor(0xf5, 0xf5, 0xf5);
}

QColor inkOf(const Style &style)
{
    if (style.ink.isValid())
        return style.ink;
    return style.dark ? QColor(0xe6, 0xe6, 0xe6) : QColor(0x11, 0x11, 0x11);
}

QFont fontOf(const Style &style)
{
    QFont font(style.family);
    font.setPixelSize(style.pixelSize);
    font.setBold(style.bold);
    return font;
}

QRect textBox(const Style &style)
{
    return QRect(style.left, 0, style.size.width() - style.left, style.size.height());
}

int blend(int ground, int ink, int coverage)
{
    return ground + (ink - ground) * coverage / 255;
}

// The text's coverage drawn three times as wide, one column per subpixel, then each
// pixel's red, green and blue taken from its own third through ClearType's five-tap filter.
QImage subpixelStrip(const QString &text, const Style &style)
{
    const int width = style.size.width(), height = style.size.height();
    QImage coverage(3 * width, height, QImage::Format_RGB32);
    coverage.fill(Qt::black);
    {
        QPainter painter(&coverage);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.scale(3, 1);
        painter.setFont(fontOf(style));
        painter.setPen(Qt::white);
        painter.drawText(textBox(style), Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    const QColor ground = groundOf(style), ink = inkOf(style);
    const int grounds[3] = {ground.red(), ground.green(), ground.blue()};
    const int inks[3] = {ink.red(), ink.green(), ink.blue()};
    constexpr int taps[5] = {1, 2, 3, 2, 1};
    QImage image(style.size, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const QRgb *in = reinterpret_cast<const QRgb *>(coverage.constScanLine(y));
        QRgb *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            int channel[3];
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int k = 0; k < 5; ++k) {
                    const int at = std::clamp(3 * x + c + k - 2, 0, 3 * width - 1);
                    sum += taps[k] * qRed(in[at]);
                }
                channel[c] = blend(grounds[c], inks[c], sum / 9);
            }
            out[x] = qRgb(channel[0], channel[1], channel[2]);
        }
    }
    return image;
}

} // namespace

QImage render(const QString &text, const Style &style)
{
    addTestFonts();
    if (style.subpixel)
        return subpixelStrip(text, style);
    QImage image(style.size, QImage::Format_RGB32);
    image.fill(groundOf(style));
    QPainter painter(&image);
    painter.setFont(fontOf(style));
    painter.setPen(inkOf(style));
    painter.drawText(textBox(style), Qt::AlignLeft | Qt::AlignVCenter, text);
    return image;
}

namespace {

const QStringList kSurnames =
    QString("王 李 张 刘 陈 杨 黄 赵 吴 周 徐 孙 马 朱 胡 郭 何 高 林 罗 郑 梁 谢 宋 唐 "
            "许 韩 冯 邓 曹 彭 曾 肖 田 董 袁 潘 于 蒋 蔡 余 杜 叶 程 苏 魏 吕 丁")
        .split(' ');
const QString kGiven = QStringLiteral("伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀霞平刚桂英华玉兰萍红"
                                      "鹏辉建国志宇浩然欣怡晨阳雪梅海燕子涵思远佳琪文博俊凯慧婷");
const QStringList kNicknames =
    QString("Amy Tom Jack Lucy Kevin Coco Leo Mia Sunny Eric Anna Ben Lily Max "
            "Judy Zoe Ivy Sam Nina Alex")
        .split(' ');
const QStringList kRoles = QString("销售 客服 老板 经理 店长 采购 小助手 售后 总 姐 哥").split(' ');
const QStringList kSymbols = QString("- _ . ~ @ # & +").split(' ');
const QStringList kFamilies = {QStringLiteral("Noto Sans CJK SC"),
                               QStringLiteral("WenQuanYi Zen Hei")};
const std::vector<QSize> kSizes = {{350, 30}, {360, 45}, {272, 25}};

template <typename Random> int pick(Random &random, int n)
{
    return std::uniform_int_distribution<int>(0, n - 1)(random);
}

template <typename Random> QString chineseName(Random &random)
{
    QString name = kSurnames[pick(random, kSurnames.size())];
    const int given = 1 + pick(random, 2);
    for (int i = 0; i < given; ++i)
        name += kGiven[pick(random, kGiven.size())];
    return name;
}

template <typename Random> QString nickname(Random &random)
{
    const QString latin = kNicknames[pick(random, kNicknames.size())];
    const QString digits = QString::number(pick(random, 2025));
    const QString symbol = kSymbols[pick(random, kSymbols.size())];
    switch (pick(random, 5)) {
    case 0:
        return latin + symbol + digits;
    case 1:
        return chineseName(random) + symbol + kRoles[pick(random, kRoles.size())];
    case 2:
        return latin + chineseName(random).left(1) + kRoles[pick(random, kRoles.size())];
    case 3:
        return kRoles[pick(random, kRoles.size())] + digits + symbol + latin;
    default:
        return chineseName(random) + digits;
    }
}

template <typename Random> QString mixedName(Random &random)
{
    const QString latin = kNicknames[pick(random, kNicknames.size())];
    const QString role = kRoles[pick(random, kRoles.size())];
    switch (pick(random, 4)) {
    case 0:
        return latin + ' ' + chineseName(random);
    case 1:
        return chineseName(random) + ' ' + latin;
    case 2:
        return latin + ' ' + chineseName(random).left(1) + role;
    default:
        return role + ' ' + latin;
    }
}

template <typename Random> QString withBadge(Random &random, const QString &name)
{
    return pick(random, 2) ? name + QStringLiteral("[淘宝网会员]") : QStringLiteral("②") + name;
}

const std::vector<Font> kWideFonts = {
    {"sans", "Noto Sans CJK SC"},      {"serif", "Noto Serif CJK SC"},
    {"mono", "Noto Sans Mono CJK SC"}, {"song", "AR PL UMing CN"},
    {"kai", "AR PL UKai CN"},          {"microhei", "WenQuanYi Micro Hei"},
    {"zenhei", "WenQuanYi Zen Hei"},
};

// Ground and ink of light and dark chat headers.
const std::vector<std::pair<QColor, QColor>> kLightThemes = {
    {QColor(0xf5, 0xf5, 0xf5), QColor(0x11, 0x11, 0x11)},
    {QColor(0xff, 0xff, 0xff), QColor(0x33, 0x33, 0x33)},
    {QColor(0xee, 0xf0, 0xf3), QColor(0x1f, 0x23, 0x29)},
};
const std::vector<std::pair<QColor, QColor>> kDarkThemes = {
    {QColor(0x2b, 0x2b, 0x2b), QColor(0xe6, 0xe6, 0xe6)},
    {QColor(0x1e, 0x1e, 0x1e), QColor(0xd0, 0xd0, 0xd0)},
    {QColor(0x26, 0x2a, 0x30), QColor(0xff, 0xff, 0xff)},
};

} // namespace

std::vector<Sample> corpus(int count, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<Sample> samples;
    for (int i = 0; i < count; ++i) {
        Sample sample;
        const int kind = i % 5;
        sample.kind = kind < 2 ? Kind::Chinese : kind < 4 ? Kind::Nickname : Kind::Badge;
        sample.expected = sample.kind == Kind::Chinese ? chineseName(random) : nickname(random);
        sample.drawn = sample.expected;
        if (sample.kind == Kind::Badge)
            sample.drawn = withBadge(random, sample.expected);
        sample.style.size = kSizes[size_t(i) % kSizes.size()];
        sample.style.pixelSize = 12 + pick(random, 7);
        sample.style.family = kFamilies[pick(random, kFamilies.size())];
        sample.style.dark = pick(random, 3) == 0;
        sample.style.left = 2 + pick(random, 8);
        samples.push_back(sample);
    }
    return samples;
}

const std::vector<Font> &wideFonts()
{
    return kWideFonts;
}

std::vector<Sample> wideCorpus(int count, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<Sample> samples;
    for (int i = 0; i < count; ++i) {
        Sample sample;
        sample.kind = std::vector<Kind>{Kind::Chinese, Kind::Mixed, Kind::Nickname,
                                        Kind::Badge}[size_t(i) % 4];
        sample.expected = sample.kind == Kind::Chinese ? chineseName(random)
                          : sample.kind == Kind::Mixed ? mixedName(random)
                                                       : nickname(random);
        sample.drawn =
            sample.kind == Kind::Badge ? withBadge(random, sample.expected) : sample.expected;
        const Font &font = kWideFonts[size_t(i / 4) % kWideFonts.size()];
        sample.font = QString::fromLatin1(font.name);
        Style &style = sample.style;
        style.family = QString::fromUtf8(font.family);
        style.size = kSizes[size_t(pick(random, int(kSizes.size())))];
        style.pixelSize = std::min(12 + pick(random, 9), style.size.height() - 4);
        style.bold = pick(random, 4) == 0;
        style.subpixel = pick(random, 2) == 0;
        style.dark = pick(random, 3) == 0;
        const auto &themes = style.dark ? kDarkThemes : kLightThemes;
        std::tie(style.ground, style.ink) = themes[size_t(pick(random, int(themes.size())))];
        style.left = 2 + pick(random, 8);
        samples.push_back(sample);
    }
    return samples;
}

} // namespace strips
