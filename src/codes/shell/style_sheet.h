#pragma once
// The style sheet of both windows: "qss/main.qss" in the working directory, which the user
// may edit, or the default built into the program when that file is missing or unreadable.

#include <QString>

// The working directory's style sheet; when it cannot be read, prints one line saying so and
// returns builtInStyleSheet().
QString loadStyleSheet();

// The shipped default (resources/qss/main.qss), compiled into the program.
QString builtInStyleSheet();
