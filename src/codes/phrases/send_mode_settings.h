#pragma once
// The send-mode settings file: a JSON object holding the check states (0 unchecked,
// 2 checked) of the two send-mode boxes under the keys "Enter键" and "Ctrl_Enter键".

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
    // Replaces the file whole; returns an empty text or why it failed (the old file stays).
    QString save(int enter, int ctrlEnter) const;

    const QString &path() const { return path_; }

private:
    QString path_;
};
