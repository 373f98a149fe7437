#pragma once
// "识别设置": the user enters the cloud service's host and keys and chooses the engine.
// Reached from the main window's context menu; a change takes effect at the next start.

#include "codes/cloud/recognition_settings.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;

// No Q_OBJECT: it declares no signals or slots of its own.
class RecognitionSettingsDialog : public QDialog {
public:
    RecognitionSettingsDialog(RecognitionSettingsStore &store, QWidget *parent = nullptr);

    void accept() override;

private:
    void fill(const RecognitionSettings &values);
    RecognitionSettings entered() const;

    RecognitionSettingsStore &store;
    bool secretStore = false;
    // What the stored settings held when the dialog opened; only what differs is written.
    RecognitionSettings opened;
    QComboBox *engine = nullptr;
    QLineEdit *host = nullptr;
    QLineEdit *apiKey = nullptr;
    QLineEdit *secretKey = nullptr;
    QLabel *problem = nullptr;
};

// Adds "识别设置" to the window's context menu, opening the dialog on the program's settings.
void attachRecognitionSettings(QWidget *window);
