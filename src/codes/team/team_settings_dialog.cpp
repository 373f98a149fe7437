#include "codes/team/team_settings_dialog.h"

#include "codes/common/dialog_parts.h"
#include "codes/team/team_messages.h"
#include "codes/team/team_store.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace team {

namespace {

const char *const kTitle = "团队设置";

} // namespace

TeamSettingsDialog::TeamSettingsDialog(TeamSettingsStore &store, QWidget *parent)
    : QDialog(parent), store(store)
{
    setWindowTitle(QString::fromUtf8(kTitle));
    enabled = new QCheckBox(QStringLiteral("使用团队共享的客户资料（PostgreSQL 服务器）"), this);
    host = new QLineEdit(this);
    host->setPlaceholderText(QStringLiteral("例如 db.example.com"));
    port = new QSpinBox(this);
    port->setRange(1, 65535);
    database = new QLineEdit(this);
    database->setPlaceholderText(QStringLiteral("customer_notes"));
    user = new QLineEdit(this);
    password = new QLineEdit(this);
    password->setEchoMode(QLineEdit::Password);
    caFile = new QLineEdit(this);
    caFile->setPlaceholderText(QStringLiteral("可选：签发服务器证书的证书颁发机构（PEM）"));
    auto *browse = new QPushButton(QStringLiteral("浏览…"), this);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString chosen =
            QFileDialog::getOpenFileName(this, QStringLiteral("证书颁发机构文件"), caFile->text());
        if (!chosen.isEmpty())
            caFile->setText(chosen);
    });
    auto *caRow = new QHBoxLayout;
    caRow->addWidget(caFile);
    caRow->addWidget(browse);

    auto *form = new QFormLayout;
    form->addRow(enabled);
    form->addRow(QStringLiteral("服务器"), host);
    form->addRow(QStringLiteral("端口"), port);
    form->addRow(QStringLiteral("数据库"), database);
    form->addRow(QStringLiteral("登录名"), user);
    form->addRow(QStringLiteral("密码"), password);
    form->addRow(QStringLiteral("证书颁发机构"), caRow);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    secretStore = store.secretStoreAvailable().ok;
    if (!secretStore) {
        password->setEnabled(false);
        layout->addWidget(wrappedLabel(
            QStringLiteral(
                "没有可用的系统凭据存储，密码无法保存；可用环境变量 CN_TEAM_PASSWORD 提供。"),
            this));
    }
    layout->addWidget(wrappedLabel(
        QStringLiteral("连接总是加密的，并验证服务器的证书。更改在下次启动程序时生效。"), this));
    outcome = wrappedLabel(QString(), this);
    outcome->hide();
    layout->addWidget(outcome);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto *test = buttons->addButton(QStringLiteral("测试连接"), QDialogButtonBox::ActionRole);
    connect(test, &QPushButton::clicked, this, &TeamSettingsDialog::testConnection);
    connect(buttons, &QDialogButtonBox::accepted, this, &TeamSettingsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TeamSettingsDialog::reject);
    layout->addWidget(buttons);

    opened = store.stored();
    fill(opened);
}

void TeamSettingsDialog::fill(const TeamSettings &values)
{
    enabled->setChecked(values.enabled);
    host->setText(values.host);
    port->setValue(values.port);
    database->setText(values.database);
    user->setText(values.user);
    password->setText(values.password);
    caFile->setText(values.caFile);
}

TeamSettings TeamSettingsDialog::entered() const
{
    TeamSettings values = opened;
    values.enabled = enabled->isChecked();
    values.host = host->text().trimmed();
    values.port = port->value();
    values.database = database->text().trimmed();
    values.user = user->text().trimmed();
    if (secretStore)
        values.password = password->text();
    values.caFile = caFile->text().trimmed();
    return values;
}

void TeamSettingsDialog::say(const QString &text, bool problem)
{
    outcome->setText(text);
    outcome->setStyleSheet(problem ? QStringLiteral("color: #c00000;")
                                   : QStringLiteral("color: #207020;"));
    outcome->show();
}

void TeamSettingsDialog::testConnection()
{
    auto store = TeamStore::open(entered().connectionParameters());
    if (store)
        say(QStringLiteral("连接成功：以 %1 登录团队数据库。").arg((*store)->agent()), false);
    else
        say(describeFailure(store.status()), true);
}

// Stays open and says why when something could not be stored, so nothing typed is lost.
void TeamSettingsDialog::accept()
{
    const cn::Status saved = store.saveChanges(opened, entered());
    if (!saved) {
        say(QStringLiteral("保存失败：") + QString::fromStdString(saved.error), true);
        return;
    }
    QDialog::accept();
}

void attachTeamSettings(QWidget *window, QSettings &settings)
{
    addContextMenuEntry(window, QString::fromUtf8(kTitle), [window, &settings] {
        TeamSettingsStore store(settings, platform::systemCredentialStore());
        TeamSettingsDialog dialog(store, window);
        dialog.exec();
    });
}

} // namespace team
