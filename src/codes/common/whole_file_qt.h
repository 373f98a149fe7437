#pragma once
// whole_file.h for Qt code: QString paths, QByteArray contents, QString messages.

#include "codes/common/whole_file.h"
#include "status/status_qt.h"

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

inline cn::Result<QByteArray> readFile(const QString &path, std::uint64_t maxBytes)
{
    cn::Result<std::string> contents = read(pathOf(path), maxBytes);
    if (!contents)
        return contents.status();
    return QByteArray(contents->data(), int(contents->size()));
}

inline cn::Status replaceFile(const QString &path, const QByteArray &bytes, Sync sync,
                              MissingFolder folder = MissingFolder::Fail)
{
    return replace(pathOf(path), std::string_view(bytes.constData(), std::size_t(bytes.size())),
                   sync, folder);
}

} // namespace wholefile
