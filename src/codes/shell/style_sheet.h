#pragma once
// The style sheet of both windows: "qss/main.qss" in the working directory, which the user
// may edit, or the default built into the program when that file is missing or unreadable.

#include <QString>

// The working directory's style sheet; when it cannot be read, prints one line saying so and
// returns builtInStyleSheet(). Its pixel sizes grow by dpi / 96 (scaledStyleSheet).
QString loadStyleSheet(int dpi = 96);

// `sheet` with every length in px (sizes at 100% display scaling) scaled to `dpi`, so that
// paddings, margins and minimum heights grow with the fonts, which Qt scales by itself.
QString scaledStyleSheet(const QString &sheet, int dpi);

// The shipped default (resources/qss/main.qss), compiled into the program.
QString builtInStyleSheet();
