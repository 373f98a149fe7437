#include "codes/records/xlsxCaoZuo.h"

#include "codes/common/whole_file_qt.h"
#include "status/status_qt.h"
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

cn::Result<std::string> readWholeFile(const QString &path)
{
    return wholefile::read(wholefile::pathOf(path), kMaxFileBytes);
}

// Excel 97-2003 workbooks (.xls) are OLE2 compound files, which begin with these bytes.
bool isOldExcelFormat(const std::string &bytes)
{
    static const std::string kOle2Signature("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", 8);
    return bytes.compare(0, kOle2Signature.size(), kOle2Signature) == 0;
}

// The workbook in `bytes`, or the reader's own (English) reason.
cn::Result<std::unique_ptr<xlsx::Workbook>> parseWorkbook(std::string bytes)
{
    try {
        return xlsx::Workbook::open(std::move(bytes));
    } catch (const std::exception &e) {
        return cn::Status::failure(e.what());
    }
}

// A failure the user reads as it stands.
cn::Status refusal(const QString &text, std::string code = {})
{
    return cn::Status::failure(text.toStdString(), std::move(code)).told(text.toStdString());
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
    cn::Result<std::string> read = readWholeFile(filename);
    QString why;
    if (!read) {
        why = cn::messageOf(read.status());
    } else if (isOldExcelFormat(*read)) {
        why = QStringLiteral(
            "它是旧格式的 Excel 97-2003 工作簿（.xls），只是扩展名为 .xlsx；请用 Excel 或 WPS "
            "打开它，选“另存为”，保存类型选“Excel 工作簿 (*.xlsx)”，存回原来的文件名");
    } else {
        const QByteArray hash = contentHash(read->data(), qint64(read->size()));
        cn::Result<std::unique_ptr<xlsx::Workbook>> workbook = parseWorkbook(std::move(*read));
        if (workbook) {
            disk_ = {true, info.size(), info.lastModified(), hash};
            return std::move(*workbook);
        }
        // The reader's own (English) reason follows the cause, in brackets.
        why = QStringLiteral("文件已损坏，或不是 .xlsx 工作簿（%1）")
                  .arg(cn::reasonOf(workbook.status()));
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

cn::Status KeHuGuanLi::save()
{
    if (!saveRefusal_.isEmpty())
        return refusal(saveRefusal_);
    const QString prefix = QString("无法保存 %1：").arg(filename);
    std::string bytes;
    try {
        bytes = wb->save();
    } catch (const std::exception &e) { // the writer's own limits, or no memory
        return refusal(prefix + QString::fromUtf8(e.what()));
    }
    const cn::Status written =
        wholefile::replace(wholefile::pathOf(filename), bytes, wholefile::Sync::ToDisk);
    if (!written)
        return refusal(prefix + cn::messageOf(written), written.code);
    remember(contentHash(bytes.data(), qint64(bytes.size())));
    return {};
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
    const cn::Result<std::string> read = readWholeFile(filename);
    // Changed in a way that cannot even be read counts as changed.
    return !read || contentHash(read->data(), qint64(read->size())) != disk_.hash;
}

cn::Status KeHuGuanLi::reload()
{
    const QString failed = QStringLiteral("无法重新读取 %1：%2");
    cn::Result<std::string> read = readWholeFile(filename);
    if (!read)
        return refusal(failed.arg(filename, cn::messageOf(read.status())));
    const QByteArray hash = contentHash(read->data(), qint64(read->size()));
    cn::Result<std::unique_ptr<xlsx::Workbook>> fresh = parseWorkbook(std::move(*read));
    if (!fresh)
        return refusal(failed.arg(filename, cn::reasonOf(fresh.status())));
    *wb = std::move(**fresh);
    ws.freezePanes("B2");
    saveRefusal_.clear();
    remember(hash);
    return {};
}
