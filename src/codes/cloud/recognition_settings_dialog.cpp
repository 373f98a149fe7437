#include "codes/cloud/recognition_settings_dialog.h"

#include "codes/common/dialog_parts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

const char *const kTitle = "识别设置";

} // namespace

RecognitionSettingsDialog::RecognitionSettingsDialog(RecognitionSettingsStore &store,
                                                     QWidget *parent)
    : QDialog(parent), store(store)
{
    setWindowTitle(QString::fromUtf8(kTitle));
    engine = new QComboBox(this);
    engine->addItem(QStringLiteral("自动（填好云端密钥时用云端，否则用本地）"),
                    int(EngineChoice::Auto));
    engine->addItem(QStringLiteral("云端（百度 OCR）"), int(EngineChoice::Cloud));
    engine->addItem(QStringLiteral("本地（不联网，名字不离开电脑）"), int(EngineChoice::Local));
    host = new QLineEdit(this);
    host->setPlaceholderText(QStringLiteral("OCR API 主机名"));
    apiKey = new QLineEdit(this);
    secretKey = new QLineEdit(this);
    secretKey->setEchoMode(QLineEdit::Password);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("识别引擎"), engine);
    form->addRow(QStringLiteral("API 主机"), host);
    form->addRow(QStringLiteral("API Key"), apiKey);
    form->addRow(QStringLiteral("Secret Key"), secretKey);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    const cn::Status storeState = store.secretStoreAvailable();
    secretStore = storeState.ok;
    if (!secretStore) {
        secretKey->setEnabled(false);
        layout->addWidget(
            wrappedLabel(QStringLiteral("没有可用的系统凭据存储（%1），Secret Key 无法保存；"
                                        "可用环境变量 CN_OCR_SECRET_KEY 提供。")
                             .arg(QString::fromStdString(storeState.message)),
                         this));
    }
    layout->addWidget(wrappedLabel(QStringLiteral("更改在下次启动程序时生效。"), this));
    problem = wrappedLabel(QString(), this);
    problem->setStyleSheet(QStringLiteral("color: #c00000;"));
    problem->hide();
    layout->addWidget(problem);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &RecognitionSettingsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &RecognitionSettingsDialog::reject);
    layout->addWidget(buttons);

    opened = store.stored();
    fill(opened);
}

void RecognitionSettingsDialog::fill(const RecognitionSettings &values)
{
    engine->setCurrentIndex(engine->findData(int(values.engine)));
    host->setText(values.host);
    apiKey->setText(values.apiKey);
    secretKey->setText(values.secretKey);
}

RecognitionSettings RecognitionSettingsDialog::entered() const
{
    RecognitionSettings values;
    values.engine = EngineChoice(engine->currentData().toInt());
    values.host = host->text().trimmed();
    values.apiKey = apiKey->text().trimmed();
    values.secretKey = secretKey->text().trimmed();
    return values;
}

// Stays open and says why when something could not be stored, so nothing typed is lost.
void RecognitionSettingsDialog::accept()
{
    const RecognitionSettings values = entered();
    cn::Status saved = store.saveChanges(opened, values, secretStore);
    if (!saved) {
        problem->setText(QStringLiteral("保存失败：") + QString::fromStdString(saved.error));
        problem->show();
        return;
    }
    QDialog::accept();
}

void attachRecognitionSettings(QWidget *window)
{
    addContextMenuEntry(window, QString::fromUtf8(kTitle), [window] {
        RecognitionSettingsStore store(programSettings(), platform::systemCredentialStore());
        RecognitionSettingsDialog dialog(store, window);
        dialog.exec();
    });
}
