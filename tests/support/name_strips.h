#pragma once
// Name strips like the chat windows' name regions, drawn with a CJK font, for the local
// engine's tests and benchmark.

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
};

// The text drawn left-aligned and vertically centred on the chat window's header colours.
QImage render(const QString &text, const Style &style);

enum class Kind { Chinese, Nickname, Badge };

struct Sample {
    Kind kind = Kind::Chinese;
    QString drawn;    // what the strip shows
    QString expected; // the name once the badge pieces are removed
    Style style;
};

// A fixed, varied corpus: Chinese names, nicknames mixing Latin letters, digits and
// symbols, names carrying badge pieces; every name-region size, fonts 12-18 px, light and
// dark themes.
std::vector<Sample> corpus(int count, unsigned seed = 20240601);

} // namespace strips
