#pragma once
// Name strips like the chat windows' name regions, drawn with CJK fonts, for the local
// engine's tests and benchmark.

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <vector>

namespace strips {

struct Style {
    QSize size{350, 30};
    int pixelSize = 14;
    QString family = QStringLiteral("Noto Sans CJK SC");
    bool dark = false;
    int left = 4;
    bool bold = false;
    // Subpixel smoothing as ClearType does it: each pixel's red, green and blue lie a third
    // of a pixel apart, so stems get colour fringes.
    bool subpixel = false;
    // The header's colours; invalid: a light or dark chat header's grey and ink.
    QColor ground, ink;
};

// The text drawn left-aligned and vertically centred on the chat window's header colours.
QImage render(const QString &text, const Style &style);

enum class Kind { Chinese, Nickname, Badge, Mixed };

struct Sample {
    Kind kind = Kind::Chinese;
    QString drawn;    // what the strip shows
    QString expected; // the name once the badge pieces are removed
    Style style;
    QString font; // the font's short name in the wide corpus: "sans", "serif", "mono", ...
};

// A fixed, varied corpus: Chinese names, nicknames mixing Latin letters, digits and
// symbols, names carrying badge pieces; every name-region size, fonts 12-18 px, light and
// dark themes.
std::vector<Sample> corpus(int count, unsigned seed = 20240601);

// What real chat headers add to that: sans, serif, Song, Kai and monospaced CJK fonts,
// 12-20 px, regular and bold, plain and subpixel smoothing, several light and dark header
// colours, and Latin and Chinese parts of one name set apart by a space.
std::vector<Sample> wideCorpus(int count, unsigned seed);

// The wide corpus's fonts: short name and family.
struct Font {
    const char *name;
    const char *family;
};
const std::vector<Font> &wideFonts();

} // namespace strips
