#pragma once
// Controller of the phrase window "快捷语句": the phrase table kept in the phrase file, the
// two exclusive send-mode boxes kept in the settings file, and sending a filled phrase.

#include "codes/common/status_line.h"
#include "codes/common/user_notice.h"
#include "codes/phrases/event_loop_pause.h"
#include "codes/phrases/phrase_file.h"
#include "codes/phrases/phrase_sender.h"
#include "codes/phrases/placeholders.h"
#include "codes/phrases/send_mode_settings.h"
#include "codes/watching/chat_sighting.h"
#include "status/status.h"

#include <QObject>
#include <QString>
#include <memory>

class QFrame;
class QMainWindow;
class QTextCodec;
class Ui_Form;

namespace platform {
class Desktop;
}

// What the phrase window needs from outside: the desktop to send through, how to wait
// during a send, and the code page of the phrase file (nullptr: the system's ANSI one).
struct PhraseWindowServices {
    platform::Desktop &desktop;
    Pause pause = pauseKeepingEventsFlowing;
    QTextCodec *phraseCodec = nullptr;
    // The conversation the contact shown in the notes table was read from; none when empty.
    std::function<ChatSighting()> shownContactOrigin;
    // The notes table's rows as they stand now, which placeholders are filled from.
    std::function<ShownNotes()> shownNotes;
    // The display's scale: the form's sizes are pixels at 100% (96).
    int dpi = platform::kDefaultDpi;
};

class Init_ui_kjy : public QObject {
    Q_OBJECT
public:
    // Takes the frame with its form already set up and owns both from now on; the main
    // window, beside which the phrase window opens, stays the caller's.
    Init_ui_kjy(std::unique_ptr<QFrame> window, std::unique_ptr<Ui_Form> ui,
                QMainWindow *main_Window, PhraseWindowServices services);
    ~Init_ui_kjy() override;

    void set();
    void tab_init();
    QString message_formatting(const QString &text) const;

    std::unique_ptr<QFrame> window;
    std::unique_ptr<Ui_Form> ui;
    QMainWindow *main_Window;
    bool isok = false;
    const QString path = QStringLiteral("datas/快捷语.txt");
    const QString setPath = QStringLiteral("datas/changed.json");

public slots:
    void cellChanged(int row, int column);
    void add_line();
    void sub_line();
    void cb_state_changed(int state);
    void send_message();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeBesideMainWindow();
    void fitRowsToButtons();
    // Replaces the phrase file with the table as it stands, once the table has been filled.
    void writePhraseFile();
    void loadSendMode();
    void addSendButton(int row);
    int rowOfSendButton(const QObject *button) const;
    // Whether `phrase` may be sent into `chat` now, and if not why: a phrase filled from the
    // shown contact goes only into the conversation that contact was read from.
    cn::Status mayGoInto(platform::WindowHandle chat, const QString &phrase) const;
    SendKey chosenSendKey() const;

    PhraseFile phraseFile_;
    SendModeSettings sendMode_;
    PhraseSender sender_;
    std::function<ChatSighting()> shownContactOrigin_;
    std::function<ShownNotes()> shownNotes_;
    UserNotice notice_;
    StatusLine fileStatus_;
    const int dpi_;
};
