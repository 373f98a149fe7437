#pragma once
// One running copy per user and data folder. The first copy holds a lock (on Windows a named
// mutex, elsewhere a lock file) and listens on a local socket; a later copy finds the lock
// taken, asks the first over the socket to show itself, and ends. Two users of one computer,
// or two data folders, each get their own lock.

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <memory>

class QLockFile;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `dataFolder` is the folder the copy keeps its data in.
    explicit SingleInstance(const QString &dataFolder, QObject *parent = nullptr);
    ~SingleInstance() override;

    // The lock's and the socket's name, the same for every copy of one user and folder.
    static QString keyFor(const QString &dataFolder);

    // True when no other copy holds the lock: this copy then takes it and listens.
    bool claim();
    // In a later copy: asks the running copy to show itself. False when it could not be
    // reached within a few seconds.
    bool askRunningCopyToShow();

signals:
    // A later copy was started for the same user and folder.
    void anotherCopyStarted();

private:
    void listen();
    void serve();

    const QString key;
    QLocalServer server;
    std::unique_ptr<QLockFile> lockFile;
    void *mutex = nullptr; // the Windows named mutex
};
