/*
 * Joins a serial port and a network connection into one source of bytes for the timing decoder.
 * Both links raise the same handlers, and FNetworkLink decides which of them is opened, read and
 * written. A receive step reads the link, records the bytes, then frames them, holding back
 * whatever arrives while a handler is still running. The file sender runs the other way, one chunk
 * for each transmit-empty event. Everything relies on the event loop, so re-entry from a waiting
 * handler is the case to keep in mind when changing the order of steps.
 */
#include "timing_link/KXCom.h"

#include "platform/message_box.h"
#include "timing_link/timing_journal.h"

#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace vireth {

namespace {

const QString kClosedPort = QStringLiteral("Can't perform this operation on a closed port");

// Clears the busy flag however the receive step is left, an exception from a handler included.
class BusyScope {
public:
    explicit BusyScope(bool &flag) : m_flag(flag) { m_flag = true; }
    ~BusyScope() { m_flag = false; }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    bool &m_flag;
};

} // namespace

TKXComThread::TKXComThread(QObject *AOwner)
    : TComPort(AOwner), FPollTimer(new QTimer(this)), FNetwork(new TNetworkLink(this)) {
    FNetwork->OnRxChar = [this] { KXComPortRxChar(this); };
    FNetwork->OnTxEmpty = [this] { KXComOnTxEmpty(this); };
    FNetwork->OnConnected = [this] { networkOpened(); };
    FNetwork->OnLost = [this](const QString &reason) { PortLost(reason); };
    SetOnRxChar([this](QObject *Sender) { KXComPortRxChar(Sender); });
    auto status = [this](QObject *Sender) { KXComOnStatusChanged(Sender); };
    SetOnCTSChange(status);
    SetOnDSRChange(status);
    SetOnRing(status);
    SetOnRLSDChange(status);
    SetOnTxEmpty([this](QObject *Sender) { KXComOnTxEmpty(Sender); });
    TComPort::OnError = [this](TComPort *ComPort, EComError &E, TComAction &Action) {
        KXComOnError(ComPort, E, Action);
    };

    // The Declared constants in the header are not the values set here: packet size 0, for
    // instance, delivers whole chunks, where 1 would deliver single bytes.
    SetTimeout(100);
    Timeouts().ReadConstant = 0;
    SetBufSize(65534);
    SetParity(paNone);
    SetDataBits(IntToDataBits(8));
    SetStopBits(sb1);

    FPollTimer->setInterval(PollIntervalMs);
    connect(FPollTimer, &QTimer::timeout, this, &TKXComThread::pollTick);

    SetPacketSize(0);
}

TKXComThread::~TKXComThread() {
    // FNetwork is a child object, deleted by the QObject base only after this class's members are
    // gone. Its callbacks capture this, so they are cleared before anything is closed.
    FNetwork->OnRxChar = nullptr;
    FNetwork->OnTxEmpty = nullptr;
    FNetwork->OnConnected = nullptr;
    FNetwork->OnLost = nullptr;
    ClosePort();
    FDebugStream.reset();
    closeSendStream();
    SetOnRxChar(nullptr);
    SetOnCTSChange(nullptr);
    SetOnDSRChange(nullptr);
    SetOnRing(nullptr);
    SetOnRLSDChange(nullptr);
    SetOnTxEmpty(nullptr);
    TComPort::OnError = nullptr;
    OnStringReceived = nullptr;
    OnDulvikBackupReceived = nullptr;
    OnZIVReceived = nullptr;
    OnPacketReceived = nullptr;
    OnStatusChanged = nullptr;
    OnTxEmpty = nullptr;
    OnSendFileComplete = nullptr;
    OnReentered = nullptr;
    OnPortLost = nullptr;
    OnLinkOpened = nullptr;
}

int TKXComThread::Port() const {
    const QString name = DeviceName();
    // Walks back over the trailing digits, so "\\.\COM12" gives 12. A name without a number at its
    // end, or with one too large for int, gives 0.
    qsizetype start = name.size();
    while (start > 0 && name.at(start - 1).isDigit() && name.at(start - 1).unicode() < 128)
        --start;
    const QString digits = name.mid(start);
    if (digits.isEmpty())
        return 0;
    bool valid = false;
    const int number = digits.toInt(&valid);
    return valid ? number : 0;
}

void TKXComThread::SetPort(int value) {
    // Windows opens COM10 and above only through the "\\.\" device prefix; the short form works up
    // to COM9.
    if (value <= 9)
        SetDeviceName(QStringLiteral("COM%1").arg(value));
    else
        SetDeviceName(QStringLiteral("\\\\.\\COM%1").arg(value));
}

int TKXComThread::Baud() const {
    return BaudRateValue(BaudRate());
}

void TKXComThread::SetBaud(int value) {
    SetBaudRate(BaudRateFromValue(value));
}

void TKXComThread::SetBufSize(int value) {
    BufferSizes().Input = value;
    BufferSizes().Output = value;
}

