#pragma once
// "团队设置": off (each agent keeps a workbook) or the team's PostgreSQL server, with the
// login role and its password, and the authority file that vouches for the server.
// "测试连接" tries what was entered; a change takes effect at the next start.

#include "codes/team/team_settings.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace team {

// No Q_OBJECT: it declares no signals or slots of its own.
class TeamSettingsDialog : public QDialog {
public:
    TeamSettingsDialog(TeamSettingsStore &store, QWidget *parent = nullptr);
    void accept() override;

private:
    void fill(const TeamSettings &values);
    TeamSettings entered() const;
    void testConnection();
    void say(const QString &text, bool problem);

    TeamSettingsStore &store;
    TeamSettings opened; // what the dialog showed first: only what differs is written
    bool secretStore = false;
    QCheckBox *enabled = nullptr;
    QLineEdit *host = nullptr;
    QSpinBox *port = nullptr;
    QLineEdit *database = nullptr;
    QLineEdit *user = nullptr;
    QLineEdit *password = nullptr;
    QLineEdit *caFile = nullptr;
    QLabel *outcome = nullptr;
};

// Adds "团队设置" to the window's context menu, opening the dialog on the program's settings.
void attachTeamSettings(QWidget *window, QSettings &settings);

} // namespace team
