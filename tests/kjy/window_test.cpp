// The phrase window on real files: opening, editing, adding and removing rows, the
// send-mode boxes and what the user is told when a file fails.
#include "phrase_window_fixture.h"

#include <QApplication>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTextCodec>
#include <QTextDocumentFragment>
#include <QTranslator>

namespace {

QJsonObject sendMode(int enter, int ctrlEnter)
{
    return {{"Enter键", enter}, {"Ctrl_Enter键", ctrlEnter}};
}

} // namespace

TEST_F(PhraseWindowTest, OpensBesideTheMainWindowWithTitleAndTable)
{
    putFile(phrasePath, "a\r\nb\r\nc");
    const auto kjy = open();
    EXPECT_EQ(kjy->window->windowTitle(), "快捷语句");
    EXPECT_TRUE(kjy->window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(kjy->window->pos(), QPoint(300 + 228, 40));
    EXPECT_EQ(kjy->window->height(), 500);
    EXPECT_EQ(kjy->window->width(), 297);

    QTableWidget *table = kjy->ui->tabw_kjy;
    EXPECT_EQ(table->columnCount(), 2);
    EXPECT_EQ(table->columnWidth(0), 200);
    EXPECT_EQ(table->columnWidth(1), 65);
    EXPECT_EQ(table->horizontalHeaderItem(0)->text(), "快捷语");
    EXPECT_EQ(table->horizontalHeaderItem(1)->text(), "");
    for (int row = 0; row < 3; ++row) {
        const auto *button = qobject_cast<QPushButton *>(table->cellWidget(row, 1));
        ASSERT_TRUE(button) << row;
        EXPECT_EQ(button->text(), "发送");
    }
    EXPECT_TRUE(kjy->isok);
}

// Latin and Chinese phrases in rows of one height, each send button inside its own row,
// once the window has its style sheet (set after the window is built, as the program does).
TEST_F(PhraseWindowTest, RowsOfEitherScriptAndTheirSendButtonsLineUp)
{
    putFile(phrasePath, QTextCodec::codecForName("GBK")->fromUnicode(
                            QStringLiteral("Hello there\r\n您好!请查收\r\nOK\r\n收到")));
    const auto kjy = open(QTextCodec::codecForName("GBK"));
    kjy->window->setStyleSheet(QStringLiteral(
        "QTableWidget::item { padding: 3px 0px; }"
        "QTableWidget QPushButton { min-height: 20px; margin: 2px 4px; padding: 2px 8px;"
        " border: 1px solid #1a73e8; border-radius: 3px; }"));
    QApplication::processEvents();

    QTableWidget *table = kjy->ui->tabw_kjy;
    ASSERT_EQ(table->rowCount(), 4);
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(table->rowHeight(row), table->rowHeight(0));
        const QWidget *button = table->cellWidget(row, 1);
        ASSERT_TRUE(button);
        const int top = table->rowViewportPosition(row);
        EXPECT_GE(button->geometry().top(), top);
        EXPECT_LE(button->geometry().bottom(), top + table->rowHeight(row) - 1);
        EXPECT_GE(button->height(), button->minimumSizeHint().height()) << "never squeezed";
    }
}

TEST_F(PhraseWindowTest, OpensWithOneRowPerLineOfThePhraseFile)
{
    const struct {
        std::optional<QByteArray> file;
        QStringList rows;
    } cases[] = {
        {QByteArray("a\r\nb\r\nc"), {"a", "b", "c"}},
        {QByteArray("a\nb\rc\r\n"), {"a", "b", "c", ""}},
        {QByteArray(""), {""}},
        {std::nullopt, {""}},
    };
    for (const auto &c : cases) {
        QFile::remove(phrasePath);
        if (c.file)
            putFile(phrasePath, *c.file);
        const auto kjy = open();
        EXPECT_EQ(rows(*kjy), c.rows) << (c.file ? c.file->toStdString() : "missing");
        EXPECT_EQ(fileBytes(phrasePath), c.file.value_or("<missing>")) << "opening writes nothing";
    }
}

