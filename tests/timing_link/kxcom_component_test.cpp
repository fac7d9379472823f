// TKXComThread without a device: published properties, the name and rate tables, the error path, the
// capture file and the receive step's re-entrance guard.

#include "support_pty.h"

#include "platform/message_box.h"
#include "timing_link/KXCom.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace vireth;

namespace {

// The map member is built before SetUp runs and destroyed after the test body, so VIRETH_PORT_DIR
// names an empty temporary folder for the whole test and gets its former value back afterwards.
class KXComComponent : public ::testing::Test {
protected:
    void SetUp() override { test::EnsureApplication(); }
    test::PortMapFolder map; // no port is ever looked for in the user's own folder
};

} // namespace

TEST_F(KXComComponent, ValuesAfterConstruction) {
    QObject owner;
    // Allocated without a matching delete: the port is a QObject child of owner, which deletes it
    // when the test ends.
    auto *port = new TKXComThread(&owner);
    EXPECT_EQ(port->parent(), &owner);
    EXPECT_EQ(port->Port(), 1);
    EXPECT_EQ(port->DeviceName(), "COM1");
    EXPECT_EQ(port->Baud(), 0);
    EXPECT_EQ(port->BaudRate(), brDefault);
    EXPECT_FALSE(port->ok());
    EXPECT_EQ(port->BufSize(), 65534);
    EXPECT_EQ(port->BufferSizes().Output, 65534);
    EXPECT_EQ(port->PacketSize(), 0);
    EXPECT_EQ(port->Timeout(), 100);
    EXPECT_EQ(port->Timeouts().ReadConstant, 0);
    EXPECT_FALSE(port->HWHandshake());
    EXPECT_EQ(port->DebugFile(), "");
    EXPECT_FALSE(port->SendFileInProgress());
    EXPECT_EQ(port->Parity(), paNone);
    EXPECT_EQ(port->DataBits(), db8);
    EXPECT_EQ(port->StopBits(), sb1);
    EXPECT_FALSE(port->PollTimerActive());
    // One check covers all the handlers, since a single assigned one would make the whole
    // expression true.
    EXPECT_FALSE(port->OnZIVReceived || port->OnStringReceived || port->OnPacketReceived ||
                 port->OnDulvikBackupReceived || port->OnStatusChanged || port->OnTxEmpty ||
                 port->OnSendFileComplete);
    // The published interface declares other defaults than a new component holds.
    EXPECT_EQ(TKXComThread::DeclaredBaud, 2400);
    EXPECT_EQ(TKXComThread::DeclaredBufSize, 128);
    EXPECT_EQ(TKXComThread::DeclaredPacketSize, 1);
    // Read by name through Qt's property system, so a renamed or unregistered property fails here
    // even while the plain getter still works.
    EXPECT_EQ(port->property("Port").toInt(), 1);
    EXPECT_EQ(port->property("BufSize").toInt(), 65534);
}

TEST_F(KXComComponent, PortNamesAndNumbers) {
    TKXComThread port(nullptr);
    struct Case {
        int number;
        const char *name;
    } cases[] = {
        {3, "COM3"}, {9, "COM9"}, {10, "\\\\.\\COM10"}, {12, "\\\\.\\COM12"}, {100, "\\\\.\\COM100"}};
    for (const Case &c : cases) {
        port.SetPort(c.number);
        EXPECT_EQ(port.DeviceName(), QString::fromLatin1(c.name));
        EXPECT_EQ(port.Port(), c.number);
    }
    // The other direction, where a name sets the number: ttyUSB0 gives 0 and ttyS1 gives 1,
    // without a shift to numbering that starts at COM1.
    port.SetDeviceName("/dev/ttyUSB0");
    EXPECT_EQ(port.Port(), 0);
    port.SetDeviceName("/dev/ttyS1");
    EXPECT_EQ(port.Port(), 1);
}

