// The main window offscreen: start-up from the settings, port and baud choice, the competitor panel,
// the clipboard keys, the data-timeout alarm and the close sequence. Each test has its own settings,
// documents folder and port map folder.

#include "app_shell/Unit1.h"
#include "app_shell/log_files.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "shell_test_support.h"
#include "spreadsheet/f1_book.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace key = vireth::settings;

namespace {

using shell_test::Pump;

// One end of a pseudo-terminal pair, the other end reachable as COMn through the port map folder.
class PseudoTerminal {
public:
    // If openpty fails, the name stays empty and ok() returns false, which the tests assert before
    // they map the port.
    PseudoTerminal() {
        char name[256] = {};
        if (openpty(&FMaster, &FSlave, name, nullptr, nullptr) == 0)
            FName = QString::fromLocal8Bit(name);
    }
    // A pair that is local to a test body goes before TearDown runs, so it can disappear while the
    // form still exists.
    ~PseudoTerminal() {
        if (FMaster >= 0)
            ::close(FMaster);
        if (FSlave >= 0)
            ::close(FSlave);
    }
    bool ok() const { return !FName.isEmpty(); }
    // Makes a symbolic link such as "com7" to the terminal device. Several numbers may point to
    // one device; a link name that already exists makes the call fail.
    bool MapAs(const QString &portDir, int comNumber) const {
        return QFile::link(FName, portDir + QStringLiteral("/com%1").arg(comNumber));
    }

private:
    int FMaster = -1;
    int FSlave = -1;
    QString FName;
};

// Holds the form together with recorders that take the place of real message boxes and file
// dialogs, so a test can queue answers and read what was shown.
class MainWindow : public shell_test::Isolated {
protected:
    // The recorders must exist before a form is built, because start-up can already show boxes.
    void SetUp() override {
        Isolated::SetUp();
        boxes = std::make_unique<vireth::MessageBoxRecorder>();
        dialogs = std::make_unique<vireth::FileDialogRecorder>();
    }
    // The form goes first: its destruction still stores the window bounds, which must land in this
    // test's own settings before the isolation is taken down.
    void TearDown() override {
        form.reset();
        dialogs.reset();
        boxes.reset();
        Isolated::TearDown();
    }
    // Most tests start without a language file, so that only their own boxes are shown.
    TForm1 &Start(bool withLanguageFile = false) {
        if (!withLanguageFile)
            Store(key::LanguageFile, QString());
        // The new form is built before the assignment releases an old one. Tests that start more
        // than once therefore call form.reset() first, so that two forms never exist together and
        // the old one can't store its values after the new one has read them.
        form = std::make_unique<TForm1>();
        return *form;
    }
    QStringList LogLines() const { return TForm1::MemoLines(form->LogMemo); }
    int LogCount(const QString &line) const { return int(LogLines().count(line)); }
    // Returns an empty array for a missing file, as for an empty one.
    QByteArray DocumentFile(const QString &name) const {
        QFile f(DocumentsDir() + QLatin1Char('/') + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    std::unique_ptr<vireth::MessageBoxRecorder> boxes;
    std::unique_ptr<vireth::FileDialogRecorder> dialogs;
    std::unique_ptr<TForm1> form;
};

TEST_F(MainWindow, FirstStartOnAnEmptyStoreWritesExactlyTheDefaults) {
    // With true the language file setting is left untouched, so the default path is used and
    // stored as well.
    TForm1 &f = Start(true);
    f.show();
    Pump(50);
    // The whole map is compared, so a surplus key fails the test just as a missing or wrong one
    // does.
    const QMap<QString, QString> stored = Stored();
    QMap<QString, QString> expected = {
        {key::LanguageFile, QCoreApplication::applicationDirPath() + QStringLiteral("/english.lng")},
        {key::FontSizeOfHeader, "16"},
        {key::ComPort, "1"},
        {key::Baud, "0"},
        {key::TimerNetwork, "0"},
        {key::TimerTcpPort, "4001"},
        {key::SaveAutomatic, "1"},
        {key::SortAutomatic, "0"},
        {key::PdfAutomatic, "0"},
        {key::Presettings, "0"},
        {"Presettings0Startnumber", "1"},
        {"Presettings0Horsename", "2"},
        {"Presettings0Ridername", "3"},
        {"Presettings0Time", "11"},
        {"Presettings0Points", "10"},
        {"Presettings0State", "12"},
        {key::TwoPhases, "0"},
        {key::DebugEnable, "0"},
        {key::WindowTop, "0"},
        {key::WindowLeft, "0"},
        {key::WindowWidth, QString::number(TForm1::DesignClientWidth)},
        {key::WindowHeight, QString::number(TForm1::DesignClientHeight)},
        {key::WindowState, "0"},
        {key::WebServer, "0"},
        {key::WebPort, "8080"},
        {key::WebLocalOnly, "1"},
    };
    EXPECT_EQ(stored, expected);
    // The language file's box comes last, once the port has been tried.
    ASSERT_FALSE(boxes->shown().isEmpty());
    EXPECT_EQ(boxes->shown().last().text, QStringLiteral("Could not load Language File"));
    EXPECT_EQ(boxes->shown().last().caption, QStringLiteral("Error Loading Language File"));
    EXPECT_EQ(f.pos(), QPoint(0, 0));
    EXPECT_EQ(f.PageControl1->currentWidget(), f.MainSheet);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Torvalo Vireth V1.5.5.1"));
    EXPECT_TRUE(f.SaveAutomatic->isChecked());
    EXPECT_FALSE(f.AutoSortCB->isChecked());
    EXPECT_EQ(f.State->currentIndex(), 0);
    EXPECT_TRUE(f.ZIVMemo->isHidden()) << "debugging is off";
    // Setting up the sheet at start-up must not count as a change, or closing an untouched window
    // would ask whether to save.
    EXPECT_FALSE(f.Data->Modified());
}

TEST_F(MainWindow, AStartWithEveryValueStoredLeavesTheSettingsFileAlone) {
    {
        TForm1 &first = Start(true);
        first.show();
        Pump(50);
        // Both steps are needed before the file is examined: closing and destroying the form write
        // settings of their own.
        first.close();
        form.reset();
    }
    struct stat before {};
    // Equal bytes alone would prove little, since rewriting the same values gives the same
    // content; so the inode is noted here as well.
    ASSERT_EQ(::stat(QFile::encodeName(SettingsFile()).constData(), &before), 0);
    const QByteArray bytes = [&] {
        QFile f(SettingsFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    TForm1 &second = Start(true);
    second.show();
    Pump(50);
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(SettingsFile()).constData(), &after), 0);
    // A write replaces the file: the same file means the start wrote nothing.
    EXPECT_EQ(after.st_ino, before.st_ino);
    QFile f(SettingsFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);
}

TEST_F(MainWindow, StartUpLogsItsFactsInOrder) {
    TForm1 &f = Start();
    const QStringList log = LogLines();
    // The position of this line is the base for the offsets below, so entries logged before it
    // don't matter.
    const int loaded = int(log.indexOf(QStringLiteral("Program loaded: Torvalo Vireth V1.5.5.1")));
    ASSERT_GE(loaded, 0) << log.join(QLatin1Char('\n')).toStdString();
    const QStringList prefixes = {"Program started in: ", "User Dir: ", "PixelsPerInch ", "Font->Size ",
                                  "Font->Name ",          "Height ",    "ClientHeight ",  "Diff "};
    // The eight prefixes take the places loaded + 1 to loaded + 8, which puts the user folder at +
    // 2 and the settings line at + 9. QStringList::value gives an empty string past the end, so a
    // short log fails the check instead of crashing.
    for (int i = 0; i < prefixes.size(); ++i)
        EXPECT_TRUE(log.value(loaded + 1 + i).startsWith(prefixes[i]))
            << log.value(loaded + 1 + i).toStdString();
    EXPECT_EQ(log.value(loaded + 2), QStringLiteral("User Dir: ") + DocumentsDir());
    // The first seven numbers match the defaults that a first start stores: Presettings 0,
    // Startnumber 1, Horsename 2, Ridername 3, Time 11, Points 10 and State 12.
    EXPECT_EQ(log.value(loaded + 9), QStringLiteral("Settings: 0 1 2 3 11 10 12 0 11 10"));
    EXPECT_EQ(f.LastKeyCode, 0);
    EXPECT_TRUE(f.Timing.state().ConfirmPending);
}

TEST_F(MainWindow, StoredPortSelection) {
    struct Case {
        const char *what;
        int stored;
        int selected;  // index in ZIVCB
        bool boxShown; // "Could not open serial port"
        int storedAfter;
    };
    // Start-up leaves the stored number as it is, even when it can't be used: -3 is shown as None
    // and 99 as no selection (-1), and both are still in the store afterwards.
    const Case cases[] = {
        {"0 selects None silently", 0, 0, false, 0},
        {"a negative number selects None", -3, 0, false, -3},
        {"a port that is not there", 99, -1, true, 99},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The recorder outlives each form, so boxes from the previous case have to be cleared.
        boxes->clear();
        Store(key::ComPort, c.stored);
        TForm1 &f = Start();
        EXPECT_EQ(f.ZIVCB->currentIndex(), c.selected);
        EXPECT_EQ(f.ZIVCB->itemText(0), QStringLiteral("None"));
        EXPECT_FALSE(f.TimingPort->ok());
        // The box keeps its text and names the port and the reason; the log gets the same.
        const QString expected =
            QStringLiteral("Could not open serial port\n\nCOM99: the port is not present");
        EXPECT_EQ(boxes->texts().contains(expected), c.boxShown) << qPrintable(boxes->texts().join('|'));
        EXPECT_EQ(LogCount(QStringLiteral("Could not open serial port COM99: the port is not present")),
                  c.boxShown ? 1 : 0);
        if (c.boxShown) {
            EXPECT_EQ(boxes->shown().first().caption, QStringLiteral("Port open error"));
        }
        EXPECT_EQ(LogCount(QStringLiteral("Port open error")), 0) << "nothing was opened";
        EXPECT_EQ(Stored().value(key::ComPort), QString::number(c.storedAfter));
        form.reset();
    }
}

TEST_F(MainWindow, PortListIsSortedAsTextWithNoneFirst) {
    PseudoTerminal pty;
    ASSERT_TRUE(pty.ok());
    // All four names lead to the same pseudo-terminal; only the list is tested here, and no port
    // is opened.
    for (int n : {2, 10, 1, 33})
        ASSERT_TRUE(pty.MapAs(PortDir(), n));
    Store(key::ComPort, 0);
    TForm1 &f = Start();
    QStringList items;
    for (int i = 0; i < f.ZIVCB->count(); ++i)
        items << f.ZIVCB->itemText(i);
    ASSERT_EQ(items.value(0), QStringLiteral("None"));
    // The checks look at order and at single names, not at the complete list, so further ports on
    // the machine don't disturb them.
    const QStringList ports = items.mid(1);
    QStringList sorted = ports;
    std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    EXPECT_EQ(ports, sorted);
    // Text order compares character by character: "COM10" comes before "COM2" because '1' is less
    // than '2', and "COM1" comes before "COM10" because it is a prefix of it.
    EXPECT_LT(ports.indexOf(QStringLiteral("COM10")), ports.indexOf(QStringLiteral("COM2")));
    EXPECT_LT(ports.indexOf(QStringLiteral("COM1")), ports.indexOf(QStringLiteral("COM10")));
    EXPECT_TRUE(ports.contains(QStringLiteral("COM33")));
}

TEST_F(MainWindow, StoredBaudRate) {
    struct Case {
        int stored;
        int selected;
        int baud;
        int storedAfter;
    };
    // The stored value is an index into the list, not a rate: 2 gives 9600 and 3 gives 19200. An
    // index outside the list, such as 7, selects nothing, sets the rate to 0 and, unlike an
    // unusable port number, is overwritten in the store with -1.
    for (const Case c :
         {Case{7, -1, 0, -1}, Case{2, 2, 9600, 2}, Case{3, 3, 19200, 3}, Case{-1, -1, 0, -1}}) {
        SCOPED_TRACE(c.stored);
        Store(key::Baud, c.stored);
        TForm1 &f = Start();
        EXPECT_EQ(f.ZIVBD->currentIndex(), c.selected);
        EXPECT_EQ(f.TimingPort->Baud(), c.baud);
        EXPECT_EQ(Stored().value(key::Baud), QString::number(c.storedAfter));
        // The rate is logged even when it is 0, so the invalid cases expect "Baudrate set to: 0".
        EXPECT_EQ(LogCount(QStringLiteral("Baudrate set to: ") + QString::number(c.baud)), 1);
        form.reset();
    }
}

TEST_F(MainWindow, OpensTheStoredPortThroughThePortMapAndClosesOnNone) {
    PseudoTerminal pty;
    ASSERT_TRUE(pty.ok());
    ASSERT_TRUE(pty.MapAs(PortDir(), 7));
    Store(key::ComPort, 7);
    TForm1 &f = Start();
    EXPECT_EQ(f.ZIVCB->currentText(), QStringLiteral("COM7"));
    EXPECT_TRUE(f.TimingPort->ok());
    EXPECT_EQ(f.TimingPort->Port(), 7);
    EXPECT_EQ(LogCount(QStringLiteral("Comport sucessfully opend")), 1);
    EXPECT_EQ(Stored().value(key::ComPort), QStringLiteral("7"));
    EXPECT_TRUE(boxes->shown().isEmpty());

    f.ZIVCB->setCurrentIndex(0);
    // Choosing None closes the port for this run, while the store keeps 7 and the next start would
    // try COM7 again.
    f.ZIVCBChange(f.ZIVCB);
    EXPECT_FALSE(f.TimingPort->ok());
    EXPECT_EQ(Stored().value(key::ComPort), QStringLiteral("7")) << "None is not stored";
    EXPECT_EQ(LogCount(QStringLiteral("Port open error")), 0);
}

TEST_F(MainWindow, APortThatFailsToOpenIsReportedAndNotStored) {
    // A map entry whose device is no terminal: listed, but opening it fails.
    QFile plain(DocumentsDir() + QStringLiteral("/not-a-port"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // The link points to a regular file, so the port appears in the list and the failure comes
    // only when it is opened.
    ASSERT_TRUE(QFile::link(plain.fileName(), PortDir() + QStringLiteral("/com5")));
    Store(key::ComPort, 0);
    TForm1 &f = Start();
    const int index = f.ZIVCB->findText(QStringLiteral("COM5"));
    ASSERT_GT(index, 0);
    // Changing the index must not run the handler by itself, or the single failure expected below
    // would be reported twice.
    f.ZIVCB->setCurrentIndex(index);
    f.ZIVCBChange(f.ZIVCB);
    EXPECT_FALSE(f.TimingPort->ok());
    EXPECT_EQ(LogCount(QStringLiteral("Port open error")), 1);
    EXPECT_EQ(Stored().value(key::ComPort), QStringLiteral("0"));
    // The box and the log name the port and why it failed.
    ASSERT_EQ(boxes->shown().size(), 1);
    EXPECT_TRUE(boxes->shown()[0].text.startsWith(QStringLiteral("Could not open serial port\n\nCOM5: ")));
    // A longer text than the fixed beginning proves that a reason follows the port name.
    EXPECT_GT(boxes->shown()[0].text.size(), QStringLiteral("Could not open serial port\n\nCOM5: ").size());
    const QStringList failures = LogLines().filter(QStringLiteral("Could not open serial port COM5: "));
    ASSERT_EQ(failures.size(), 1);
    // The fixed part of the log line, with its trailing space, is 27 characters long. What remains
    // is "COM5: " and the reason, which must equal the part of the box text after the blank line.
    EXPECT_EQ(QStringLiteral("Could not open serial port\n\n") + failures[0].mid(27), boxes->shown()[0].text);
}

TEST_F(MainWindow, PanelFollowsTheHeaderFontSize) {
    // Where the rows go for each size is the panel geometry test's; here: the fonts and the sheet below.
    for (const int size : {16, 20}) {
        SCOPED_TRACE(size);
        Store(key::FontSizeOfHeader, size);
        TForm1 &f = Start();
        // The width is set by hand and the resize handler called directly, so the layout is worked
        // out for a known panel width.
        f.CompInfoGB->resize(812, f.CompInfoGB->height());
        f.FormResize(&f);
        // The panel must grow with the font: at least 80 pixels high for size 16 and 100 for size
        // 20.
        EXPECT_GE(f.CompInfoGB->height(), 5 * size);
        for (QLabel *l : {f.StartNumberL, f.TimeL, f.RankL, f.PointsL, f.CompetitorL, f.HorseL}) {
            EXPECT_EQ(l->font().pointSize(), size) << l->objectName().toStdString();
            EXPECT_EQ(l->font().family(), QStringLiteral("Courier New"));
            EXPECT_TRUE(l->font().bold());
        }
        // These six labels keep 12 points at either header size.
        for (QLabel *l : {f.StNrL, f.RgL, f.CompL, f.SnL, f.PtL, f.HL})
            EXPECT_EQ(l->font().pointSize(), 12);
        // The sheet begins 7 pixels below the panel and ends 72 pixels above the bottom of the
        // page, so a taller panel makes the sheet shorter instead of pushing it down.
        EXPECT_EQ(f.DataView->y(), f.CompInfoGB->y() + f.CompInfoGB->height() + 7);
        EXPECT_EQ(f.DataView->width(), f.MainSheet->width());
        EXPECT_EQ(f.DataView->y() + f.DataView->height(), f.MainSheet->height() - 72);
        form.reset();
    }
}

TEST_F(MainWindow, ClipboardKeysActOnTheFocusedSheetOnly) {
    TForm1 &f = Start();
    f.show();
    // Qt gives keyboard focus only within the active window, and the clipboard keys depend on the
    // focused control.
    QApplication::setActiveWindow(&f);
    f.Data->SetTextRC(2, 2, QStringLiteral("Quidam"));
    f.Data->SetSelection(2, 2, 2, 2);
    f.DataView->setFocus();
    Pump(20);
    // The focus may sit on a child of the sheet view instead of the view itself, so both count.
    ASSERT_TRUE(f.DataView->isAncestorOf(QApplication::focusWidget()) || f.DataView->hasFocus());
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));

    // The flag is passed by reference and set by the handler, so it is put back to false before
    // each key.
    bool handled = false;
    // Modifier and letter arrive as two separate calls. The first is not handled but is remembered
    // in LastKeyCode, and the second is judged against that value.
    f.FormShortCut(17, handled); // Ctrl
    EXPECT_FALSE(handled);
    EXPECT_EQ(f.LastKeyCode, 17);
    handled = false;
    f.FormShortCut(67, handled); // C
    EXPECT_TRUE(handled);
    EXPECT_EQ(f.LastKeyCode, 17) << "a handled key keeps the modifier for the next one";
    EXPECT_EQ(QGuiApplication::clipboard()->text().trimmed(), QStringLiteral("Quidam"));

    // "C" after another unhandled key does nothing.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    handled = false;
    // LastKeyCode still holds 17 from the copy above. This unhandled key replaces it with 65, so
    // the C that follows no longer finds Ctrl before it, and the clipboard keeps its marker text.
    f.FormShortCut(65, handled);
    handled = false;
    f.FormShortCut(67, handled);
    EXPECT_FALSE(handled);
    EXPECT_EQ(f.LastKeyCode, 67);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));

