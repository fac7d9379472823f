#include "single_instance/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

namespace vireth {

namespace {

constexpr int kAskTimeoutMs = 1000;
const char kComeForward[] = "come forward\n";

// The user's runtime folder where the session has one, else the temporary folder (where Qt puts the
// local socket too). Never the documents folder: a share or synced folder would carry the lock elsewhere.
QString lockFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return runtime.isEmpty() || !QDir(runtime).exists() ? QDir::tempPath() : runtime;
}

} // namespace

QString SingleInstance::KeyFor(const QString &documentsDir) {
    // The same folder however it is written ("docs/", "docs/../docs"), and a name any system takes.
    const QString folder = QDir::cleanPath(QDir(documentsDir).absolutePath());
    const QByteArray hash = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("torvalo-vireth-") + QString::fromLatin1(hash.left(24));
}

SingleInstance::SingleInstance(const QString &documentsDir, QObject *parent)
    : QObject(parent), m_key(KeyFor(documentsDir)),
      m_lockPath(QDir(lockFolder()).filePath(m_key + QStringLiteral(".lock"))), m_lock(m_lockPath) {
    // Only a lock whose process is gone is stale, however old: a class runs for hours.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::LockFilePath() const {
    return m_lockPath;
}

InstanceClaim SingleInstance::Claim() {
    if (m_claim)
        return *m_claim;
    InstanceClaim claim = InstanceClaim::Unknown;
    if (m_lock.tryLock(0)) {
        claim = InstanceClaim::Alone;
        listen();
    } else if (m_lock.error() == QLockFile::LockFailedError) {
        claim = InstanceClaim::AlreadyRunning;
        QLocalSocket socket;
        socket.connectToServer(m_key);
        // The holder may be busy or still starting: it is asked, never waited for longer than a moment.
        if (socket.waitForConnected(kAskTimeoutMs)) {
            socket.write(kComeForward);
            socket.waitForBytesWritten(kAskTimeoutMs);
            socket.disconnectFromServer();
        }
    }
    m_claim = claim;
    return claim;
}

void SingleInstance::listen() {
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // The lock is ours: a socket left by a killed holder is stale.
    QLocalServer::removeServer(m_key);
    if (!m_server->listen(m_key))
        return;
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().contains('\n'))
                    emit anotherStartRequested();
            });
        }
    });
}

} // namespace vireth
