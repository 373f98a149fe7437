// Saving the workbook, the phrase file, the send modes and the capture file onto real full file
// systems (full-volumes.sh mounts them: tmpfs and ext4, no room and 8 KB of room): a save that does
// not fit says 磁盘已满 and leaves the file's bytes as they were, and the same save succeeds
// once the space is freed.
#include "codes/common/whole_file_qt.h"
#include "codes/phrases/phrase_file.h"
#include "codes/phrases/send_mode_settings.h"
#include "codes/records/xlsxCaoZuo.h"
#include "xlsx/worksheet.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTextCodec>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Text that deflate cannot shrink much, so the zipped workbook outgrows a few KB of room.
std::string noise(std::size_t length)
{
    std::mt19937 random(7);
    std::string text;
    for (std::size_t i = 0; i < length; ++i)
        text += char('a' + random() % 26);
    return text;
}

// The room left for this user on the file system holding `root`.
std::uintmax_t freeBytes(const QString &root)
{
#ifdef _WIN32
    // libstdc++'s space() reports an error under Wine for a drive with nothing free.
    ULARGE_INTEGER available{};
    if (!GetDiskFreeSpaceExW(reinterpret_cast<const wchar_t *>((root + "\\").utf16()), &available,
                             nullptr, nullptr))
        return std::uintmax_t(-1);
    return available.QuadPart;
#else
    return std::filesystem::space(root.toStdString()).available;
#endif
}

struct Volume {
    QString name;
    QString root;
};

std::vector<Volume> fullVolumes()
{
    std::vector<Volume> volumes;
    for (const QString &entry :
         qEnvironmentVariable("CN_FULL_VOLUMES").split(';', Qt::SkipEmptyParts)) {
        const int equals = entry.indexOf('=');
        volumes.push_back({entry.left(equals), entry.mid(equals + 1)});
    }
    return volumes;
}

// One of the program's files: `save` writes new content the way the program does and
// returns the failure text (empty on success); `big` says whether it needs more than 8 KB.
struct SavedFile {
    const char *name;
    bool big;
    std::function<QString(const QString &path)> save;
    // Whether the file now holds what `save` wrote.
    std::function<bool(const QString &path)> holdsTheSave;
};

const std::string kWorkbookValue = noise(60000);
const QByteArray kCapture = QByteArray::fromStdString(noise(40000));
const QString kPhrases = QString::fromStdString(noise(60000)) + "\r\n您好";

const SavedFile kFiles[] = {
    {"客户信息.xlsx", true,
     [](const QString &path) {
         KeHuGuanLi book(path);
         book.ws.setCell("C2", kWorkbookValue);
         return cn::messageOf(book.save());
     },
     [](const QString &path) { return KeHuGuanLi(path).ws.cell(2, 3).text == kWorkbookValue; }},
    {"快捷语.txt", true,
     [](const QString &path) {
         return QString::fromStdString(
             PhraseFile(path, PhraseFileCodec(QTextCodec::codecForName("GBK")))
                 .write(kPhrases)
                 .message);
     },
     [](const QString &path) {
         return PhraseFile(path, PhraseFileCodec(QTextCodec::codecForName("GBK"))).read().phrases ==
                QStringList({kPhrases.left(60000), "您好"});
     }},
    // The watcher's capture file, replaced without waiting for the disk.
    {"dqyh.png", true,
     [](const QString &path) {
         return cn::messageOf(wholefile::replaceFile(path, kCapture, wholefile::Sync::None));
     },
     [](const QString &path) { return bytesOf(path) == kCapture; }},
    {"changed.json", false,
     [](const QString &path) {
         return QString::fromStdString(SendModeSettings(path).save(2, 0).message);
     },
     [](const QString &path) {
         const SendModeStates states = SendModeSettings(path).load();
         return states.enter == 2 && states.ctrlEnter == 0;
     }},
};

} // namespace

TEST(FullDisk, ASaveThatDoesNotFitSaysDiskFullAndKeepsTheFileThenSucceedsOnceThereIsRoom)
{
    const std::vector<Volume> volumes = fullVolumes();
    if (volumes.empty())
        GTEST_SKIP()
            << "no full file systems: "
            << qEnvironmentVariable("CN_FULL_VOLUMES_SKIP", "run by full-volumes.sh").toStdString();
    for (const Volume &volume : volumes) {
        SCOPED_TRACE(volume.name.toStdString());
        const bool noRoom = volume.name.endsWith("-0k");
        const std::uintmax_t available = freeBytes(volume.root);
        // The precondition: really full, or really a few KB from it.
        if (noRoom) {
            EXPECT_LE(available, 1024u);
        } else {
            EXPECT_GE(available, 4096u);
            EXPECT_LE(available, 16384u);
        }
        const QDir datas(volume.root + "/datas");
        const QStringList before = datas.entryList(QDir::Files | QDir::Hidden);

        for (const SavedFile &file : kFiles) {
            SCOPED_TRACE(file.name);
            const QString path = datas.filePath(QString::fromUtf8(file.name));
            const QByteArray original = bytesOf(path);
            ASSERT_NE(original, "<missing>");
            const QString failure = file.save(path);
            if (noRoom || file.big) {
                EXPECT_TRUE(failure.contains("磁盘已满")) << failure.toStdString();
                EXPECT_EQ(bytesOf(path), original);
            } else {
                EXPECT_EQ(failure, QString());
                EXPECT_TRUE(file.holdsTheSave(path));
            }
            EXPECT_EQ(datas.entryList(QDir::Files | QDir::Hidden), before); // no temporary left
        }

        // The user frees some space and saves again.
        ASSERT_TRUE(QFile::remove(volume.root + "/filler"));
        for (const SavedFile &file : kFiles) {
            SCOPED_TRACE(file.name);
            const QString path = datas.filePath(QString::fromUtf8(file.name));
            EXPECT_EQ(file.save(path), QString());
            EXPECT_TRUE(file.holdsTheSave(path));
        }
    }
}