void TKXComThread::SetHWHandshake(bool value) {
    if (!ok())
        RaiseError(0, kClosedPort);
    if (value) {
        SetOptions(opOutputCTSFlow);
        SetFlowControl({rcHandshake});
    } else {
        SetOptions({});
        SetFlowControl({rcDisable});
    }
    FHWHandshake = value;
}

void TKXComThread::SetDebugFile(const QString &name) {
    FDebugStream.reset();
    FDebugFileName.clear();
    if (name.isEmpty())
        return;
    auto file = std::make_unique<QFile>(name);
    // Unbuffered: every chunk is on disk when the step returns, so a crash loses nothing of the capture.
    if (file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        // The name is stored only once the file is open, so DebugFile() is never the name of a
        // capture that failed to start.
        FDebugStream = std::move(file);
        FDebugFileName = name;
    }
}

void TKXComThread::SetNetworkTarget(const QString &host, int port) {
    // ClosePort picks the link by FNetworkLink, so it has to run before the flag changes. If the
    // network link was already selected, SetTarget closes the old connection itself.
    if (!FNetworkLink)
        ClosePort();
    FNetworkLink = true;
    FNetwork->SetTarget(host, port);
}

void TKXComThread::UseSerialPort() {
    if (FNetworkLink)
        ClosePort();
    FNetworkLink = false;
}

QString TKXComThread::LinkName() const {
    // Built from the number, so the device "\\.\COM12" is shown as "COM12".
    return FNetworkLink ? FNetwork->Name() : QStringLiteral("COM%1").arg(Port());
}

void TKXComThread::OpenPort() {
    if (FNetworkLink) {
        // No connection exists yet when this returns, so the poll timer is started later, in
        // networkOpened.
        FNetwork->Connect();
        return;
    }
    SetActive(true);
    if (ok()) {
        SetDTR(true);
        FPollTimer->start();
    }
}

void TKXComThread::ClosePort() {
    if (FNetworkLink) {
        FNetwork->Close();
    } else if (Active()) {
        SetActive(false);
    }
    FPollTimer->stop();
}

void TKXComThread::networkOpened() {
    FPollTimer->start();
    if (OnLinkOpened)
        OnLinkOpened(this);
}

QByteArray TKXComThread::readLink() {
    // A connection being closed after a loss still holds its last bytes: they are read all the same.
    if (FNetworkLink)
        return FNetwork->ReadAll();
    return ok() ? ReadAnsiString() : QByteArray();
}

void TKXComThread::writeLink(char byte) {
    if (!FNetworkLink) {
        WriteByte(byte);
        return;
    }
    // A refused write is turned into a raised error, so sendStep ends a file the same way on
    // either link.
    if (!FNetwork->Write(QByteArray(1, byte)))
        RaiseError(0, kClosedPort);
}

bool TKXComThread::PollTimerActive() const {
    return FPollTimer->isActive();
}

TDataBits TKXComThread::IntToDataBits(int bits) {
    switch (bits) {
    case 4:
        return db4;
    case 5:
        return db5;
    case 6:
        return db6;
    case 7:
        return db7;
    case 8:
        return db8;
    default:
        return dbDefault;
    }
}

void TKXComThread::SetCTSFlow() {
    // Changes the output option alone; the flow control setting and the HWHandshake property keep
    // their values.
    SetOptions(opOutputCTSFlow);
}

void TKXComThread::NoCTSFlow() {
    SetOptions({});
}

void TKXComThread::SendFile(const QString &FileName) {
    if (!ok())
        RaiseError(0, kClosedPort);
    const QFileInfo info(FileName);
    if (!info.exists() || !info.isFile() || FSendFileInProgress)
        RaiseError(0, QStringLiteral("File does not exist or send file already in progress"));
    closeSendStream();
    auto stream = std::make_unique<QFile>(FileName);
    if (!stream->open(QIODevice::ReadOnly))
        RaiseError(0, QStringLiteral("No read access to the file: ") + FileName);
    FSendStream = std::move(stream);
    FSendFileSize = static_cast<int32_t>(std::min<qint64>(FSendStream->size(), INT32_MAX));
    FBytesSent = 0;
    // One percent of the file, at least 1 byte and at most the buffer size. A file of 250,000
    // bytes goes in steps of 2,500; one of 50 bytes goes byte by byte; one of 10,000,000 is capped
    // at 65,534 with the constructor's buffer size and so takes more than 100 steps.
    FSendChunk = std::max(1, std::min(BufSize(), FSendFileSize / 100));
    FSendFileInProgress = true;
    if (OnSendFileComplete)
        OnSendFileComplete(this, 0, 0);
    // The first step is called directly; the later ones follow from transmit-empty events.
    KXComOnTxEmpty(this);
}

void TKXComThread::AbortSendFile() {
    if (!FSendFileInProgress)
        return;
    // With the count set to the full size, sendStep skips reading and takes its finishing branch,
    // which closes the file and reports 100 percent.
    FBytesSent = FSendFileSize;
    if (!FNetworkLink)
        PurgeOutput();
    sendStep();
    FSendFileInProgress = false;
    FBytesSent = 0;
    FSendFileSize = 0;
}

