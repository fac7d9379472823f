// The timing port over real pseudo-terminals in the window: a device that vanishes is shown and logged,
// opened again every second with the same settings, and its lines are handled again once it is back;
// the port list follows devices that appear after the start.

#include "app_shell/Unit1.h"
#include "app_shell/alert_strip.h"
#include "app_shell/port_list.h"
#include "app_shell/port_recovery.h"
#include "platform/message_box.h"
#include "timing_link/timing_journal.h"
#include "window_test_support.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <pty.h>
#include <unistd.h>

#include <memory>

namespace key = vireth::settings;

namespace {

using shell_test::WaitFor;

// A device on a pseudo-terminal, reachable as COMn through a link in the port map folder.
class Device {
public:
    explicit Device(const QString &link) : FLink(link) {
        char name[256] = {};
        if (openpty(&FMaster, &FSlave, name, nullptr, nullptr) == 0)
            FOk = QFile::link(QString::fromLocal8Bit(name), FLink);
    }
    ~Device() { Unplug(); }
    bool ok() const { return FOk; }
    bool Send(const QByteArray &bytes) const {
        return FMaster >= 0 && ::write(FMaster, bytes.constData(), size_t(bytes.size())) == bytes.size();
    }
    // As a pulled adapter: the device and its name are gone.
    void Unplug() {
        QFile::remove(FLink);
        for (int *fd : {&FMaster, &FSlave}) {
            if (*fd >= 0)
                ::close(*fd);
            *fd = -1;
        }
    }

private:
    QString FLink;
    int FMaster = -1;
    int FSlave = -1;
    bool FOk = false;
};

class TimingPortWindow : public shell_test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        Store(key::LanguageFile, QString());
        Store(key::Baud, 3);
    }
    QString Link(int n) const { return PortDir() + QStringLiteral("/com%1").arg(n); }
    QStringList Log() const { return TForm1::MemoLines(form->LogMemo); }
    // What the main page shows about the port: the alert's text while it is shown, else nothing.
    QString Shown() const {
        return form->Alerts->isVisibleTo(form->MainSheet) ? form->Alerts->AlertText(QStringLiteral("port"))
                                                          : QString();
    }
    QStringList Entries() const {
        QStringList items;
        for (int i = 0; i < form->ZIVCB->count(); ++i)
            items << form->ZIVCB->itemText(i);
        return items;
    }
};

TEST_F(TimingPortWindow, AVanishedDeviceIsShownAndReopenedWhenItReturns) {
    auto device = std::make_unique<Device>(Link(5));
    ASSERT_TRUE(device->ok());
    Store(key::ComPort, 5);
    form = std::make_unique<TForm1>();
    ASSERT_TRUE(form->TimingPort->ok());
    ASSERT_TRUE(device->Send("A 17     00:00:00.000 1\r"));
    ASSERT_TRUE(WaitFor([&] { return form->RankL->text() == QStringLiteral("1"); }));

    device->Unplug();
    ASSERT_TRUE(WaitFor([&] { return !Shown().isEmpty(); }));
    EXPECT_EQ(Shown(), QStringLiteral("COM5 lost"));
    EXPECT_FALSE(form->TimingPort->ok());
    EXPECT_EQ(Log().filter(QStringLiteral("Comport COM5 lost (")).size(), 1);
    EXPECT_EQ(form->ZIVCB->currentText(), QStringLiteral("COM5"));
    // The list still names the port being waited for, even when it drops down meanwhile.
    form->ZIVCB->showPopup();
    form->ZIVCB->hidePopup();
    EXPECT_EQ(form->ZIVCB->currentText(), QStringLiteral("COM5"));

    // Still missing after a few tries: shown all the while, logged once, no box for anyone to close.
    QElapsedTimer waited;
    waited.start();
    WaitFor([&] { return waited.elapsed() > 2300; });
    EXPECT_EQ(Shown(), QStringLiteral("COM5 lost"));
    EXPECT_EQ(Log().filter(QStringLiteral("COM5")).size(), 1);
    EXPECT_TRUE(boxes->shown().isEmpty());

    // Back on the same COM link (a new device node, as after re-plugging), sending as a timing device does,
    // a line every 50 ms: the lines are handled again without anyone touching the program.
    device.reset();
    device = std::make_unique<Device>(Link(5));
    ASSERT_TRUE(device->ok());
    QElapsedTimer back;
    back.start();
    QTimer board;
    QObject::connect(&board, &QTimer::timeout, [&] { device->Send("A 18     00:00:00.000 2\r"); });
    board.start(50);
    ASSERT_TRUE(WaitFor([&] { return form->RankL->text() == QStringLiteral("2"); }))
        << qPrintable(Log().join("\n"));
    RecordProperty("first_line_after_return_ms", int(back.elapsed()));
    board.stop();
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_EQ(Log().count(QStringLiteral("Comport COM5 reopened")), 1);
    EXPECT_EQ(form->TimingPort->Baud(), 19200);
    EXPECT_TRUE(boxes->shown().isEmpty());
}

