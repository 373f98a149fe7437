// Qt's own texts read Chinese once the program installs Qt's translation (Debian's
// qttranslations5-l10n on Linux; under Wine the copy the Windows build lays out beside it).

#include "codes/common/console.h"
#include "codes/shell/qt_translations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <gtest/gtest.h>

TEST(QtChinese, StandardButtonsRead确定And取消)
{
    QStringList printed;
    setPrintSink([&](const QString &line) { printed << line; });
    installQtChinese(*QCoreApplication::instance());
    setPrintSink({});
    EXPECT_TRUE(printed.isEmpty()) << printed.join('\n').toStdString();

    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Ok)->text(), QStringLiteral("确定"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
}
