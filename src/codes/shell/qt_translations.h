#pragma once
// Qt's own texts (the standard buttons "确定" and "取消", a text field's context menu) in
// Chinese, like the rest of the program, from Qt's translation qtbase_zh_CN.qm: in the
// program's folder "translations" (Windows), else where this Qt keeps its translations.

class QCoreApplication;

// Prints one line when the translation cannot be found; Qt's texts then stay English.
void installQtChinese(QCoreApplication &app);