TEST_F(TimingPortWindow, ChoosingAnotherPortStopsWaitingForTheLostOne) {
    Device five(Link(5));
    Device six(Link(6));
    ASSERT_TRUE(five.ok() && six.ok());
    Store(key::ComPort, 5);
    form = std::make_unique<TForm1>();
    five.Unplug();
    ASSERT_TRUE(WaitFor([&] { return !Shown().isEmpty(); }));
    form->ZIVCB->setCurrentIndex(form->ZIVCB->findText(QStringLiteral("COM6")));
    form->ZIVCBChange(form->ZIVCB);
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_TRUE(form->TimingPort->ok());
    EXPECT_EQ(form->TimingPort->Port(), 6);
}

// Windows closes a task by a close to each of its windows at once: the window may be closed while the box
// of a port that did not open still waits in its handler. The handler goes on once the box returns, and
// the window closes after it.
TEST_F(TimingPortWindow, AWindowClosedWhileAPortBoxStandsClosesOnceTheHandlerIsDone) {
    auto six = std::make_unique<Device>(Link(6));
    ASSERT_TRUE(six->ok());
    Store(key::ComPort, 0);
    form = std::make_unique<TForm1>();
    form->show();
    six.reset();
    bool closedWhileShown = true;
    boxes->setWhileShown([&](const vireth::ShownMessage &) {
        form->close();
        closedWhileShown = form->Closed();
    });
    form->ZIVCB->setCurrentIndex(form->ZIVCB->findText(QStringLiteral("COM6")));
    form->ZIVCBChange(form->ZIVCB);

    ASSERT_EQ(boxes->shown().size(), 1);
    EXPECT_FALSE(closedWhileShown);
    EXPECT_EQ(Log().filter(QStringLiteral("COM6")).size(), 1) << qPrintable(Log().join("\n"));
    EXPECT_TRUE(WaitFor([&] { return form->Closed(); }));
    EXPECT_FALSE(form->isVisible());
}

TEST_F(TimingPortWindow, ThePortListOffersADevicePluggedInAfterTheStart) {
    Store(key::ComPort, 0);
    form = std::make_unique<TForm1>();
    EXPECT_EQ(Entries().value(0), QStringLiteral("None"));
    EXPECT_FALSE(Entries().contains(QStringLiteral("COM12")));
    Device late(Link(12));
    ASSERT_TRUE(late.ok());
    form->ZIVCB->showPopup();
    form->ZIVCB->hidePopup();
    EXPECT_TRUE(Entries().contains(QStringLiteral("COM12")));
    EXPECT_EQ(form->ZIVCB->currentIndex(), 0);
    late.Unplug();
    form->ZIVCB->showPopup();
    form->ZIVCB->hidePopup();
    EXPECT_FALSE(Entries().contains(QStringLiteral("COM12")));
    EXPECT_EQ(form->ZIVCB->currentIndex(), 0);
}

