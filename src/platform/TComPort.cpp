#include "platform/TComPort.h"

#include "platform/serial_device_names.h"
#include "platform/serial_errors.h"

#include <QSerialPort>
#include <QTimer>

#include <array>
#include <utility>

namespace vireth {

namespace {

constexpr std::array<std::pair<TBaudRate, int>, 25> kBaudRates{{
    {br50, 50},       {br75, 75},       {br110, 110},       {br150, 150},       {br300, 300},
    {br600, 600},     {br1200, 1200},   {br1800, 1800},     {br2000, 2000},     {br2400, 2400},
    {br3600, 3600},   {br4800, 4800},   {br7200, 7200},     {br9600, 9600},     {br10400, 10400},
    {br14400, 14400}, {br15625, 15625}, {br19200, 19200},   {br28800, 28800},   {br38400, 38400},
    {br56000, 56000}, {br57600, 57600}, {br115200, 115200}, {br128000, 128000}, {br256000, 256000},
}};

// The rate a port opens with when none was chosen (what most timing devices and terminals start at).
constexpr int kDefaultBitsPerSecond = 9600;

const QString kClosedPort = QStringLiteral("Can't perform this operation on a closed port");

// Errors that settings requests may cause on a device that cannot apply them are expected, not fatal.
class ConfiguringScope {
public:
    explicit ConfiguringScope(int &depth) : m_depth(depth) { ++m_depth; }
    ~ConfiguringScope() { --m_depth; }
    ConfiguringScope(const ConfiguringScope &) = delete;
    ConfiguringScope &operator=(const ConfiguringScope &) = delete;

private:
    int &m_depth;
};

} // namespace

int BaudRateValue(TBaudRate rate) {
    for (const auto &[member, value] : kBaudRates)
        if (member == rate)
            return value;
    return 0;
}

TBaudRate BaudRateFromValue(int bitsPerSecond) {
    for (const auto &[member, value] : kBaudRates)
        if (value == bitsPerSecond)
            return member;
    return brDefault;
}

TComPort::TComPort(QObject *AOwner)
    : QObject(AOwner), m_port(new QSerialPort(this)), m_modemPoll(new QTimer(this)) {
    m_modemPoll->setInterval(ModemPollIntervalMs);
    connect(m_modemPoll, &QTimer::timeout, this, &TComPort::pollModemLines);
    connect(m_port, &QSerialPort::readyRead, this, &TComPort::onReadyRead);
    connect(m_port, &QSerialPort::bytesWritten, this, &TComPort::onBytesWritten);
    connect(m_port, &QSerialPort::errorOccurred, this,
            [this](QSerialPort::SerialPortError error) { onErrorOccurred(static_cast<int>(error)); });
}

TComPort::~TComPort() {
    // The serial port outlives this part of the object (it is a child): it must not call back into it.
    disconnect(m_port, nullptr, this, nullptr);
    m_modemPoll->stop();
    if (m_port->isOpen())
        m_port->close();
}

bool TComPort::Active() const {
    return m_port->isOpen();
}

void TComPort::SetActive(bool value) {
    if (value == m_port->isOpen())
        return;
    if (!value) {
        m_modemPoll->stop();
        m_port->close();
        m_rxPending = false;
        m_txPending = false;
        m_lost = false;
        return;
    }
    const QString device = ResolveSerialDevice(m_deviceName);
    m_port->setPortName(device);
    bool opened = false;
    {
        ConfiguringScope scope(m_configuring);
        // Open with the settings every device accepts, then ask for the chosen ones: a pseudo-terminal or
        // a simple adapter may refuse some of them, which must not keep the port closed.
        m_port->setBaudRate(kDefaultBitsPerSecond);
        m_port->setDataBits(QSerialPort::Data8);
        m_port->setParity(QSerialPort::NoParity);
        m_port->setStopBits(QSerialPort::OneStop);
        m_port->setFlowControl(QSerialPort::NoFlowControl);
        m_port->setReadBufferSize(0);
        opened = m_port->open(QIODevice::ReadWrite);
    }
    if (!opened) {
        const int code = static_cast<int>(m_port->error());
        const QString reason = m_port->errorString();
        m_port->clearError();
        RaiseError(code, QStringLiteral("Could not open %1 (%2): %3").arg(m_deviceName, device, reason));
    }
    m_lost = false;
    applySettings();
    {
        ConfiguringScope scope(m_configuring);
        m_port->clearError();
        // Modem lines are polled only where the device can report them.
        m_port->pinoutSignals();
        m_modemReadable = m_port->error() == QSerialPort::NoError;
        m_port->clearError();
    }
    m_lastModem = GetModemStatus();
    if (m_modemReadable)
        m_modemPoll->start();
}

void TComPort::SetDeviceName(const QString &name) {
    m_deviceName = name;
}

void TComPort::SetBaudRate(TBaudRate rate) {
    m_baudRate = rate;
    applySettings();
}

void TComPort::SetCustomBaudRate(int bitsPerSecond) {
    m_customBaudRate = bitsPerSecond;
    m_baudRate = brCustom;
    applySettings();
}

void TComPort::SetDataBits(TDataBits bits) {
    m_dataBits = bits;
    applySettings();
}

void TComPort::SetParity(TParity parity) {
    m_parity = parity;
    applySettings();
}

void TComPort::SetStopBits(TStopBits bits) {
    m_stopBits = bits;
    applySettings();
}

void TComPort::SetOptions(TComOptions options) {
    m_options = options;
    applySettings();
}

void TComPort::SetFlowControl(const TComFlowControl &flowControl) {
    m_flowControl = flowControl;
    applySettings();
}

void TComPort::applySettings() {
    if (!m_port->isOpen())
        return;
    ConfiguringScope scope(m_configuring);
    int rate = kDefaultBitsPerSecond;
    if (m_baudRate == brCustom && m_customBaudRate > 0)
        rate = m_customBaudRate;
    else if (m_baudRate != brDefault && m_baudRate != brCustom)
        rate = BaudRateValue(m_baudRate);
    m_port->setBaudRate(rate);

    switch (m_dataBits) {
    case db5:
        m_port->setDataBits(QSerialPort::Data5);
        break;
    case db6:
        m_port->setDataBits(QSerialPort::Data6);
        break;
    case db7:
        m_port->setDataBits(QSerialPort::Data7);
        break;
    case db4: // no serial driver here knows 4 data bits: keep what the port has
        break;
    case dbDefault:
    case db8:
        m_port->setDataBits(QSerialPort::Data8);
        break;
    }

    switch (m_parity) {
    case paOdd:
        m_port->setParity(QSerialPort::OddParity);
        break;
    case paEven:
        m_port->setParity(QSerialPort::EvenParity);
        break;
    case paMark:
        m_port->setParity(QSerialPort::MarkParity);
        break;
    case paSpace:
        m_port->setParity(QSerialPort::SpaceParity);
        break;
    case paDefault:
    case paNone:
        m_port->setParity(QSerialPort::NoParity);
        break;
    }

    switch (m_stopBits) {
    case sb1_5:
        m_port->setStopBits(QSerialPort::OneAndHalfStop);
        break;
    case sb2:
        m_port->setStopBits(QSerialPort::TwoStop);
        break;
    case sbDefault:
    case sb1:
        m_port->setStopBits(QSerialPort::OneStop);
        break;
    }

    // The serial drivers know one hardware handshake (RTS/CTS together): output CTS flow or RTS
    // handshake asks for it.
    if (m_options.testFlag(opOutputCTSFlow) || m_flowControl.RTSControl == rcHandshake)
        m_port->setFlowControl(QSerialPort::HardwareControl);
    else if (m_options.testAnyFlags(opOutputXOnXOffFlow | opInputXOnXOffFlow))
        m_port->setFlowControl(QSerialPort::SoftwareControl);
    else
        m_port->setFlowControl(QSerialPort::NoFlowControl);
    m_port->clearError();
}

void TComPort::SetDTR(bool on) {
    if (!m_port->isOpen())
        return;
    ConfiguringScope scope(m_configuring);
    m_port->setDataTerminalReady(on);
    m_port->clearError();
}

void TComPort::SetRTS(bool on) {
    if (!m_port->isOpen())
        return;
    ConfiguringScope scope(m_configuring);
    m_port->setRequestToSend(on);
    m_port->clearError();
}

TModemStatus TComPort::GetModemStatus() const {
    TModemStatus status;
    if (!m_port->isOpen() || !m_modemReadable)
        return status;
    ConfiguringScope scope(const_cast<TComPort *>(this)->m_configuring);
    const QSerialPort::PinoutSignals pins = m_port->pinoutSignals();
    m_port->clearError();
    if (pins & QSerialPort::ClearToSendSignal)
        status |= msCTS;
    if (pins & QSerialPort::DataSetReadySignal)
        status |= msDSR;
    if (pins & QSerialPort::RingIndicatorSignal)
        status |= msRing;
    if (pins & QSerialPort::DataCarrierDetectSignal)
        status |= msRLSD;
    return status;
}

QByteArray TComPort::ReadAnsiString() {
    if (!m_port->isOpen())
        RaiseError(0, kClosedPort);
    return m_port->readAll();
}

void TComPort::WriteByte(char byte) {
    if (!m_port->isOpen())
        RaiseError(0, kClosedPort);
    if (!m_port->putChar(byte))
        RaiseError(static_cast<int>(QSerialPort::WriteError), m_port->errorString());
}

void TComPort::WriteAnsiString(const QByteArray &bytes) {
    if (!m_port->isOpen())
        RaiseError(0, kClosedPort);
    if (m_port->write(bytes) != bytes.size())
        RaiseError(static_cast<int>(QSerialPort::WriteError), m_port->errorString());
}

void TComPort::PurgeInput() {
    if (m_port->isOpen())
        m_port->clear(QSerialPort::Input);
}

void TComPort::PurgeOutput() {
    if (m_port->isOpen())
        m_port->clear(QSerialPort::Output);
}

void TComPort::RaiseError(int code, const QString &message) {
    EComError error(code, message);
    TComAction action = caFail;
    if (OnError)
        OnError(this, error, action);
    if (action == caAbort)
        throw EAbort();
    throw error;
}

void TComPort::PortLost(const QString &reason) {
    if (OnPortLost)
        OnPortLost(this, reason);
}

// The port's notifications are handed on through the event loop rather than from inside QSerialPort's
// own signal: a handler may pump messages, close the port or throw, none of which QSerialPort expects
// from a slot connected to its readyRead.
void TComPort::onReadyRead() {
    if (m_rxPending)
        return;
    m_rxPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_rxPending = false;
            // The poll of the component may have drained the port since this was queued.
            if (m_port->isOpen() && m_port->bytesAvailable() > 0 && OnRxChar)
                OnRxChar(this);
        },
        Qt::QueuedConnection);
}

