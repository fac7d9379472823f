// Serial device names and the choice of which port errors give the port up.

#include "platform/TComPort.h"
#include "platform/serial_device_names.h"
#include "platform/serial_errors.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace vireth;

namespace {

// Points VIRETH_PORT_DIR at a fresh folder for the life of the object.
class PortDir {
public:
    // The folder member is built before this body runs, so the variable names a folder that
    // exists. On the way out the destructor clears the variable first, and the member then removes
    // the folder.
    PortDir() { qputenv("VIRETH_PORT_DIR", dir.path().toLocal8Bit()); }
    ~PortDir() { qunsetenv("VIRETH_PORT_DIR"); }
    QString path() const { return dir.path(); }

private:
    QTemporaryDir dir;
};

// Sets VIRETH_PORTS_MAPPED_ONLY for the life of the object and puts back what the test run declared.
class SystemPorts {
public:
    explicit SystemPorts(bool hidden)
        : saved(qgetenv("VIRETH_PORTS_MAPPED_ONLY")), wasSet(qEnvironmentVariableIsSet("VIRETH_PORTS_MAPPED_ONLY")) {
        // Both members have read the variable in the initialiser list before this line overwrites
        // it. A shown port is an explicit "0", so a value declared for the test run cannot show
        // through.
        qputenv("VIRETH_PORTS_MAPPED_ONLY", hidden ? "1" : "0");
    }
    ~SystemPorts() {
        // The flag keeps a variable that was set to an empty text apart from one that was not set
        // at all; the saved bytes alone would not tell them apart reliably.
        if (wasSet)
            qputenv("VIRETH_PORTS_MAPPED_ONLY", saved);
        else
            qunsetenv("VIRETH_PORTS_MAPPED_ONLY");
    }

private:
    QByteArray saved;
    bool wasSet;
};

} // namespace

TEST(SerialErrors, OnlyErrorsOfAVanishedDeviceAreFatal) {
    // A failed open is not fatal by itself, while a missing device or a refused permission is.
    // Timeouts and unknown errors leave the port in use.
    const std::pair<QSerialPort::SerialPortError, bool> cases[] = {
        {QSerialPort::NoError, false},        {QSerialPort::DeviceNotFoundError, true},
        {QSerialPort::PermissionError, true}, {QSerialPort::OpenError, false},
        {QSerialPort::WriteError, true},      {QSerialPort::ReadError, true},
        {QSerialPort::ResourceError, true},   {QSerialPort::UnsupportedOperationError, false},
        {QSerialPort::UnknownError, false},   {QSerialPort::TimeoutError, false},
        {QSerialPort::NotOpenError, false},
    };
    for (const auto &[error, fatal] : cases)
        EXPECT_EQ(IsFatalSerialError(error), fatal) << int(error);
}

TEST(SerialDeviceNames, ComNumbers) {
    const std::pair<const char *, int> cases[] = {
        {"COM1", 1},  {"com7", 7},       {"\\\\.\\COM12", 12}, {"\\\\.\\com100", 100},
        {"COM", 0},   {"COM0", 0},       {"COM-1", 0},         {"COM1x", 0},
        {"xCOM1", 0}, {"/dev/ttyS0", 0}, {"\\\\.\\COM", 0},    {"\\\\?\\COM3", 0},
        {"", 0},
    };
    for (const auto &[name, number] : cases)
        EXPECT_EQ(ComNumberOf(QString::fromLatin1(name)), number) << name;
}

TEST(SerialDeviceNames, FixedRuleBothWays) {
    // Each family owns a block of 32 numbers: ttyS0 to ttyS31 give 1 to 32, ttyUSB 33 to 64,
    // ttyACM 65 to 96. From ttyS96 on the plain rule of index plus one holds again, so ttyS199 is
    // 200.
    const std::pair<const char *, int> cases[] = {
        {"/dev/ttyS0", 1},    {"/dev/ttyS31", 32},   {"/dev/ttyUSB0", 33}, {"/dev/ttyUSB31", 64},
        {"/dev/ttyACM0", 65}, {"/dev/ttyACM31", 96}, {"/dev/ttyS96", 97},  {"/dev/ttyS199", 200},
    };
    for (const auto &[device, number] : cases) {
        EXPECT_EQ(ComNumberForSystemDevice(QString::fromLatin1(device)), number) << device;
        EXPECT_EQ(SystemDeviceForComNumber(number), QString::fromLatin1(device)) << number;
    }
    // The folder part may be missing: 33 + 2 = 35.
    EXPECT_EQ(ComNumberForSystemDevice("ttyUSB2"), 35);
    // Index plus one would make ttyS32 number 33 and ttyS95 number 96, which belong to ttyUSB0 and
    // ttyACM31, so these devices get no number.
    for (const char *other :
         {"/dev/ttyS32", "/dev/ttyS95", "/dev/ttyUSB32", "/dev/pts/3", "/dev/ttyAMA0", "ttyS"})
        EXPECT_EQ(ComNumberForSystemDevice(QString::fromLatin1(other)), 0) << other;
    EXPECT_EQ(SystemDeviceForComNumber(200), "/dev/ttyS199");
}