TEST_F(PhraseWindowTest, EditingAPhraseWritesEveryRowWithCrLfAndNoLineEndAfterTheLast)
{
    putFile(phrasePath, "a\nb\nc");
    auto kjy = open();
    type(*kjy, 1, "bb");
    EXPECT_EQ(fileBytes(phrasePath), "a\r\nbb\r\nc");
}

TEST_F(PhraseWindowTest, MissingPhraseFileIsCreatedByTheFirstEdit)
{
    auto kjy = open();
    type(*kjy, 0, "您好");
    EXPECT_EQ(QTextCodec::codecForLocale()->toUnicode(fileBytes(phrasePath)), "您好");
}

TEST_F(PhraseWindowTest, AnAddedRowContributesNothingUntilTypedInto)
{
    putFile(phrasePath, "a\r\nbb\r\nc");
    {
        auto kjy = open();
        kjy->ui->bt_addLine->click();
        EXPECT_EQ(rows(*kjy), (QStringList{"a", "bb", "c", "<unfilled>"}));
        EXPECT_TRUE(qobject_cast<QPushButton *>(kjy->ui->tabw_kjy->cellWidget(3, 1)));
        EXPECT_EQ(fileBytes(phrasePath), "a\r\nbb\r\nc") << "adding a row writes nothing";

        type(*kjy, 0, "A");
        EXPECT_EQ(fileBytes(phrasePath), "A\r\nbb\r\nc\r\n");
    }
    auto reopened = open();
    EXPECT_EQ(rows(*reopened), (QStringList{"A", "bb", "c", ""}));
    reopened->ui->bt_addLine->click();
    type(*reopened, 4, "x");
    EXPECT_EQ(fileBytes(phrasePath), "A\r\nbb\r\nc\r\n\r\nx");
}

TEST_F(PhraseWindowTest, RemovingARowWritesTheFileSoThePhraseStaysGone)
{
    putFile(phrasePath, "a\r\nb\r\nc");
    {
        auto kjy = open();
        kjy->ui->bt_subLine->click();
        EXPECT_EQ(rows(*kjy), (QStringList{"a", "b"}));
        EXPECT_EQ(fileBytes(phrasePath), "a\r\nb");
        kjy->ui->bt_addLine->click(); // never typed into: contributes nothing
        kjy->ui->bt_subLine->click();
        EXPECT_EQ(fileBytes(phrasePath), "a\r\nb");
    }
    EXPECT_EQ(rows(*open()), (QStringList{"a", "b"})) << "as after a restart";

    auto kjy = open();
    for (int i = 0; i < 3; ++i)
        kjy->ui->bt_subLine->click();
    EXPECT_EQ(kjy->ui->tabw_kjy->rowCount(), 0);
    EXPECT_EQ(fileBytes(phrasePath), "");
}

TEST_F(PhraseWindowTest, SendModeBoxesAreExclusiveAndTheFileHoldsTheirStates)
{
    auto kjy = open();
    QCheckBox *enter = kjy->ui->cb_enter;
    QCheckBox *ctrlEnter = kjy->ui->cb_ctrl_enter;
    const auto stored = [&] { return QJsonDocument::fromJson(fileBytes(settingsPath)).object(); };

    enter->click();
    EXPECT_TRUE(enter->isChecked());
    EXPECT_EQ(stored(), sendMode(2, 0));
    ctrlEnter->click();
    EXPECT_FALSE(enter->isChecked());
    EXPECT_TRUE(ctrlEnter->isChecked());
    EXPECT_EQ(stored(), sendMode(0, 2));
    enter->click();
    EXPECT_FALSE(ctrlEnter->isChecked());
    EXPECT_EQ(stored(), sendMode(2, 0));
    enter->click();
    EXPECT_FALSE(enter->isChecked() || ctrlEnter->isChecked());
    EXPECT_EQ(stored(), sendMode(0, 0));
}