void TComPort::onBytesWritten() {
    if (m_txPending || m_port->bytesToWrite() > 0)
        return;
    m_txPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_txPending = false;
            if (m_port->isOpen() && m_port->bytesToWrite() == 0 && OnTxEmpty)
                OnTxEmpty(this);
        },
        Qt::QueuedConnection);
}

void TComPort::onErrorOccurred(int error) {
    const auto code = static_cast<QSerialPort::SerialPortError>(error);
    if (code == QSerialPort::NoError || m_configuring > 0 || !m_port->isOpen() || m_lost)
        return;
    if (!IsFatalSerialError(code))
        return;
    // A vanished device keeps reporting errors for as long as the port stays open: close it once, from
    // the event loop (not from inside QSerialPort's notification), and report it once.
    m_lost = true;
    const QString reason = FatalSerialErrorName(code) + QStringLiteral(": ") + m_port->errorString();
    QMetaObject::invokeMethod(
        this,
        [this, reason] {
            if (!m_port->isOpen())
                return;
            SetActive(false);
            PortLost(reason);
        },
        Qt::QueuedConnection);
}

void TComPort::pollModemLines() {
    if (!m_port->isOpen())
        return;
    const TModemStatus now = GetModemStatus();
    const TModemStatus changed = now ^ m_lastModem;
    m_lastModem = now;
    if (changed.testFlag(msCTS) && OnCTSChange)
        OnCTSChange(this);
    if (changed.testFlag(msDSR) && OnDSRChange)
        OnDSRChange(this);
    if (changed.testFlag(msRing) && OnRing)
        OnRing(this);
    if (changed.testFlag(msRLSD) && OnRLSDChange)
        OnRLSDChange(this);
}

} // namespace vireth
