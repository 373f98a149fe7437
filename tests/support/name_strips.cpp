#include "name_strips.h"

#include <QFont>
#include <QFontDatabase>
#include <QPainter>
#include <QStringList>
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

QImage render(const QString &text, const Style &style)
{
    addTestFonts();
    QImage image(style.size, QImage::Format_RGB32);
    image.fill(style.dark ? QColor(0x2b, 0x2b, 0x2b) : QColor(0xf5, 0xf5, 0xf5));
    QPainter painter(&image);
    QFont font(style.family);
    font.setPixelSize(style.pixelSize);
    painter.setFont(font);
    painter.setPen(style.dark ? QColor(0xe6, 0xe6, 0xe6) : QColor(0x11, 0x11, 0x11));
    painter.drawText(QRect(style.left, 0, style.size.width() - style.left, style.size.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text);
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
            sample.drawn = pick(random, 2) ? sample.expected + QStringLiteral("[淘宝网会员]")
                                           : QStringLiteral("②") + sample.expected;
        sample.style.size = kSizes[size_t(i) % kSizes.size()];
        sample.style.pixelSize = 12 + pick(random, 7);
        sample.style.family = kFamilies[pick(random, kFamilies.size())];
        sample.style.dark = pick(random, 3) == 0;
        sample.style.left = 2 + pick(random, 8);
        samples.push_back(sample);
    }
    return samples;
}

} // namespace strips
