#pragma once
// TComPort: the serial port as the timing link expects it, on QSerialPort. Settings are plain properties
// that apply to an open port at once; events are "method pointers" (std::function) that may be empty and
// are raised on the user-interface thread with the port as Sender. Every failure that a caller can see
// goes through RaiseError -> OnError -> EComError, or EAbort when the handler answers caAbort.

#include "platform/com_errors.h"

#include <QByteArray>
#include <QFlags>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QSerialPort;
class QTimer;

namespace vireth {

enum TBaudRate {
    brDefault,
    brCustom,
    br50,
    br75,
    br110,
    br150,
    br300,
    br600,
    br1200,
    br1800,
    br2000,
    br2400,
    br3600,
    br4800,
    br7200,
    br9600,
    br10400,
    br14400,
    br15625,
    br19200,
    br28800,
    br38400,
    br56000,
    br57600,
    br115200,
    br128000,
    br256000
};
// The bits per second of a member; 0 for brDefault and brCustom.
int BaudRateValue(TBaudRate rate);
// The member whose number is bitsPerSecond, brDefault when there is none.
TBaudRate BaudRateFromValue(int bitsPerSecond);

enum TDataBits { dbDefault, db4, db5, db6, db7, db8 };
enum TParity { paDefault, paNone, paOdd, paEven, paMark, paSpace };
enum TStopBits { sbDefault, sb1, sb1_5, sb2 };

enum TComOption {
    opCheckParity = 0x1,
    opOutputCTSFlow = 0x2,
    opOutputDSRFlow = 0x4,
    opDSRSensitivity = 0x8,
    opTXContinueOnXOff = 0x10,
    opOutputXOnXOffFlow = 0x20,
    opInputXOnXOffFlow = 0x40,
};
Q_DECLARE_FLAGS(TComOptions, TComOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TComOptions)

enum TRTSControl { rcDisable, rcEnable, rcHandshake, rcToggle };
struct TComFlowControl {
    TRTSControl RTSControl = rcDisable;
};

enum TModemStatusItem { msCTS = 0x1, msDSR = 0x2, msRing = 0x4, msRLSD = 0x8 };
Q_DECLARE_FLAGS(TModemStatus, TModemStatusItem)
Q_DECLARE_OPERATORS_FOR_FLAGS(TModemStatus)

struct TComBufferSizes {
    int Input = 4096;
    int Output = 4096;
};

// Milliseconds. ReadConstant 0 means a read returns what is there without waiting.
struct TComTimeouts {
    int ReadInterval = 0;
    int ReadMultiplier = 0;
    int ReadConstant = 0;
    int WriteMultiplier = 0;
    int WriteConstant = 0;
};

// What OnError asks the port to do with an error: raise it as EComError, or end in the silent EAbort.
enum TComAction { caFail, caAbort };

class TComPort : public QObject {
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(QObject *Sender)>;
    using TComErrorEvent = std::function<void(TComPort *ComPort, EComError &E, TComAction &Action)>;
    using TPortLostEvent = std::function<void(QObject *Sender, const QString &Reason)>;

    explicit TComPort(QObject *AOwner = nullptr);
    ~TComPort() override;

    // Opening resolves DeviceName (see serial_device_names.h) and fails through RaiseError.
    bool Active() const;
    void SetActive(bool value);

    QString DeviceName() const { return m_deviceName; }
    void SetDeviceName(const QString &name);

    TBaudRate BaudRate() const { return m_baudRate; }
    void SetBaudRate(TBaudRate rate);
    int CustomBaudRate() const { return m_customBaudRate; }
    // Selects brCustom with the given bits per second.
    void SetCustomBaudRate(int bitsPerSecond);
    TDataBits DataBits() const { return m_dataBits; }
    void SetDataBits(TDataBits bits);
    TParity Parity() const { return m_parity; }
    void SetParity(TParity parity);
    TStopBits StopBits() const { return m_stopBits; }
    void SetStopBits(TStopBits bits);

    // Kept as given (the timing component's BufSize). The port itself buffers input without limit, so
    // that nothing received is dropped while a handler holds up the receive step.
    TComBufferSizes &BufferSizes() { return m_bufferSizes; }
    const TComBufferSizes &BufferSizes() const { return m_bufferSizes; }
    TComTimeouts &Timeouts() { return m_timeouts; }
    const TComTimeouts &Timeouts() const { return m_timeouts; }

    TComOptions Options() const { return m_options; }
    void SetOptions(TComOptions options);
    const TComFlowControl &FlowControl() const { return m_flowControl; }
    void SetFlowControl(const TComFlowControl &flowControl);

    void SetDTR(bool on = true);
    void SetRTS(bool on = true);
    // The modem input lines; empty where the device cannot report them (a pseudo-terminal).
    TModemStatus GetModemStatus() const;

    // Every byte received so far, possibly none. Raises on a closed port.
    QByteArray ReadAnsiString();
    void WriteByte(char byte);
    void WriteAnsiString(const QByteArray &bytes);
    void PurgeInput();
    void PurgeOutput();

    // Raises EComError(code, message) after OnError has seen it; caAbort makes it EAbort.
    [[noreturn]] void RaiseError(int code, const QString &message);

    void SetOnRxChar(TNotifyEvent handler) { OnRxChar = std::move(handler); }
    void SetOnCTSChange(TNotifyEvent handler) { OnCTSChange = std::move(handler); }
    void SetOnDSRChange(TNotifyEvent handler) { OnDSRChange = std::move(handler); }
    void SetOnRing(TNotifyEvent handler) { OnRing = std::move(handler); }
    void SetOnRLSDChange(TNotifyEvent handler) { OnRLSDChange = std::move(handler); }
    void SetOnTxEmpty(TNotifyEvent handler) { OnTxEmpty = std::move(handler); }

    TNotifyEvent OnRxChar;
    TNotifyEvent OnCTSChange;
    TNotifyEvent OnDSRChange;
    TNotifyEvent OnRing;
    TNotifyEvent OnRLSDChange;
    TNotifyEvent OnTxEmpty;
    TComErrorEvent OnError;
    // The device went away while open (adapter pulled, other end of a pseudo-terminal closed). The port
    // has already been closed; this fires once per loss, with the system's description of the error.
    TPortLostEvent OnPortLost;

    // Interval of the modem-line poll while open (the lines have no change notification).
    static constexpr int ModemPollIntervalMs = 50;

protected:
    // Called after the port was closed because the device was lost; the default raises OnPortLost.
    virtual void PortLost(const QString &reason);

private:
    void applySettings();
    void onReadyRead();
    void onBytesWritten();
    void onErrorOccurred(int error);
    void pollModemLines();

    QSerialPort *m_port;
    QTimer *m_modemPoll;
    QString m_deviceName = QStringLiteral("COM1");
    TBaudRate m_baudRate = brDefault;
    int m_customBaudRate = 9600;
    TDataBits m_dataBits = dbDefault;
    TParity m_parity = paDefault;
    TStopBits m_stopBits = sbDefault;
    TComBufferSizes m_bufferSizes;
    TComTimeouts m_timeouts;
    TComOptions m_options;
    TComFlowControl m_flowControl;
    bool m_dtr = false;
    bool m_rxPending = false;
    bool m_txPending = false;
    bool m_lost = false;
    int m_configuring = 0;
    bool m_modemReadable = false;
    TModemStatus m_lastModem;
};

// Fills list with the names ("COM1", "COM33", ...) of the serial ports present, in ascending order.
void EnumComDevices(QStringList &list);

} // namespace vireth