#ifndef Q_OS_WIN
TEST(SerialDeviceNames, MapFolderComesFirst) {
    PortDir map;
    EXPECT_EQ(PortMapDir(), map.path());
    QTemporaryDir devices;
    const QString device = devices.filePath("device-a");
    {
        QFile f(device);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The links are in lower case while the ports are asked for in upper case. Expected paths are
    // canonical because the temporary folder may itself lie behind a link.
    ASSERT_TRUE(QFile::link(device, map.path() + "/com3"));
    ASSERT_TRUE(QFile::link(device, map.path() + "/com40"));
    EXPECT_EQ(ResolveSerialDevice("COM3"), QFileInfo(device).canonicalFilePath());
    EXPECT_EQ(ResolveSerialDevice("\\\\.\\COM40"), QFileInfo(device).canonicalFilePath());
    {
        // Resolving opens nothing, so the fixed rule can be looked at without the system's ports hidden.
        SystemPorts shown(false);
        // Neither number has a link, so the blocks decide: 4 - 1 gives ttyS3 and 34 - 33 gives
        // ttyUSB1.
        EXPECT_EQ(ResolveSerialDevice("COM4"), "/dev/ttyS3");
        EXPECT_EQ(ResolveSerialDevice("COM34"), "/dev/ttyUSB1");
    }
    {
        // Hidden, a name without a link stays in the map folder, where opening it fails.
        SystemPorts hidden(true);
        EXPECT_EQ(ResolveSerialDevice("COM4"), map.path() + "/com4");
        EXPECT_EQ(ResolveSerialDevice("COM34"), map.path() + "/com34");
    }
    // A name that is no COM name passes through unchanged.
    EXPECT_EQ(ResolveSerialDevice("/dev/pts/9"), "/dev/pts/9");

    // A dangling link is not a port present.
    ASSERT_TRUE(QFile::link(devices.filePath("gone"), map.path() + "/com5"));
    // The entry put in beforehand must be gone later, which shows that the list is replaced and
    // not appended to.
    QStringList list{"stale entry"};
    EnumComDevices(list);
    // Single names are looked up instead of comparing the whole list, since the machine's own
    // ports may be listed too.
    EXPECT_TRUE(list.contains("COM3"));
    EXPECT_TRUE(list.contains("COM40"));
    EXPECT_FALSE(list.contains("COM5"));
    EXPECT_FALSE(list.contains("stale entry"));
    // Ascending by number, each name once.
    QList<int> numbers;
    for (const QString &name : list)
        numbers << ComNumberOf(name);
    // Sorting accepts equal neighbours, so the second check is needed for duplicates; it finds
    // them all because equal numbers stand side by side in a sorted list.
    EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
    EXPECT_EQ(std::adjacent_find(numbers.begin(), numbers.end()), numbers.end());
}

TEST(SerialDeviceNames, ALinkWithLeadingZerosIsListedAndOpenedAsTheSamePort) {
    PortDir map;
    QTemporaryDir devices;
    const QString five = devices.filePath("five"), other = devices.filePath("other");
    for (const QString &path : {five, other}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Number 5 exists only with a leading zero, while number 7 has two links that must come out as
    // one entry.
    ASSERT_TRUE(QFile::link(five, map.path() + "/com05"));
    ASSERT_TRUE(QFile::link(other, map.path() + "/com007"));
    ASSERT_TRUE(QFile::link(other, map.path() + "/com7"));
    // Only the map folder counts here, whatever serial devices the machine has.
    const QByteArray hidden = qgetenv("VIRETH_PORTS_MAPPED_ONLY");
    qputenv("VIRETH_PORTS_MAPPED_ONLY", "1");
    QStringList list;
    EnumComDevices(list);
    qputenv("VIRETH_PORTS_MAPPED_ONLY", hidden);
    EXPECT_EQ(list, QStringList({"COM5", "COM7"}));
    EXPECT_EQ(ResolveSerialDevice("COM5"), QFileInfo(five).canonicalFilePath());
    // The link itself is returned here, not the device behind it.
    EXPECT_EQ(MappedComLink(7), map.path() + "/com7") << "the exact name wins";
}

TEST(SerialDeviceNames, DefaultMapFolderIsInTheUserConfiguration) {
    // Without the variable the built-in location applies.
    qunsetenv("VIRETH_PORT_DIR");
    EXPECT_TRUE(PortMapDir().endsWith("/TORVALO/Vireth/ports"));
}
#endif

TEST(BaudRates, MembersAndNumbers) {
    EXPECT_EQ(BaudRateValue(br9600), 9600);
    EXPECT_EQ(BaudRateValue(br256000), 256000);
    EXPECT_EQ(BaudRateValue(brDefault), 0);
    // Neither member stands for a rate of its own, so both give 0.
    EXPECT_EQ(BaudRateValue(brCustom), 0);
    EXPECT_EQ(BaudRateFromValue(15625), br15625);
    // Only an exact rate finds its member; 9601 is not rounded to 9600.
    EXPECT_EQ(BaudRateFromValue(9601), brDefault);
}
