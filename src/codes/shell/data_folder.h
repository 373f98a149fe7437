#pragma once
// The program's data (datas/, qss/, logo.ico) sits at paths relative to the working folder.
// On Windows that folder is the program's own, whatever folder a shortcut, the Run box or a
// launcher started it from; on Linux the working folder it was started in stays.

#include <QString>

// Makes the program's own folder the working folder on Windows (after the application object
// exists); elsewhere it does nothing. Prints one line when the folder cannot be entered.
void enterDataFolder();
