#pragma once
// status.h for Qt code: a Status's texts as QStrings, failures worded in QStrings, and a
// Status as a value queued signals carry.

#include "status/status.h"

#include <QMetaType>
#include <QString>

namespace cn {

// Why it failed, for the printed line.
inline QString reasonOf(const Status &status)
{
    return QString::fromStdString(status.error);
}

// What the user is told: the message when a caller worded one, else the reason.
inline QString messageOf(const Status &status)
{
    return QString::fromStdString(status.shown());
}

inline Status failure(const QString &why)
{
    return Status::failure(why.toStdString());
}

} // namespace cn

Q_DECLARE_METATYPE(cn::Status)