TEST_F(PhraseWindowTest, OpensWithTheStoredSendMode)
{
    const struct {
        std::optional<QByteArray> file;
        bool enter;
        bool ctrlEnter;
    } cases[] = {
        {QJsonDocument(sendMode(2, 0)).toJson(), true, false},
        {QJsonDocument(sendMode(0, 2)).toJson(), false, true},
        {QJsonDocument(sendMode(0, 0)).toJson(), false, false},
        // Box by box: a hand-edited file with both set ends with the later one.
        {QJsonDocument(sendMode(2, 2)).toJson(), false, true},
        // Reading stops at the first missing value.
        {QByteArray("{\"Ctrl_Enter键\": 2}"), false, false},
        {QByteArray("{\"Enter键\": 2}"), true, false},
        {QByteArray("{garbage"), false, false},
        {std::nullopt, false, false},
    };
    for (const auto &c : cases) {
        QFile::remove(settingsPath);
        if (c.file)
            putFile(settingsPath, *c.file);
        const auto kjy = open();
        const std::string which = c.file ? c.file->toStdString() : "missing";
        EXPECT_EQ(kjy->ui->cb_enter->isChecked(), c.enter) << which;
        EXPECT_EQ(kjy->ui->cb_ctrl_enter->isChecked(), c.ctrlEnter) << which;
    }
}

TEST_F(PhraseWindowTest, AFailedWriteIsShownInTheWindow)
{
    putFile(phrasePath, "a\r\nb");
    auto kjy = open();
    EXPECT_EQ(notice(*kjy), "");
    // A plain file where the folder "datas" should be: nothing can be written there.
    ASSERT_TRUE(QDir(QStringLiteral("datas")).removeRecursively());
    putFile(QStringLiteral("datas"), "in the way");

    type(*kjy, 0, "aa");
    EXPECT_TRUE(notice(*kjy).startsWith("快捷语没有保存")) << notice(*kjy).toStdString();
    kjy->ui->cb_enter->click();
    EXPECT_TRUE(notice(*kjy).startsWith("发送方式没有保存")) << notice(*kjy).toStdString();
    EXPECT_EQ(fileBytes(QStringLiteral("datas")), "in the way");
}

TEST_F(PhraseWindowTest, AnUnreadablePhraseFileIsNeverOverwritten)
{
    ASSERT_TRUE(QDir().mkpath(phrasePath)); // a folder cannot be read as phrases
    putFile(phrasePath + "/keep", "x");
    auto kjy = open();
    EXPECT_EQ(rows(*kjy), QStringList{""});
    type(*kjy, 0, "new");
    kjy->ui->bt_addLine->click();
    kjy->ui->bt_subLine->click();
    EXPECT_EQ(fileBytes(phrasePath + "/keep"), "x");
    EXPECT_TRUE(QFileInfo(phrasePath).isDir());
    // Said on a line of its own for as long as the window is open, not in a passing remark.
    EXPECT_TRUE(statusLine(*kjy).startsWith("快捷语文件无法读取"))
        << statusLine(*kjy).toStdString();
}

TEST_F(PhraseWindowTest, APhraseFileInAnUnknownEncodingStaysUnsavedAndSaysSoWhileOpen)
{
    // Bytes that are not UTF-8, with UTF-8 as the code page as well.
    const QByteArray unknown("\x81\r\n\xff\xfe\x80");
    putFile(phrasePath, unknown);
    auto kjy = open(QTextCodec::codecForName("UTF-8"));
    type(*kjy, 0, "new");
    kjy->ui->bt_subLine->click();
    EXPECT_EQ(fileBytes(phrasePath), unknown);
    EXPECT_EQ(statusLine(*kjy), "快捷语文件无法读取,修改不会保存: 文件的编码无法识别");
    EXPECT_EQ(notice(*kjy), "") << "no passing remark in its place";

    putFile(phrasePath, "a");
    EXPECT_EQ(statusLine(*open()), "") << "a readable file has no such line";
}