TEST_F(TimingPortWindow, EachStartListsThePortsPresentThen) {
    // The stored port present at the start is listed and opened; a restart (a new language) lists the
    // ports anew, the one added since included and the one pulled since left out.
    auto five = std::make_unique<Device>(Link(5));
    Device six(Link(6));
    ASSERT_TRUE(five->ok() && six.ok());
    Store(key::ComPort, 6);
    form = std::make_unique<TForm1>();
    EXPECT_EQ(Entries(), QStringList({"None", "COM5", "COM6", "Network"}));
    EXPECT_EQ(form->ZIVCB->currentText(), QStringLiteral("COM6"));
    EXPECT_TRUE(form->TimingPort->ok());

    five.reset();
    Device seven(Link(7));
    ASSERT_TRUE(seven.ok());
    form->SoftRestart(form->Language);
    EXPECT_EQ(Entries(), QStringList({"None", "COM6", "COM7", "Network"}));
    EXPECT_EQ(form->ZIVCB->currentText(), QStringLiteral("COM6"));
    EXPECT_TRUE(form->TimingPort->ok());
    EXPECT_TRUE(boxes->shown().isEmpty());
}

TEST(PortListEntries, NoneFirstSortedAsTextAndTheSelectionKept) {
    struct Case {
        const char *what;
        QStringList present;
        QString selected;
        QString network;
        QStringList entries;
    };
    const Case cases[] = {
        {"sorted as text, each once",
         {"COM2", "COM10", "COM2", "COM1"},
         {},
         {},
         {"None", "COM1", "COM10", "COM2"}},
        {"a selected port that vanished stays", {"COM3"}, "COM5", {}, {"None", "COM3", "COM5"}},
        {"a selected port present is listed once", {"COM5"}, "COM5", {}, {"None", "COM5"}},
        {"None is not a port", {}, "None", {}, {"None"}},
        {"the network entry follows the ports",
         {"COM2", "COM1"},
         {},
         "Network",
         {"None", "COM1", "COM2", "Network"}},
        {"the network entry chosen is not kept as a port",
         {"COM1"},
         "Network",
         "Network",
         {"None", "COM1", "Network"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(vireth::PortListEntries(QStringLiteral("None"), c.present, c.selected, c.network),
                  c.entries);
    }
}

// A language file that cannot be used is reported in a box, but only once the port is open and the journal
// runs: the lines of a class already under way are read and journalled while the box waits for OK.
TEST_F(TimingPortWindow, ALanguageFileBoxWaitsForThePortAndTheJournal) {
    const QString shortFile = root.filePath("short.lng");
    {
        QFile file(shortFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("Only a line\r\n") > 0);
    }
    const struct {
        const char *name;
        QString languageFile;
        QString box;
    } cases[] = {{"Damaged", shortFile, "Wrong Language File, not completely loaded"},
                 {"Missing", root.filePath("missing.lng"), "Could not load Language File"},
                 {"Unreadable", root.path(), "Error Loading Language File"}};
    Device device(Link(5));
    ASSERT_TRUE(device.ok());
    Store(key::ComPort, 5);
    const QString journal = DocumentsDir() + "/" + vireth::JournalFileName(QDate::currentDate());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Store(key::LanguageFile, c.languageFile);
        boxes->clear();
        QStringList seenWhileShown;
        boxes->setWhileShown([&](const vireth::ShownMessage &m) {
            QFile file(journal);
            const bool journalled =
                file.open(QIODevice::ReadOnly) && file.readAll().contains("COM5 opened at");
            seenWhileShown << m.text +
                                  (form && form->TimingPort && form->TimingPort->ok() ? " port open" : "") +
                                  (journalled ? " journalled" : "");
        });
        form = std::make_unique<TForm1>();
        ASSERT_TRUE(WaitFor([&] { return !seenWhileShown.isEmpty(); }));
        EXPECT_EQ(seenWhileShown.join(" | ").toStdString(), (c.box + " port open journalled").toStdString());
        form.reset();
    }
}

} // namespace
