#pragma once
// Unit KXCom: TKXComThread, the serial timing port component. It owns one serial port (TComPort) and turns
// what arrives on it into the timing events of the decoder (timing_decoder.h); it adds integer Port and
// Baud properties, a hardware-handshake switch, a raw capture file, a file sender with progress reports,
// a modem-line status event and a 10 ms poll timer that drains the port.
//
// The bytes may come over the network instead (a serial-to-Ethernet converter, see TNetworkLink): with a
// network target set, opening connects to it, and what arrives on the connection takes exactly the road
// of the port's bytes (journal, capture file, framers, the one-line-at-a-time queue, the handlers); the
// file sender writes to the connection. A connection that fails or drops is reported as a lost port.

#include "platform/TComPort.h"
#include "timer_network/network_link.h"
#include "timing_link/timing_decoder.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QTimer;

namespace vireth {

class TimingJournal;

class TKXComThread : public TComPort, public TTimingEvents {
    Q_OBJECT
    // Published properties; the defaults declared for them (what a form would store) are below.
    Q_PROPERTY(int Port READ Port WRITE SetPort)
    Q_PROPERTY(int Baud READ Baud WRITE SetBaud)
    Q_PROPERTY(bool ok READ ok)
    Q_PROPERTY(int BufSize READ BufSize WRITE SetBufSize)
    Q_PROPERTY(int PacketSize READ PacketSize WRITE SetPacketSize)
    Q_PROPERTY(int Timeout READ Timeout WRITE SetTimeout)
    Q_PROPERTY(bool HWHandshake READ HWHandshake WRITE SetHWHandshake)
    Q_PROPERTY(QString DebugFile READ DebugFile WRITE SetDebugFile)
    Q_PROPERTY(bool SendFileInProgress READ SendFileInProgress)

public:
    static constexpr int DeclaredPort = 1;
    static constexpr int DeclaredBaud = 2400;
    static constexpr int DeclaredBufSize = 128;
    static constexpr int DeclaredPacketSize = 1;
    static constexpr int DeclaredTimeout = 100;
    static constexpr int PollIntervalMs = 10;

    using TStatusChangedEvent =
        std::function<void(QObject *Sender, bool ctsOn, bool dsrOn, bool ringOn, bool rlsdOn)>;
    using TSendFileCompleteEvent = std::function<void(QObject *Sender, int PercentComplete, int BytesSent)>;

    explicit TKXComThread(QObject *AOwner);
    ~TKXComThread() override;

    // "COM1" to "COM9", "\\.\COM10" and above; reads back the number at the end of the device name.
    int Port() const;
    void SetPort(int value);
    // One of the supported rates (see BaudRateFromValue); anything else selects brDefault and reads 0.
    int Baud() const;
    void SetBaud(int value);
    // The link is open: the serial port, or the network connection made.
    bool ok() const { return FNetworkLink ? FNetwork->Connected() : Active(); }
    int BufSize() const { return BufferSizes().Input; }
    void SetBufSize(int value);
    int PacketSize() const { return FDecoder.PacketSize(); }
    void SetPacketSize(int value) { FDecoder.SetPacketSize(value); }
    int Timeout() const { return Timeouts().WriteConstant; }
    void SetTimeout(int value) { Timeouts().WriteConstant = value; }
    bool HWHandshake() const { return FHWHandshake; }
    // Raises (silent abort) on a closed port.
    void SetHWHandshake(bool value);
    // The open raw capture file; writing a name opens it for appending, writing "" closes it. A name that
    // cannot be opened leaves it empty, silently.
    QString DebugFile() const { return FDebugFileName; }
    void SetDebugFile(const QString &name);
    bool SendFileInProgress() const { return FSendFileInProgress; }
    // The journal that every received byte goes to before it is decoded (none: nullptr). Not owned.
    void SetJournal(TimingJournal *journal) { FJournal = journal; }
    TimingJournal *Journal() const { return FJournal; }

    // The network link instead of the serial port: the next OpenPort connects to host and port. The
    // address must have passed TimerAddressProblem. Closes whatever link was open.
    void SetNetworkTarget(const QString &host, int port);
    // Back to the serial port (Port, Baud); closes the network link.
    void UseSerialPort();
    bool NetworkLink() const { return FNetworkLink; }
    // A connection is being made (the network link only; a serial port opens at once or not at all).
    bool Connecting() const { return FNetworkLink && FNetwork->Connecting(); }
    // The link as logs and the main page name it: "COM3", or "192.168.1.50:4001".
    QString LinkName() const;

    // Opens the port (raising DTR and starting the poll timer); failures end in the silent abort. With a
    // network target it starts connecting and returns at once: OnLinkOpened follows when the connection
    // is made, OnPortLost when it could not be.
    void OpenPort();
    void ClosePort();
    static TDataBits IntToDataBits(int bits);

    void SetCTSFlow();
    void NoCTSFlow();
    // Sends a file over the port in about 100 steps, one per transmit-empty event, with progress reports.
    void SendFile(const QString &FileName);
    void AbortSendFile();

    // The receive step: reads what the port holds, records it in the capture file and runs the framers.
    // Bytes read while a handler of an earlier chunk still runs (it opened a box, say) wait and are framed
    // once it has returned, each byte once and in order of arrival.
    void KXComPortRxChar(QObject *Sender);
    void KXComOnStatusChanged(QObject *Sender);
    void KXComOnError(TComPort *ComPort, EComError &E, TComAction &Action);
    void KXComOnTxEmpty(QObject *Sender);

    // Runs the framers over a chunk without a port (the receive step without its read and capture).
    void ProcessChunk(QObject *Sender, const QByteArray &chunk) { receive(Sender, chunk); }

    // The message of the last error of the port (the silent abort carries none): why an open failed.
    const QString &LastErrorText() const { return FLastErrorText; }

    const TTimingDecoder &Decoder() const { return FDecoder; }
    bool Busy() const { return FBusy; }
    // Bytes received while a handler runs, not yet framed.
    const QByteArray &PendingBytes() const { return FPending; }
    bool PollTimerActive() const;

    TStatusChangedEvent OnStatusChanged;
    TNotifyEvent OnTxEmpty;
    TSendFileCompleteEvent OnSendFileComplete;
    // Bytes arrived while a handler was still running: once per such episode (the handler returns, the
    // waiting bytes are framed, and the next episode may report again).
    TNotifyEvent OnReentered;
    // OnPortLost (from TComPort): the device vanished; the port is closed and the poll timer stopped. For
    // the network link also a connection that could not be made (refused, timed out, no such host).

    // The network connection has been made (after OpenPort, or again after a loss).
    TNotifyEvent OnLinkOpened;

protected:
    void PortLost(const QString &reason) override;

private:
    void pollTick();
    void receive(QObject *Sender, const QByteArray &chunk);
    QByteArray readLink();
    void writeLink(char byte);
    void networkOpened();
    void sendStep();
    void closeSendStream();
    void endSendFailed();

    TTimingDecoder FDecoder;
    bool FBusy = false;
    bool FReentered = false;
    QByteArray FPending;
    bool FHWHandshake = false;
    QString FDebugFileName;
    std::unique_ptr<QFile> FDebugStream;
    TimingJournal *FJournal = nullptr;
    std::unique_ptr<QFile> FSendStream;
    bool FSendFileInProgress = false;
    int32_t FSendFileSize = 0;
    int32_t FBytesSent = 0;
    int32_t FSendChunk = 0;
    QTimer *FPollTimer;
    QString FLastErrorText;
    TNetworkLink *FNetwork;
    bool FNetworkLink = false;
};

} // namespace vireth
