#include "codes/phrases/send_mode_settings.h"

#include "codes/common/whole_file.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
const QString enterKey = QStringLiteral("Enter键");
const QString ctrlEnterKey = QStringLiteral("Ctrl_Enter键");

std::optional<int> stateOf(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return std::nullopt;
    return value.toInt();
}
} // namespace

SendModeSettings::SendModeSettings(QString path) : path_(std::move(path)) {}

SendModeStates SendModeSettings::load() const
{
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    return {stateOf(object, enterKey), stateOf(object, ctrlEnterKey)};
}

QString SendModeSettings::save(int enter, int ctrlEnter) const
{
    const QJsonObject object{{enterKey, enter}, {ctrlEnterKey, ctrlEnter}};
    return writeWholeFile(path_, QJsonDocument(object).toJson(QJsonDocument::Compact));
}