TEST_F(PhraseWindowTest, GbkPhraseFileRoundTripsAndFallsBackToUtf8WithBom)
{
    QTextCodec *gbk = QTextCodec::codecForName("GBK");
    putFile(phrasePath, gbk->fromUnicode(QStringLiteral("您好![姓]\r\n早上好")));
    {
        auto kjy = open(gbk);
        EXPECT_EQ(rows(*kjy), (QStringList{"您好![姓]", "早上好"}));
        type(*kjy, 1, "晚上好");
        EXPECT_EQ(fileBytes(phrasePath), gbk->fromUnicode(QStringLiteral("您好![姓]\r\n晚上好")));
        type(*kjy, 1, "晚安😀");
        EXPECT_EQ(fileBytes(phrasePath),
                  "\xEF\xBB\xBF" + QStringLiteral("您好![姓]\r\n晚安😀").toUtf8());
    }
    const auto reopened = open(gbk);
    EXPECT_EQ(rows(*reopened), (QStringList{"您好![姓]", "晚安😀"}));
}

namespace {
// Marks every text it is asked for under the context "Form", so a test sees which texts
// go through translation under that context.
class MarkingTranslator : public QTranslator {
public:
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        return QByteArray(context) == "Form" ? "~" + QString::fromUtf8(source) : QString();
    }
};
} // namespace

TEST(PhraseForm, BuildsTheNamedWidgetsWithTheirTextsUnderTheContextForm)
{
    QFrame frame;
    Ui_Form form;
    form.setupUi(&frame);
    EXPECT_EQ(frame.objectName(), "Form");
    EXPECT_EQ(frame.size(), QSize(297, 539));
    EXPECT_EQ(form.verticalLayout_2->contentsMargins(), QMargins(0, 0, 0, 0));
    EXPECT_EQ(form.verticalLayout_2->spacing(), 0);
    const QWidget *order[] = {form.tabw_kjy, form.bt_addLine, form.bt_subLine, form.groupBox};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(form.verticalLayout_2->itemAt(i)->widget(), order[i]) << i;
    EXPECT_EQ(form.verticalLayout->itemAt(0)->widget(), form.cb_enter);
    EXPECT_EQ(form.verticalLayout->itemAt(1)->widget(), form.cb_ctrl_enter);

    const QStringList tip = QTextDocumentFragment::fromHtml(form.tabw_kjy->toolTip())
                                .toPlainText()
                                .split(QLatin1Char('\n'));
    const QStringList paragraphs = {
        "操作说明:",
        "1.点击添加一行,则会多出一行可编辑的快捷语",
        "2.点击删除一行,则会删除最后一行",
        "3.快捷语支持添加变量 格式为[标签名] 注意是英文半角符合",
        "例如:您好![姓][职位],早上好,这边查看到您的电话号码为:[电话]! "
        "(这里的姓/职位/电话都是根据你客户的资料的相对应的标签内容来动态填充的)",
        "比如你的资料是 姓: 张 名:三 职位:主任 电话:1383838438",
        "最终效果: 您好!张主任,早上好,这边查看到您的电话号码为:1383838438!",
        "4.支持插入表情变量 格式为\\xx ",
        "例如:您好!/微笑,张三同志!(具体直接查看微信的表情,上面有文字提示)",
    };
    EXPECT_EQ(tip, paragraphs);

    MarkingTranslator marking;
    QCoreApplication::installTranslator(&marking);
    form.retranslateUi(&frame);
    QCoreApplication::removeTranslator(&marking);
    const std::pair<QString, QString> texts[] = {
        {frame.windowTitle(), "~Form"},         {form.bt_addLine->text(), "~增加一行"},
        {form.bt_subLine->text(), "~删除一行"}, {form.groupBox->title(), "~发送方式:"},
        {form.cb_enter->text(), "~Enter键"},    {form.cb_ctrl_enter->text(), "~Ctrl+Enter键"},
    };
    for (const auto &[shown, expected] : texts)
        EXPECT_EQ(shown, expected);
    EXPECT_TRUE(form.tabw_kjy->toolTip().startsWith("~<html>"));
}
