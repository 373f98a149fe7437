#pragma once
// whole_file.h for Qt code: QString paths, QByteArray contents, QString messages.

#include "codes/common/whole_file.h"
#include "status/status.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace wholefile {

// The path as the system's file functions take it: UTF-16 on Windows, elsewhere the locale's
// file-name encoding, as QFile itself would use.
inline std::filesystem::path pathOf(const QString &path)
{
#ifdef _WIN32
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

inline QString messageOf(const Outcome &outcome)
{
    return QString::fromStdString(outcome.message);
}

// The outcome as the program's one result type; its message, with the system's reason in
// it, serves the user and the printed line alike.
inline cn::Status statusOf(const Outcome &outcome)
{
    if (outcome)
        return cn::Status::success();
    return cn::Status::failure(outcome.message).told(outcome.message);
}

struct QtContents {
    Outcome outcome;
    QByteArray bytes;
};

inline QtContents readFile(const QString &path, std::uint64_t maxBytes)
{
    Contents contents = read(pathOf(path), maxBytes);
    return {contents.outcome, QByteArray(contents.bytes.data(), int(contents.bytes.size()))};
}

inline Outcome replaceFile(const QString &path, const QByteArray &bytes, Sync sync,
                           MissingFolder folder = MissingFolder::Fail)
{
    return replace(pathOf(path), std::string_view(bytes.constData(), std::size_t(bytes.size())),
                   sync, folder);
}

} // namespace wholefile