TEST_F(KXComComponent, BaudTableAndDataBits) {
    TKXComThread port(nullptr);
    const int supported[] = {50,    75,    110,   150,   300,    600,    1200,  1800,  2000,
                             2400,  3600,  4800,  7200,  9600,   10400,  14400, 15625, 19200,
                             28800, 38400, 56000, 57600, 115200, 128000, 256000};
    // Each listed rate has to survive the way through the enumeration and back: SetBaud picks a
    // value other than brDefault, and Baud turns that value into the same number again.
    for (int rate : supported) {
        port.SetBaud(rate);
        EXPECT_EQ(port.Baud(), rate);
        EXPECT_NE(port.BaudRate(), brDefault);
    }
    // The port still holds 256000 from the loop above when 9601 is set, so this also shows that an
    // unknown rate replaces the earlier one by brDefault instead of being ignored. Baud then reads
    // 0.
    for (int rate : {9601, 0, -9600, 230400}) {
        port.SetBaud(rate);
        EXPECT_EQ(port.BaudRate(), brDefault) << rate;
        EXPECT_EQ(port.Baud(), 0);
    }
    // A custom rate has its own enumeration value, and Baud still reads 0, so 0 does not tell a
    // custom rate from an unset one; BaudRate does.
    port.SetCustomBaudRate(31250);
    EXPECT_EQ(port.BaudRate(), brCustom);
    EXPECT_EQ(port.Baud(), 0);

    // Only 4 to 8 have a value of their own; 3 and 9 check the first number beyond each end.
    const std::pair<int, TDataBits> bits[] = {{3, dbDefault}, {4, db4}, {5, db5},      {6, db6},
                                              {7, db7},       {8, db8}, {9, dbDefault}};
    for (const auto &[n, expected] : bits)
        EXPECT_EQ(TKXComThread::IntToDataBits(n), expected) << n;
}

TEST_F(KXComComponent, OperationsOnAClosedPortEndInTheSilentAbort) {
    TKXComThread port(nullptr);
    QTemporaryDir dir;
    const QString file = dir.filePath("send.bin");
    {
        // The file really exists and has content, so a missing file cannot be what makes SendFile
        // throw below.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("abc");
    }
    MessageBoxRecorder boxes;
    EXPECT_THROW(port.SetHWHandshake(true), EAbort);
    // The setting must not change when applying it failed, or the property would claim a handshake
    // that the line does not have.
    EXPECT_FALSE(port.HWHandshake());
    EXPECT_THROW(port.SendFile(file), EAbort);
    EXPECT_FALSE(port.SendFileInProgress());
    // The base's error is what OnError sees; without the component's handler it surfaces as itself.
    QString seen;
    // This assignment displaces the component's own handler, which is what turned the error into
    // EAbort above. The lambda leaves the action argument as it got it, so the EComError itself
    // reaches the caller.
    port.TComPort::OnError = [&](TComPort *, EComError &E, TComAction &) { seen = E.Message(); };
    EXPECT_THROW(port.SetHWHandshake(true), EComError);
    EXPECT_EQ(seen, "Can't perform this operation on a closed port");
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(KXComComponent, OpeningAMissingPortEndsInTheSilentAbort) {
    TKXComThread port(nullptr);
    // Creates a com42 link whose target does not exist: the number is found in the map folder, and
    // it is the opening that fails.
    map.map(42, map.path() + "/no-such-device");
    port.SetPort(42);
    EXPECT_THROW(port.OpenPort(), EAbort);
    EXPECT_FALSE(port.ok());
    EXPECT_FALSE(port.PollTimerActive());
    // The same outcome is expected when the device is given by its path instead of a mapped
    // number.
    port.SetDeviceName("/nonexistent/tty");
    EXPECT_THROW(port.OpenPort(), EAbort);
}

TEST_F(KXComComponent, DebugFileOpensAppendsAndCloses) {
    QTemporaryDir dir;
    TKXComThread port(nullptr);
    // The parent folder does not exist, so the capture file cannot be created. DebugFile then
    // stays empty, which is how a caller learns that nothing is being captured.
    port.SetDebugFile(dir.filePath("missing/capture.bin"));
    EXPECT_EQ(port.DebugFile(), "");

    const QString capture = dir.filePath("capture.bin");
    {
        QFile f(capture);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    // The file already holds "old". Opening it for capture and closing it again with no byte
    // received must leave just these three bytes; an open that truncates would lose them.
    port.SetDebugFile(capture);
    EXPECT_EQ(port.DebugFile(), capture);
    // An empty name ends the capture and releases the file before it is read back.
    port.SetDebugFile("");
    EXPECT_EQ(port.DebugFile(), "");
    QFile f(capture);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));
}
