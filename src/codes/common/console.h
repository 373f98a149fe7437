#pragma once
// Every diagnostic line the program prints goes through printLine: written whole with its
// line end and flushed at once, so lines from the GUI thread and the watcher never
// interleave and a console, pipe or file sees each line as it happens.

#include <QString>
#include <functional>

void printLine(const QString &line);

// Tests capture the printed lines; an empty sink restores standard output.
void setPrintSink(std::function<void(const QString &)> sink);
