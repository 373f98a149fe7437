// Captures name strips from the fake chat program as the program itself would (the
// profile's name region of the chat window's client area), for the local engine's
// benchmark. Run under Wine (tests/wine/capture-strips.sh sets the session up):
//   capture-strips OUTDIR SEED COUNT
// writes OUTDIR/NNN.png, strip NNN of strips::wideCorpus(COUNT, SEED) drawn by the fake chat
// program in the sample's font, size, weight, theme and smoothing, and OUTDIR/names.tsv: a
// line "#seed<TAB>SEED<TAB>COUNT", then one "NNN.png<TAB>name" line per strip.
#include "name_strips.h"
#include "wine_test_support.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>

namespace {

struct Profile {
    QSize region;
    const char *name;
    platform::Rect rect;
};

const Profile kProfiles[] = {
    {{350, 30}, "wechat", {329, 23, 350, 30}},
    {{360, 45}, "aliwangwang", {161, 18, 360, 45}},
    {{272, 25}, "dingtalk", {374, 37, 272, 25}},
};

const Profile &profileFor(const QSize &region)
{
    for (const Profile &profile : kProfiles)
        if (profile.region == region)
            return profile;
    return kProfiles[0];
}

std::vector<std::string> styleArguments(const strips::Sample &sample)
{
    const strips::Style &style = sample.style;
    return {"--name",      sample.drawn.toStdString(),
            "--font",      style.family.toStdString(),
            "--font-px",   std::to_string(style.pixelSize),
            "--bold",      style.bold ? "1" : "0",
            "--theme",     style.dark ? "dark" : "light",
            "--smoothing", style.subpixel ? "cleartype" : "grey"};
}

QImage imageOf(const platform::PixelBuffer &shot)
{
    QImage image(shot.width, shot.height, QImage::Format_RGB32);
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            image.setPixel(x, y, shot.at(x, y));
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: capture-strips OUTDIR SEED COUNT\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.path());
    QFile names(out.filePath("names.tsv"));
    if (!names.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(names.fileName()));
        return 1;
    }
    const auto samples = strips::wideCorpus(std::atoi(argv[3]), unsigned(std::atoll(argv[2])));
    names.write(QString("#seed\t%1\t%2\n").arg(argv[2], argv[3]).toUtf8());
    int number = 0;
    for (const strips::Sample &sample : samples) {
        const Profile &profile = profileFor(sample.style.size);
        winetest::FakeChat chat(profile.name, styleArguments(sample));
        const auto shot = chat.window()
                              ? winetest::desktop().captureClientRegion(chat.window(), profile.rect)
                              : std::nullopt;
        if (!shot) {
            std::fprintf(stderr, "no capture of strip %d\n", number);
            return 1;
        }
        const QString file = QString("%1.png").arg(number++, 3, 10, QChar('0'));
        if (!imageOf(*shot).save(out.filePath(file))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(out.filePath(file)));
            return 1;
        }
        names.write((file + '\t' + sample.expected + '\n').toUtf8());
    }
    return names.flush() ? 0 : 1;
}
