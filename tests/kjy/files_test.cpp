// The phrase file's bytes (code page or UTF-8 with BOM, line ends) and the send-mode
// settings file, on real files in a temporary folder.
#include "codes/phrases/phrase_file.h"
#include "codes/phrases/send_mode_settings.h"
#include "file_bytes.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTextCodec>
#include <gtest/gtest.h>

namespace {

QTextCodec *gbk()
{
    return QTextCodec::codecForName("GBK");
}

} // namespace

TEST(PhraseFileCodec, SplitsAtEveryKindOfLineEnd)
{
    const struct {
        QByteArray bytes;
        QStringList phrases;
    } cases[] = {
        {"a\r\nb\r\nc", {"a", "b", "c"}},
        {"a\nb", {"a", "b"}},
        {"a\rb", {"a", "b"}},
        {"a\r\n", {"a", ""}},
        {"", {""}},
        {"a\r\n\r\nb\rc\n", {"a", "", "b", "c", ""}},
        {"\n\r", {"", "", ""}},
    };
    const PhraseFileCodec codec(gbk());
    for (const auto &c : cases)
        EXPECT_EQ(codec.decode(c.bytes), c.phrases) << c.bytes.toStdString();
}

TEST(PhraseFileCodec, JoinsRowsWithCrLfAndSkipsRowsNeverFilled)
{
    using Rows = QVector<std::optional<QString>>;
    const struct {
        Rows rows;
        QString text;
    } cases[] = {
        {{"a", "bb", "c"}, "a\r\nbb\r\nc"},
        {{"a", "bb", "c", std::nullopt}, "a\r\nbb\r\nc\r\n"},
        {{"a", "bb", "c", "x"}, "a\r\nbb\r\nc\r\nx"},
        {{"a", std::nullopt, "c"}, "a\r\nc"},
        {{"a", "", "c"}, "a\r\n\r\nc"},
        {{std::nullopt}, ""},
        {{}, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PhraseFileCodec::joinRows(c.rows), c.text) << c.text.toStdString();
}

TEST(PhraseFileCodec, WritesGbkWhenEveryPhraseFitsAndReadsItBack)
{
    const PhraseFileCodec codec(gbk());
    const QString text = QStringLiteral("您好![姓][职位]\r\n/微笑");
    const QByteArray bytes = codec.encode(text);
    // 您好 in GBK, then ASCII untouched.
    EXPECT_TRUE(bytes.startsWith(QByteArray::fromHex("c4fabac3")));
    EXPECT_EQ(bytes, gbk()->fromUnicode(text));
    EXPECT_EQ(codec.decode(bytes), (QStringList{"您好![姓][职位]", "/微笑"}));
}

TEST(PhraseFileCodec, FallsBackToUtf8WithBomForCharactersGbkLacks)
{
    const PhraseFileCodec codec(gbk());
    const QString text = QStringLiteral("张三\r\n笑😀 한국 ǹ");
    const QByteArray bytes = codec.encode(text);
    EXPECT_EQ(bytes, QByteArray("\xEF\xBB\xBF") + text.toUtf8());
    EXPECT_EQ(codec.decode(bytes), (QStringList{"张三", "笑😀 한국 ǹ"}));
}

TEST(PhraseFileCodec, GbkTextThatReadsAsUtf8IsWrittenAsUtf8WithBom)
{
    // 绻硑 in GBK (e7 b9 b3 79) is also UTF-8 for 繳y: written in GBK, it came back as 繳y
    // (a fuzzer's find).
    const PhraseFileCodec codec(gbk());
    const QString text = QStringLiteral("绻硑");
    const QByteArray bytes = codec.encode(text);
    EXPECT_EQ(bytes, QByteArray("\xEF\xBB\xBF") + text.toUtf8());
    EXPECT_EQ(codec.decode(bytes), QStringList{text});
}

TEST(PhraseFileCodec, ReadsUtf8WithoutBomAsNotepadSavesItAndStillReadsGbk)
{
    const PhraseFileCodec codec(gbk());
    const QStringList samples = {
        "您好![姓][职位],早上好,这边查看到您的电话号码为:[电话]!",
        "在吗",
        "好的,收到",
        "例如:您好!/微笑,张三同志!",
        "谢谢您的耐心等待,我们会尽快处理。",
        "价格100元,运费另计",
        // Every byte pair of these GBK texts is also valid two-byte UTF-8.
        "医院",
        "小学",
    };
    for (const QString &phrase : samples) {
        EXPECT_EQ(codec.decode(phrase.toUtf8()), QStringList{phrase}) << phrase.toStdString();
        EXPECT_EQ(codec.decode(gbk()->fromUnicode(phrase)), QStringList{phrase})
            << phrase.toStdString();
    }
}

TEST(PhraseFileCodec, DecodesEveryByteOfAFileAfterAByteOrderMark)
{
    // QString::fromUtf8(QByteArray) stops at a NUL: the rest would be gone at the next save.
    const QByteArray bytes("\xEF\xBB\xBF\xE5\xBC\xA0\0x\r\nlast", 14);
    const PhraseFileCodec codec(gbk());
    ASSERT_TRUE(codec.decodes(bytes));
    EXPECT_EQ(codec.decode(bytes), (QStringList{QString::fromUtf8("张\0x", 5), "last"}));
}

TEST(PhraseFileCodec, BytesTheCodePageCannotTakeBackAreUndecodable)
{
    // Qt's GBK on Linux counts no invalid characters: it replaced "ab ff" with U+FFFD U+F8F5,
    // which encodes as "? ff", and a save would have written that over the file.
    const struct {
        QByteArray hex;
        const char *text; // nullptr: undecodable
    } cases[] = {
        // Valid GBK whose trail bytes lie below 0xa1: read as they are.
        {"ab9f", "珶"},
        {"ab8120", "珌 "},
        {"c4fabac3", "您好"},
        // No GBK character has the trail byte 0xff or 0x20, and a lead byte needs one.
        {"abff", nullptr},
        {"c4faabff0d0a", nullptr},
        {"ab20", nullptr},
        {"ab", nullptr},
        // A byte-order mark before UTF-8 that is cut short or invalid.
        {"efbbbfe5bc", nullptr},
        {"efbbbfff", nullptr},
    };
    const PhraseFileCodec codec(gbk());
    for (const auto &c : cases) {
        const QByteArray bytes = QByteArray::fromHex(c.hex);
        EXPECT_EQ(codec.decodes(bytes), c.text != nullptr) << c.hex.toStdString();
        if (c.text) {
            EXPECT_EQ(codec.decode(bytes), QStringList{QString::fromUtf8(c.text)})
                << c.hex.toStdString();
        }
    }
}

class FilesInTempDir : public testing::Test {
protected:
    QString pathOf(const QString &name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

TEST_F(FilesInTempDir, PhraseFileMissingReadsOneEmptyPhraseAndWriteCreatesItsFolder)
{
    const PhraseFile file(pathOf("datas/快捷语.txt"), PhraseFileCodec(gbk()));
    const PhraseFileContents missing = file.read();
    EXPECT_EQ(missing.phrases, QStringList{""});
    EXPECT_TRUE(missing.status);

    EXPECT_TRUE(file.write(QStringLiteral("您好\r\nb")));
    EXPECT_EQ(fileBytes(file.path()), gbk()->fromUnicode(QStringLiteral("您好\r\nb")));
    EXPECT_EQ(file.read().phrases, (QStringList{"您好", "b"}));
    EXPECT_EQ(QDir(pathOf("datas")).entryList(QDir::Files), QStringList{"快捷语.txt"})
        << "no temporary file may be left behind";
}

TEST_F(FilesInTempDir, PhraseFileFailuresAreReportedNotHidden)
{
    // A folder where the file should be cannot be read as phrases.
    ASSERT_TRUE(QDir(dir.path()).mkpath("datas/快捷语.txt"));
    const PhraseFileContents unreadable =
        PhraseFile(pathOf("datas/快捷语.txt"), PhraseFileCodec(gbk())).read();
    EXPECT_EQ(unreadable.phrases, QStringList{""});
    EXPECT_FALSE(unreadable.status);
    EXPECT_FALSE(unreadable.status.message.empty());

    // A plain file where its folder should be makes the write fail.
    putFile(pathOf("blocked"), "x");
    const PhraseFile blocked(pathOf("blocked/快捷语.txt"), PhraseFileCodec(gbk()));
    const cn::Status refused = blocked.write("a");
    EXPECT_FALSE(refused);
    EXPECT_FALSE(refused.message.empty());
    EXPECT_EQ(fileBytes(pathOf("blocked")), "x");
}

TEST_F(FilesInTempDir, SendModeSettingsRoundTripAsAJsonObjectOfTwoKeys)
{
    const SendModeSettings settings(pathOf("datas/changed.json"));
    EXPECT_TRUE(settings.save(2, 0));
    const QJsonObject stored = QJsonDocument::fromJson(fileBytes(settings.path())).object();
    EXPECT_EQ(stored, (QJsonObject{{"Enter键", 2}, {"Ctrl_Enter键", 0}}));

    const SendModeStates loaded = settings.load();
    EXPECT_EQ(loaded.enter, 2);
    EXPECT_EQ(loaded.ctrlEnter, 0);
}

TEST_F(FilesInTempDir, SendModeSettingsLackingAValueLoadNothingForIt)
{
    const struct {
        QByteArray bytes;
        std::optional<int> enter;
        std::optional<int> ctrlEnter;
    } cases[] = {
        {"{\"Ctrl_Enter键\": 2}", std::nullopt, 2},
        {"{\"Enter键\": 2}", 2, std::nullopt},
        {"{\"Enter键\": \"2\", \"Ctrl_Enter键\": 0}", std::nullopt, 0},
        {"not json", std::nullopt, std::nullopt},
        {"[2, 0]", std::nullopt, std::nullopt},
        // A repeated key: Qt's parser would leak, so the file is refused like any unusable one.
        {"{\"Enter键\": {\"x\": 1}, \"Enter键\": 2, \"Ctrl_Enter键\": 0}", std::nullopt,
         std::nullopt},
    };
    const SendModeSettings settings(pathOf("changed.json"));
    for (const auto &c : cases) {
        putFile(settings.path(), c.bytes);
        const SendModeStates loaded = settings.load();
        EXPECT_EQ(loaded.enter, c.enter) << c.bytes.toStdString();
        EXPECT_EQ(loaded.ctrlEnter, c.ctrlEnter) << c.bytes.toStdString();
    }
    const SendModeStates missing = SendModeSettings(pathOf("none.json")).load();
    EXPECT_FALSE(missing.enter || missing.ctrlEnter);
}

TEST_F(FilesInTempDir, PhraseFileInAnotherEncodingIsRefusedNotGarbled)
{
    // GBK bytes where the code page is UTF-8 (a Linux locale) decode to nothing sensible;
    // reading them as replacement characters would write those back over the file.
    const QByteArray gbkBytes = gbk()->fromUnicode(QStringLiteral("您好![姓][职位]\r\n下午好"));
    putFile(pathOf("快捷语.txt"), gbkBytes);
    const PhraseFileContents refused =
        PhraseFile(pathOf("快捷语.txt"), PhraseFileCodec(QTextCodec::codecForName("UTF-8"))).read();
    EXPECT_EQ(refused.phrases, QStringList{""});
    EXPECT_FALSE(refused.status);
    EXPECT_EQ(refused.status.message, "文件的编码无法识别");
    EXPECT_EQ(fileBytes(pathOf("快捷语.txt")), gbkBytes);

    // The same bytes are plain phrases where the code page is GBK.
    const PhraseFileContents read = PhraseFile(pathOf("快捷语.txt"), PhraseFileCodec(gbk())).read();
    EXPECT_TRUE(read.status);
    EXPECT_EQ(read.phrases, (QStringList{"您好![姓][职位]", "下午好"}));
}
