#pragma once
// The strip under the notes table that tells the user that contacts have unsaved edits
// (drafts), and offers to save them all.

#include <QStringList>
#include <QWidget>

class QLabel;
class QPushButton;

class DraftBar : public QWidget {
    Q_OBJECT
public:
    explicit DraftBar(QWidget *parent = nullptr);

    // Shows how many contacts have unsaved edits, naming them in the tool tip; hidden while
    // `names` is empty.
    void showDrafts(const QStringList &names);
    QPushButton *saveAllButton() const { return saveAll; }

private:
    QLabel *text;
    QPushButton *saveAll;
};
