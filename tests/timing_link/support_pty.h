#pragma once
// Pseudo-terminal pairs and event-loop helpers for the tests of the serial timing port: the component
// opens the slave side through a COM number in a temporary port map folder, the test writes and reads
// the master side.

#include "support_app.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace vireth::test {

class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    bool valid() const { return m_master >= 0; }
    const QString &slavePath() const { return m_slavePath; }
    // Writes all bytes to the master side.
    bool write(const QByteArray &bytes);
    // Reads what the master side has now, waiting at most timeoutMs for the first byte.
    QByteArray read(int timeoutMs);
    // Closes the master side, as a device does that goes away.
    void closeMaster();

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
};

// A temporary port map folder named by VIRETH_PORT_DIR while it exists.
class PortMapFolder {
public:
    PortMapFolder();
    ~PortMapFolder();
    PortMapFolder(const PortMapFolder &) = delete;
    PortMapFolder &operator=(const PortMapFolder &) = delete;

    QString path() const { return m_dir.path(); }
    // Makes comN point at target.
    bool map(int number, const QString &target);

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious = false;
};

} // namespace vireth::test
