#pragma once
// Unsaved edits of contacts, kept when another contact replaces them in the notes table and
// across restarts, until they are saved.

#include "codes/records/record_saver.h"
#include "status/status.h"

#include <QString>
#include <QStringList>
#include <vector>

// One contact's unsaved edits: the contact as it was shown (name, labels, stored values) and
// the table's values then; a value that differs from the stored one is an edit.
struct Draft {
    ShownContact contact;
    QStringList values;

    bool hasEdits() const;
};

// The drafts of every contact with unsaved edits, in the order they were first made, and
// their file (JSON), replaced whole on every write.
class DraftStore {
public:
    explicit DraftStore(QString path);

    // Reads the file, when there is one. A file that cannot be read is moved aside, and the
    // failure's message tells the user so and where it went.
    cn::Status load();
    // Writes every draft to the file.
    cn::Status write() const;

    const Draft *find(const QString &name) const;
    // Keeps `draft` for its contact, replacing an older one; a draft without edits forgets
    // the contact instead. True when the store changed.
    bool put(const Draft &draft);
    bool remove(const QString &name);
    const std::vector<Draft> &all() const { return drafts_; }

private:
    const QString path_;
    std::vector<Draft> drafts_;
};