    // Shift, then Insert pastes into the sheet.
    f.Data->SetSelection(3, 3, 3, 3);
    handled = false;
    f.FormShortCut(16, handled);
    handled = false;
    f.FormShortCut(45, handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(f.Data->TextRC(3, 3), QStringLiteral("before"));

    // On the settings page the same keys are left to the focused control and remembered.
    f.PageControl1->setCurrentWidget(f.SettingsSheet);
    handled = false;
    f.FormShortCut(16, handled);
    handled = false;
    f.FormShortCut(46, handled);
    EXPECT_FALSE(handled);
    EXPECT_EQ(f.LastKeyCode, 46);
    EXPECT_EQ(f.Data->TextRC(3, 3), QStringLiteral("before")) << "nothing was cut";
}

TEST_F(MainWindow, DataTimeoutAlarmsOncePerSilence) {
    TForm1 &f = Start();
    const QString timeout = QStringLiteral("Data receive timeout");
    // Taken before the first alarm, so the colour that returns later can be compared with the real
    // starting colour and not with a fixed one.
    const QColor normal = f.CompInfoGB->palette().color(QPalette::Window);
    EXPECT_FALSE(f.PanelAlarm());
    Pump(700);
    EXPECT_TRUE(f.PanelAlarm());
    EXPECT_EQ(f.CompInfoGB->palette().color(QPalette::Window), QColor(Qt::red));
    EXPECT_EQ(LogCount(timeout), 1);
    Pump(700);
    EXPECT_EQ(LogCount(timeout), 1) << "the timer stays off until the next line";

    // The line is handed straight to the receive handler, so the alarm can be tested without an
    // open port.
    f.ZIVReceived(nullptr, 'A', 12, ' ', 0, 0, "A  12  1              \r");
    EXPECT_FALSE(f.PanelAlarm());
    EXPECT_EQ(f.CompInfoGB->palette().color(QPalette::Window), normal);
    Pump(300);
    f.ZIVReceived(nullptr, ' ', 12, '.', 0, 0, "   12 .    1.23       \r");
    Pump(300);
    // 600 ms have passed since the first line but only 300 ms since the second, so each line must
    // start the 500 ms afresh. The next wait brings the silence to 800 ms and the alarm returns.
    EXPECT_FALSE(f.PanelAlarm()) << "lines closer than 500 ms keep the alarm off";
    Pump(500);
    EXPECT_TRUE(f.PanelAlarm());
    EXPECT_EQ(LogCount(timeout), 2);
}

TEST_F(MainWindow, ClosingWithChangedDataAnsweredNoSavesNothingAndStoresPlacement) {
    Store(key::ComPort, 0); // no port: the only box of this test is the close question
    TForm1 &f = Start();
    f.show();
    Pump(20);
    // Left, top, width and height are four different numbers, so a mix-up between any of them
    // would show in the stored values.
    f.move(30, 40);
    f.resize(700, 500);
    Pump(20);
    f.Data->SetTextRC(2, 1, QStringLiteral("changed"));
    ASSERT_TRUE(f.Data->Modified());
    const QString target = DocumentsDir() + QStringLiteral("/start.xls");
    // A save target is set although nothing should be saved: if the answer No were ignored, the
    // file would appear there.
    f.SaveDataDlg->FileName = target;
    boxes->clear();
    // The answer has to be queued beforehand, since the question is asked and answered within
    // close().
    boxes->queueAnswer(vireth::IDNO);
    f.close();
    EXPECT_TRUE(f.Closed());
    ASSERT_EQ(boxes->shown().size(), 1) << boxes->texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(boxes->shown().first().text, QStringLiteral("Data changed. Save?"));
    EXPECT_EQ(boxes->shown().first().caption, QStringLiteral("Save Data?"));
    EXPECT_EQ(boxes->shown().first().flags, 36);
    EXPECT_FALSE(QFile::exists(target));
    // The pointer itself is cleared, so code that runs after the close must check it before using
    // the port.
    EXPECT_EQ(f.TimingPort, nullptr) << "the port component is released at close";
    EXPECT_EQ(Stored().value(key::WindowState), QStringLiteral("0"));
    form.reset(); // FormDestroy stores the bounds
    const QMap<QString, QString> stored = Stored();
    EXPECT_EQ(stored.value(key::WindowLeft), QStringLiteral("30"));
    EXPECT_EQ(stored.value(key::WindowTop), QStringLiteral("40"));
    EXPECT_EQ(stored.value(key::WindowWidth), QStringLiteral("700"));
    EXPECT_EQ(stored.value(key::WindowHeight), QStringLiteral("500"));
    EXPECT_TRUE(
        DocumentFile(vireth::ActivityLogFileName).contains("Program loaded: Torvalo Vireth V1.5.5.1\r\n"));
}

TEST_F(MainWindow, StoredPlacementIsAppliedAsStored) {
    Store(key::WindowLeft, 120);
    Store(key::WindowTop, 35);
    Store(key::WindowWidth, 900);
    Store(key::WindowHeight, 650);
    // The bounds are stored before the form is built and must come back without being centred or
    // limited.
    TForm1 &f = Start();
    f.show();
    Pump(20);
    EXPECT_EQ(f.pos(), QPoint(120, 35));
    EXPECT_EQ(f.size(), QSize(900, 650));
}

TEST_F(MainWindow, LogFilesAtCloseFollowTheDebugSetting) {
    for (const bool debug : {false, true}) {
        SCOPED_TRACE(debug);
        // The activity log of the previous pass is removed, so the checks below see the lines of
        // this pass alone.
        QFile::remove(DocumentsDir() + QLatin1Char('/') + vireth::ActivityLogFileName);
        {
            // Stands for a file left by an earlier run: with debugging off it must stay untouched,
            // with debugging on it is replaced.
            QFile earlier(DocumentsDir() + QLatin1Char('/') + vireth::ZivLogFileName);
            ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
            earlier.write("earlier run\r\n");
        }
        Store(key::DebugEnable, debug ? 1 : 0);
        TForm1 &f = Start();
        EXPECT_EQ(f.Timing.state().DebugEnabled, debug);
        EXPECT_EQ(f.ZIVMemo->isHidden(), !debug);
        f.ZIVReceived(nullptr, 'A', 7, ' ', 0, 0, "A   7  1  \xe9       2\r");
        f.close();
        const QByteArray activity = DocumentFile(vireth::ActivityLogFileName);
        // The added CR LF lets the search match a whole line, even if that line is the first in
        // the file.
        EXPECT_TRUE(("\r\n" + activity).contains("\r\nBaudrate set to: 2400\r\n"));
        EXPECT_FALSE(activity.contains("\n\n")) << "every line ends in CR LF, no bare LF";
        // Each CR LF contains one LF, so equal counts mean that no LF stands without its CR.
        EXPECT_EQ(activity.count("\r\n"), activity.count('\n'));
        // The byte 0xE9 must come through as one byte, and the line's own carriage return stays in
        // front of the line end, which gives CR CR LF.
        EXPECT_EQ(DocumentFile(vireth::ZivLogFileName),
                  debug ? QByteArray("A   7  1  \xe9       2\r\r\n") : QByteArray("earlier run\r\n"));
        form.reset();
    }
}

TEST_F(MainWindow, AFolderThatCannotBeWrittenDoesNotStopTheClose) {
    // The documents "folder" lies below a plain file, so nothing can be created there.
    QFile blocker(DocumentsDir() + QStringLiteral("/file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Replaces the folder chosen by the fixture and must come before Start, so that the form works
    // with the unusable path from the beginning.
    setenv("XDG_DOCUMENTS_DIR", qPrintable(blocker.fileName() + QStringLiteral("/below")), 1);
    PseudoTerminal pty;
    ASSERT_TRUE(pty.ok());
    ASSERT_TRUE(pty.MapAs(PortDir(), 3));
    // A port that is really open lets the test show that the close still releases it after the log
    // could not be written.
    Store(key::ComPort, 3);
    TForm1 &f = Start();
    ASSERT_TRUE(f.TimingPort->ok());
    f.close();
    EXPECT_TRUE(f.Closed());
    EXPECT_EQ(f.TimingPort, nullptr);
    // With no file to write to, the reason is left in the log memo, as its last line.
    EXPECT_TRUE(LogLines().last().startsWith(QStringLiteral("Log file not written: ")));
}

TEST_F(MainWindow, SoftRestartShowsTheVersionOnceAndLogsTheStartAgain) {
    PseudoTerminal pty;
    ASSERT_TRUE(pty.ok());
    ASSERT_TRUE(pty.MapAs(PortDir(), 4));
    Store(key::ComPort, 4);
    TForm1 &f = Start();
    // This counts as an unsaved change, so the restart asks whether to save; the No queued below
    // answers it.
    f.Data->SetTextRC(2, 1, QStringLiteral("kept"));
    f.Timing.state().DataLoaded = true;
    f.PageControl1->setCurrentWidget(f.SettingsSheet);
    // The position is noted before the restart, since a correction applied a second time would
    // move the control again.
    const int openFileY = f.OpenFile->y();
    boxes->queueAnswer(vireth::IDNO);
    f.SoftRestart(f.Language);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Torvalo Vireth V1.5.5.1"));
    EXPECT_EQ(LogCount(QStringLiteral("Program loaded: Torvalo Vireth V1.5.5.1")), 2);
    EXPECT_EQ(LogCount(QStringLiteral("Comport sucessfully opend")), 2);
    // Asserted before the port is used: the restart releases the port component and must have
    // created a new one by now.
    ASSERT_NE(f.TimingPort, nullptr);
    EXPECT_TRUE(f.TimingPort->ok()) << "the saved port is opened again";
    // The list stays loaded, and changes the operator chose not to save still count as changed.
    EXPECT_TRUE(f.Timing.state().DataLoaded);
    EXPECT_EQ(f.Data->TextRC(2, 1), QStringLiteral("kept"));
    EXPECT_TRUE(f.Data->Modified());
    EXPECT_EQ(f.PageControl1->currentWidget(), f.MainSheet);
    EXPECT_EQ(f.OpenFile->y(), openFileY) << "the layout correction runs only at the true start";
    // Both starts stand in one file, so a restart within the program neither begins a new log nor
    // moves the current one aside as a previous run.
    EXPECT_EQ(DocumentFile(vireth::ActivityLogFileName).count("Program loaded:"), 2)
        << "the log file follows the log line by line, across the restart";
}

} // namespace
