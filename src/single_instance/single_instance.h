#pragma once
// One running program per documents folder. Two programs on one folder would write the same logs,
// journal and run marker: the second start's log rotation alone takes the first one's logs away. So the
// first start holds a lock (QLockFile, in the user's runtime or temporary folder, named after the
// documents folder) and listens on a local socket of the same name; a later start that finds the lock
// held asks the holder, over that socket, to bring its window forward, and ends without touching the
// folder.
//
// A lock left by a program that was killed or lost its power is stale (its process is gone) and taken
// over. Where the lock cannot be made at all (a folder that cannot be written), the start goes on as if
// alone: a second start that is let through is less harm than a program that cannot start at a show.

#include <QLockFile>
#include <QObject>
#include <QString>

#include <optional>

class QLocalServer;

namespace vireth {

enum class InstanceClaim {
    Alone,          // this start holds the lock and listens for later starts
    AlreadyRunning, // another program holds it; it has been asked to come forward
    Unknown,        // the lock could not be made: nothing is known, nothing is held
};

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString &documentsDir, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Decides once; later calls return the first answer.
    InstanceClaim Claim();

    // The name of the lock file and of the local socket for a documents folder.
    static QString KeyFor(const QString &documentsDir);
    QString LockFilePath() const;

signals:
    // A later start asked this one to come forward.
    void anotherStartRequested();

private:
    void listen();

    QString m_key;
    QString m_lockPath;
    QLockFile m_lock;
    QLocalServer *m_server = nullptr;
    std::optional<InstanceClaim> m_claim;
};

} // namespace vireth