void TKXComThread::sendStep() {
    if (FBytesSent < FSendFileSize && FSendStream) {
        QByteArray chunk = FSendStream->read(std::min(FSendChunk, FSendFileSize - FBytesSent));
        if (chunk.isEmpty()) {
            // The file shrank under us: what is there has been sent.
            FSendFileSize = FBytesSent;
        }
        try {
            for (const char byte : std::as_const(chunk)) {
                writeLink(byte);
                ++FBytesSent;
            }
        } catch (...) {
            // A port that fails in the middle of a file will not send the rest: the sender is free again
            // for the next file, and the failure goes on to the caller.
            endSendFailed();
            throw;
        }
        if (!chunk.isEmpty()) {
            // Multiplied in 64 bits, since 100 times the count would overflow 32 bits from about
            // 21 MB on.
            const int percent = static_cast<int>(int64_t(FBytesSent) * 100 / FSendFileSize);
            if (OnSendFileComplete)
                OnSendFileComplete(this, percent, FBytesSent);
            // The file stays in progress even after its last chunk. The next transmit-empty event
            // finds nothing left and finishes, so 100 percent is reported twice for a file that
            // has data; SendFileInProgress is false only at the second report.
            return;
        }
    }
    FSendFileInProgress = false;
    closeSendStream();
    if (OnSendFileComplete)
        OnSendFileComplete(this, 100, FBytesSent);
}

void TKXComThread::endSendFailed() {
    FSendFileInProgress = false;
    FBytesSent = 0;
    FSendFileSize = 0;
    closeSendStream();
}

void TKXComThread::closeSendStream() {
    FSendStream.reset();
}

void TKXComThread::KXComPortRxChar(QObject *Sender) {
    QByteArray chunk;
    try {
        chunk = readLink();
    } catch (const std::exception &) {
        MessageBeep(0);
        chunk.clear();
    }
    // Recording comes before framing, so the journal and the capture keep the order of arrival
    // even when the bytes must wait or a handler throws.
    if (FJournal)
        FJournal->Append(chunk);
    if (FDebugStream && !chunk.isEmpty())
        FDebugStream->write(chunk);
    receive(Sender, chunk);
}

void TKXComThread::receive(QObject *Sender, const QByteArray &chunk) {
    if (FBusy) {
        // Entered again from a handler that waits (a box, a dialog, a save): the bytes are kept and
        // framed after that handler returns, so no framer's buffer is reused by a nested walk and no line
        // is handled before the one that came ahead of it.
        FPending.append(chunk);
        if (!FReentered) {
            FReentered = true;
            if (OnReentered)
                OnReentered(this);
        }
        return;
    }
    BusyScope busy(FBusy);
    // Resets the episode flag on an exception too, so a later wait can raise OnReentered again.
    struct EndEpisode {
        TKXComThread *self;
        ~EndEpisode() { self->FReentered = false; }
    } endEpisode{this};
    if (FPending.isEmpty()) {
        FDecoder.Feed(Sender, chunk, *this);
    } else {
        // Left over from a handler that threw: those bytes came first.
        FPending.append(chunk);
    }
    // What arrived meanwhile, in order of arrival; a handler that waits again adds to the back.
    while (!FPending.isEmpty()) {
        // FPending is emptied before the feed because a nested call appends to it meanwhile. If B
        // and C arrive while A is being handled, they are fed together as BC after A.
        const QByteArray next = std::exchange(FPending, QByteArray());
        FDecoder.Feed(Sender, next, *this);
    }
}

void TKXComThread::KXComOnStatusChanged(QObject *Sender) {
    // Read once, so the four flags describe the same moment.
    const TModemStatus status = GetModemStatus();
    if (OnStatusChanged)
        OnStatusChanged(Sender, status.testFlag(msCTS), status.testFlag(msDSR), status.testFlag(msRing),
                        status.testFlag(msRLSD));
}

void TKXComThread::KXComOnError(TComPort *, EComError &E, TComAction &Action) {
    FLastErrorText = E.Message();
    Action = caAbort;
}

void TKXComThread::KXComOnTxEmpty(QObject *Sender) {
    // While a file is being sent these events drive the sender, and OnTxEmpty is not raised.
    if (FSendFileInProgress)
        sendStep();
    else if (OnTxEmpty)
        OnTxEmpty(Sender);
}

void TKXComThread::PortLost(const QString &reason) {
    FPollTimer->stop();
    // No transmit-empty event comes from a closed port: a file being sent ends here.
    if (FSendFileInProgress)
        endSendFailed();
    // Comes last, so the timer is stopped and the sender idle before the loss is passed on.
    TComPort::PortLost(reason);
}

void TKXComThread::pollTick() {
    // A tick during a waiting handler reads nothing and leaves the bytes to a later one. A tick
    // that reads nothing new is still useful: it frames bytes left in FPending by a handler that
    // threw.
    if (ok() && !FBusy)
        KXComPortRxChar(this);
}

} // namespace vireth
