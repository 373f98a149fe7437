#include "codes/records/xlsxCaoZuo.h"

#include "codes/common/whole_file_qt.h"
#include "xlsx/workbook.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr std::uint64_t kMaxFileBytes = std::uint64_t(1) << 30;

QByteArray contentHash(const char *data, qint64 size)
{
    return QCryptographicHash::hash(QByteArray::fromRawData(data, int(size)),
                                    QCryptographicHash::Md5);
}

// The whole file; throws std::runtime_error saying why it cannot be read.
std::string readWholeFile(const QString &path)
{
    wholefile::Contents contents = wholefile::read(wholefile::pathOf(path), kMaxFileBytes);
    if (!contents.outcome)
        throw std::runtime_error(contents.outcome.message);
    return std::move(contents.bytes);
}

QString describe(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

// Excel 97-2003 workbooks (.xls) are OLE2 compound files, which begin with these bytes.
bool isOldExcelFormat(const std::string &bytes)
{
    static const std::string kOle2Signature("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", 8);
    return bytes.compare(0, kOle2Signature.size(), kOle2Signature) == 0;
}

// The reader's own (English) reason follows the cause, in brackets.
std::unique_ptr<xlsx::Workbook> openPackage(std::string bytes)
{
    try {
        return xlsx::Workbook::open(std::move(bytes));
    } catch (const std::exception &e) {
        throw std::runtime_error(std::string("文件已损坏，或不是 .xlsx 工作簿（") + e.what() +
                                 "）");
    }
}

} // namespace

KeHuGuanLi::KeHuGuanLi(const QString &filename)
    : filename(filename), wb(openOrStart()), ws(wb->activeSheet())
{
    ws.freezePanes("B2");
}

KeHuGuanLi::~KeHuGuanLi() = default;

std::unique_ptr<xlsx::Workbook> KeHuGuanLi::openOrStart()
{
    const QFileInfo info(filename);
    if (!info.exists()) {
        // No file yet: a new workbook, written by the first save (into a folder made now).
        QDir().mkpath(info.absolutePath());
        return xlsx::Workbook::create();
    }
    QString why;
    try {
        std::string bytes = readWholeFile(filename);
        if (isOldExcelFormat(bytes))
            throw std::runtime_error(
                "它是旧格式的 Excel 97-2003 工作簿（.xls），只是扩展名为 .xlsx；请用 Excel 或 WPS "
                "打开它，选“另存为”，保存类型选“Excel 工作簿 (*.xlsx)”，存回原来的文件名");
        const QByteArray hash = contentHash(bytes.data(), qint64(bytes.size()));
        auto workbook = openPackage(std::move(bytes));
        disk_ = {true, info.size(), info.lastModified(), hash};
        return workbook;
    } catch (const std::exception &e) {
        why = describe(e);
    }
    // The file is there but unusable: keep it out of harm's way and start afresh.
    const QString stamp =
        filename + ".unreadable-" + QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss");
    QString aside = stamp;
    for (int n = 2; QFileInfo::exists(aside) && n < 100; ++n) // an earlier one this second
        aside = stamp + "-" + QString::number(n);
    if (QFile::rename(filename, aside)) {
        notice_ = QString("客户表 %1 无法读取（%2），已改名为 %3 保留；现在使用新的空白客户表。")
                      .arg(filename, why, aside);
    } else {
        notice_ =
            QString("客户表 %1 无法读取（%2），也无法改名保留；为保护它，保存不会覆盖这个文件。")
                .arg(filename, why);
        saveRefusal_ =
            QString("无法保存：%1 无法读取也无法改名，保存会覆盖它（%2）").arg(filename, why);
        disk_ = {true, info.size(), info.lastModified(), {}};
    }
    // Told once, by whoever shows openNotice() (the main window prints it with its alert).
    return xlsx::Workbook::create();
}

void KeHuGuanLi::remember(const QByteArray &hash)
{
    const QFileInfo info(filename);
    disk_ = {info.exists(), info.size(), info.lastModified(), hash};
}

void KeHuGuanLi::save()
{
    if (!saveRefusal_.isEmpty())
        throw SaveFailed(saveRefusal_.toStdString());
    const QString prefix = QString("无法保存 %1：").arg(filename);
    std::string bytes;
    try {
        bytes = wb->save();
    } catch (const std::exception &e) {
        throw SaveFailed((prefix + describe(e)).toStdString());
    }
    const wholefile::Outcome written =
        wholefile::replace(wholefile::pathOf(filename), bytes, wholefile::Sync::ToDisk);
    if (!written)
        throw SaveFailed((prefix + wholefile::messageOf(written)).toStdString());
    remember(contentHash(bytes.data(), qint64(bytes.size())));
}

QStringList KeHuGuanLi::getLabel() const
{
    QStringList labels;
    if (!ws.hasCells())
        return labels;
    for (int column = 1; column <= ws.maxColumn(); ++column)
        labels << QString::fromStdString(ws.cell(1, column).displayText());
    return labels;
}

int KeHuGuanLi::getRow() const
{
    return ws.maxRow();
}

int KeHuGuanLi::getColumn() const
{
    return ws.maxColumn();
}

QString KeHuGuanLi::openNotice() const
{
    return notice_;
}

bool KeHuGuanLi::changedOnDisk() const
{
    const QFileInfo info(filename);
    if (!info.exists())
        return false; // nothing there to lose
    if (!disk_.exists)
        return true;
    if (info.size() == disk_.size && info.lastModified() == disk_.modified)
        return false;
    try {
        const std::string bytes = readWholeFile(filename);
        return contentHash(bytes.data(), qint64(bytes.size())) != disk_.hash;
    } catch (const std::exception &) {
        return true; // changed in a way we cannot even read
    }
}

void KeHuGuanLi::reload()
{
    std::string bytes;
    QByteArray hash;
    std::unique_ptr<xlsx::Workbook> fresh;
    try {
        bytes = readWholeFile(filename);
        hash = contentHash(bytes.data(), qint64(bytes.size()));
        fresh = xlsx::Workbook::open(std::move(bytes));
    } catch (const std::exception &e) {
        throw SaveFailed(QString("无法重新读取 %1：%2").arg(filename, describe(e)).toStdString());
    }
    *wb = std::move(*fresh);
    ws.freezePanes("B2");
    saveRefusal_.clear();
    remember(hash);
}
