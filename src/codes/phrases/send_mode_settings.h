#pragma once
// The send-mode settings file: a JSON object holding the check states (0 unchecked,
// 2 checked) of the two send-mode boxes under the keys "Enter键" and "Ctrl_Enter键".

#include "status/status.h"

#include <QString>
#include <optional>

struct SendModeStates {
    // nullopt where the file had no usable value (missing file or key, not a number).
    std::optional<int> enter;
    std::optional<int> ctrlEnter;
};

class SendModeSettings {
public:
    explicit SendModeSettings(QString path);

    SendModeStates load() const;
    // Replaces the file whole; on failure the old file stays.
    cn::Status save(int enter, int ctrlEnter) const;

    const QString &path() const { return path_; }

private:
    QString path_;
};
