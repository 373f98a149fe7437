#include "codes/phrases/send_mode_settings.h"

#include "codes/common/json_object.h"
#include "codes/common/whole_file_qt.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
const QString enterKey = QStringLiteral("Enter键");
const QString ctrlEnterKey = QStringLiteral("Ctrl_Enter键");
// The file holds two small numbers; anything much bigger is not this file.
constexpr std::uint64_t kMaxSettingsBytes = 64u << 10;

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
    const cn::Result<QByteArray> file = wholefile::readFile(path_, kMaxSettingsBytes);
    if (!file)
        return {};
    const cn::Result<QJsonObject> parsed = parseJsonObject(*file);
    const QJsonObject object = parsed ? *parsed : QJsonObject();
    return {stateOf(object, enterKey), stateOf(object, ctrlEnterKey)};
}

cn::Status SendModeSettings::save(int enter, int ctrlEnter) const
{
    const QJsonObject object{{enterKey, enter}, {ctrlEnterKey, ctrlEnter}};
    return wholefile::replaceFile(path_, QJsonDocument(object).toJson(QJsonDocument::Compact),
                                  wholefile::Sync::ToDisk, wholefile::MissingFolder::Create);
}
