// The timing path through the main window, with the board on a real pseudo-terminal: lines handled once
// and in order while the operator's box stands open and every save fails; a finish while the operator
// types in a cell; every way of closing with a save that fails; a class after a language switch.

#include "app_shell/Unit1.h"
#include "app_shell/alert_strip.h"
#include "app_shell/finish_actions.h"
#include "app_shell/list_status.h"
#include "app_shell/log_files.h"
#include "app_shell/memo_feed.h"
#include "app_shell/results_window.h"
#include "app_shell/screen_hold.h"
#include "app_shell/sheet_grid.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "results_sheet/competitor_state.h"
#include "results_sheet/data_file.h"
#include "results_sheet/save_writer.h"
#include "shell_test_support.h"
#include "spreadsheet/f1_book.h"
#include "spreadsheet/view/f1_book_view.h"
#include "support_pty.h"

#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace key = vireth::settings;
using vireth::test::PumpFor;
using vireth::test::WaitFor;

namespace {

constexpr int kBibs = 12;
constexpr int kRider = 3, kPoints = 10, kTime = 11;

// Competitor k finishes in 55 s + k * 1.37 s (most of them over a minute) with (k % 3) * 4 points.
double TimeOf(int k) {
    return 55.0 + k * 1.37;
}
int PointsOf(int k) {
    return (k % 3) * 4;
}

// The board's clock text of a time in seconds: "00:01:05.230".
QByteArray Clock(double seconds) {
    const int hundredths = int(seconds * 100 + 0.5);
    const int s = hundredths / 100;
    return QStringLiteral("%1:%2:%3.%40")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'))
        .arg(hundredths % 100, 2, 10, QLatin1Char('0'))
        .toLatin1();
}
QByteArray StartLine(int bib, int place) {
    return "A" + QByteArray::number(bib).rightJustified(3, '0') + "     00:00:00.000" +
           QByteArray::number(place).rightJustified(2, ' ') + "\r";
}
QByteArray RunningLine(double seconds) {
    return "   .    " + Clock(seconds) + "  \r";
}
QByteArray FinishLine(double seconds, int points) {
    const QByteArray p = QByteArray::number(points).rightJustified(2, ' ');
    return " " + p + "C    " + Clock(seconds) + "00\r";
}
// One competitor's round as the board repeats it: named, running, ranked, the finish three times.
QList<QByteArray> Round(int bib) {
    QList<QByteArray> lines{StartLine(bib, 0)};
    for (int i = 0; i < 5; ++i)
        lines << RunningLine(10.0 * i);
    lines << StartLine(bib, 1);
    for (int i = 0; i < 3; ++i)
        lines << FinishLine(TimeOf(bib), PointsOf(bib));
    return lines;
}

// The automatic save's disk, held until the test lets it write; then it writes as the program does.
class HeldDisk {
public:
    vireth::SaveSink sink() {
        return [this](const QString &path, const QByteArray &file, QString *reason) {
            {
                std::unique_lock lock(m_mutex);
                ++m_entered;
                m_changed.notify_all();
                m_changed.wait(lock, [this] { return m_open; });
            }
            return vireth::ReplaceStartListFile(path, file, reason);
        };
    }
    bool waitEntered(int n) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(5), [&] { return m_entered >= n; });
    }
    void open() {
        const std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_entered = 0;
    bool m_open = false;
};

class TimingPath : public shell_test::Isolated {
protected:
    void SetUp() override {
        Isolated::SetUp();
        Store(key::LanguageFile, QString());
        Store(key::ComPort, 0);
        Store(key::SaveAutomatic, 1);
        Store(key::SortAutomatic, 1);
        Store(key::Presettings, 0);
        Store(key::DebugEnable, 1);
        boxes = std::make_unique<vireth::MessageBoxRecorder>();
        dialogs = std::make_unique<vireth::FileDialogRecorder>();
        listPath = DocumentsDir() + QStringLiteral("/class.xls");
        TF1Book book;
        const char *headings[] = {"Start No", "Horse", "Rider", "Nation", "Club", "Rank",
                                  "Born",     "ID",    "Lic",   "Points", "Time", "State"};
        for (int c = 0; c < 12; ++c)
            book.SetTextRC(1, c + 1, QString::fromLatin1(headings[c]));
        for (int k = 1; k <= kBibs; ++k) {
            book.SetNumberRC(k + 1, 1, k);
            book.SetTextRC(k + 1, 2, QStringLiteral("Horse %1").arg(k));
            book.SetTextRC(k + 1, kRider, QStringLiteral("Rider %1").arg(k));
        }
        ASSERT_TRUE(book.Write(listPath));
    }
    void TearDown() override {
        form.reset();
        dialogs.reset();
        boxes.reset();
        Isolated::TearDown();
    }

    // The window with the list open; with a board, COM7 is the pseudo-terminal.
    TForm1 &Start(bool withBoard) {
        if (withBoard) {
            pty = std::make_unique<vireth::test::PtyPair>();
            EXPECT_TRUE(pty->valid());
            EXPECT_TRUE(QFile::link(pty->slavePath(), PortDir() + QStringLiteral("/com7")));
            Store(key::ComPort, 7);
        }
        form = std::make_unique<TForm1>();
        EXPECT_TRUE(vireth::OpenStartListAtStart(*form, listPath));
        if (withBoard) {
            EXPECT_TRUE(form->TimingPort && form->TimingPort->ok());
        }
        return *form;
    }
    void SetListReadOnly(bool readOnly) {
        QFile::setPermissions(listPath, readOnly ? QFileDevice::ReadOwner | QFileDevice::ReadUser
                                                 : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                       QFileDevice::ReadUser | QFileDevice::WriteUser);
    }
    QStringList Log() const { return TForm1::MemoLines(form->LogMemo); }
    void HoldDisk(TForm1 &f, HeldDisk &disk) {
        f.Finish->ReplaceWriter(std::make_unique<vireth::SaveWriter>(
            [&f](const vireth::SaveOutcome &o) { f.Finish->SaveReported(o); }, disk.sink()));
    }
    std::string RiderOnDisk(int bib) const {
        TF1Book saved;
        return saved.ReadEx(listPath) == TF1Book::FileTypeFailure
                   ? "unreadable"
                   : saved.TextRC(Row(saved, bib), kRider).toStdString();
    }
    int Row(const TF1Book &book, int bib) const { return vireth::FindCompetitorRow(book, 1, bib); }
    // The board sends: bytes cut into pieces of 13, one piece every 20 ms.
    void Send(const QByteArray &bytes) {
        for (qsizetype at = 0; at < bytes.size(); at += 13) {
            ASSERT_TRUE(pty->write(bytes.mid(at, 13)));
            PumpFor(20);
        }
    }
    // Keys as the operator types them, to whatever has the focus.
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString &text = QString()) {
        QWidget *target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : target, &release);
    }
    void Type(const QString &text) {
        for (const QChar c : text)
            Key(c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - 'A') : Qt::Key_Space, Qt::NoModifier, c);
    }
    // A round of competitor bib through the window's display-board handler, as one chunk of a port.
    void ReceiveRound(TForm1 &f, int bib) {
        TKXComThread port(nullptr);
        port.OnZIVReceived = f.TimingPort->OnZIVReceived;
        QByteArray round;
        for (const QByteArray &l : Round(bib))
            round += l;
        port.ProcessChunk(&port, round);
    }
    void ShowOnTop(TForm1 &f) {
        f.show();
        QApplication::setActiveWindow(&f);
        PumpFor(30);
    }

    QString listPath;
    std::unique_ptr<vireth::MessageBoxRecorder> boxes;
    std::unique_ptr<vireth::FileDialogRecorder> dialogs;
    std::unique_ptr<vireth::test::PtyPair> pty;
    std::unique_ptr<TForm1> form;
};

TEST_F(TimingPath, LinesWhileABoxStandsAndEverySaveFailsEndInTheirOwnRows) {
    TForm1 &f = Start(true);
    f.Finish->SetRetryInterval(100);
    SetListReadOnly(true);
    QList<QByteArray> lines;
    for (int k = 1; k <= kBibs; ++k)
        lines << Round(k);
    const qsizetype half = lines.size() / 2;
    const QByteArray firstHalf = lines.mid(0, half).join();
    const QByteArray secondHalf = lines.mid(half).join();

    // The operator presses Save File; its failure box stays open while the board goes on sending.
    bool held = false;
    boxes->setWhileShown([&](const vireth::ShownMessage &m) {
        if (m.text == QStringLiteral("Could not save data file!") && !held) {
            held = true;
            Send(firstHalf);
        }
    });
    f.Data->SetTextRC(kBibs + 1, 4, QStringLiteral("changed by hand"));
    f.SaveFile->click();
    ASSERT_TRUE(held);
    boxes->setWhileShown(nullptr);
    Send(secondHalf);
    ASSERT_TRUE(WaitFor([&] { return TForm1::MemoLines(f.ZIVMemo).size() >= lines.size(); }));
    PumpFor(50);
    f.Finish->WaitForSaves();

    // Every line handled once, in order, and nothing else.
    QStringList expected;
    for (const QByteArray &l : lines)
        expected << QString::fromLatin1(l).replace(QLatin1Char('\r'), QChar(vireth::ShownCarriageReturn));
    EXPECT_EQ(TForm1::MemoLines(f.ZIVMemo), expected);
    // Every finish in its own competitor's row, in seconds; no start number invented.
    for (int k = 1; k <= kBibs; ++k) {
        const int row = Row(*f.Data, k);
        ASSERT_GT(row, 0) << k;
        EXPECT_NEAR(f.Data->NumberRC(row, kTime), std::round(TimeOf(k) * 100) / 100, 1e-9) << k;
        EXPECT_EQ(f.Data->NumberRC(row, kPoints), PointsOf(k)) << k;
    }
    EXPECT_EQ(Log().count(QStringLiteral("Start number changed")), kBibs) << Log().join('\n').toStdString();
    EXPECT_EQ(Log().filter(QStringLiteral("Time added:")).size(), kBibs);
    EXPECT_TRUE(Log().contains(QStringLiteral("Time added: 000107.33 @Start number:9")))
        << "the log keeps the board's form";
    // The only box is the operator's; the failing automatic saves are on the main page.
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("Could not save data file!")});
    EXPECT_FALSE(f.Alerts->isHidden());
    EXPECT_TRUE(f.Alerts->AlertText(vireth::FinishActions::AlertKey).contains(QStringLiteral("class.xls")));
    EXPECT_TRUE(f.Data->Modified());

    // The copy beside the logs holds every finish.
    TF1Book copy;
    ASSERT_NE(copy.ReadEx(f.Finish->CopyPath()), TF1Book::FileTypeFailure)
        << f.Finish->CopyPath().toStdString();
    EXPECT_TRUE(f.Finish->CopyPath().endsWith(QStringLiteral("/class-unsaved.xls")));
    for (int k = 1; k <= kBibs; ++k)
        EXPECT_NEAR(copy.NumberRC(Row(copy, k), kTime), std::round(TimeOf(k) * 100) / 100, 1e-9) << k;

    // Once the file can be written again, the retry saves it and the alert goes.
    SetListReadOnly(false);
    ASSERT_TRUE(WaitFor([&] { return f.Alerts->isHidden(); }, 5000));
    EXPECT_FALSE(f.Data->Modified());
    TF1Book saved;
    ASSERT_NE(saved.ReadEx(listPath), TF1Book::FileTypeFailure);
    for (int k = 1; k <= kBibs; ++k)
        EXPECT_NEAR(saved.NumberRC(Row(saved, k), kTime), std::round(TimeOf(k) * 100) / 100, 1e-9) << k;
    EXPECT_EQ(boxes->shown().size(), 1);
}

TEST_F(TimingPath, AFinishWhileTheOperatorTypesWaitsWithSortAndSave) {
    TForm1 &f = Start(true);
    ShowOnTop(f);
    const int typedRow = Row(*f.Data, 5);
    f.Data->SetSelection(typedRow, kRider, typedRow, kRider);
    static_cast<TF1BookView *>(f.DataView)->grid()->setFocus();
    PumpFor(20);
    Type(QStringLiteral("Half"));
    ASSERT_TRUE(vireth::SheetGridIsEditing(f.DataView));

    // 9 finishes with a rank: the sort would put 9 on top of the list.
    QByteArray round;
    for (const QByteArray &l : Round(9))
        round += l;
    Send(round);
    ASSERT_TRUE(WaitFor([&] { return f.Data->NumberRC(Row(*f.Data, 9), kTime) != 0.0; }));
    PumpFor(300);
    EXPECT_EQ(Row(*f.Data, 9), 10) << "no row moves under the editor";
    EXPECT_EQ(Row(*f.Data, 5), typedRow);
    EXPECT_FALSE(Log().contains(QStringLiteral("Sort1 Started")));
    EXPECT_FALSE(Log().contains(QStringLiteral("File saved: ") + listPath));

    Type(QStringLiteral(" Name"));
    Key(Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&] { return Log().contains(QStringLiteral("File saved: ") + listPath); }, 3000));
    EXPECT_EQ(Row(*f.Data, 9), 2);
    EXPECT_EQ(f.Data->TextRC(Row(*f.Data, 5), kRider), QStringLiteral("Half Name"));
    EXPECT_EQ(f.Data->TextRC(1, 1), QStringLiteral("Start No"));
    EXPECT_EQ(f.Data->TextRC(1, kRider), QStringLiteral("Rider"));
    // Enter moved to the next competitor; the selection stayed on that competitor through the sort.
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    f.Data->Selection(r1, c1, r2, c2);
    EXPECT_EQ(f.Data->NumberRC(r1, 1), 6);
    EXPECT_TRUE(boxes->shown().isEmpty()) << boxes->texts().join(QStringLiteral(" | ")).toStdString();
}

TEST_F(TimingPath, ClipboardKeysActOnTheTextBeingTyped) {
    TForm1 &f = Start(false);
    ShowOnTop(f);
    const int row = Row(*f.Data, 3);
    f.Data->SetSelection(row, kRider, row, kRider);
    static_cast<TF1BookView *>(f.DataView)->grid()->setFocus();
    PumpFor(20);
    QGuiApplication::clipboard()->setText(QStringLiteral("Pasted"));
    Type(QStringLiteral("A"));
    ASSERT_TRUE(vireth::SheetGridIsEditing(f.DataView));
    Key(Qt::Key_Control, Qt::ControlModifier);
    Key(Qt::Key_V, Qt::ControlModifier);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("APasted"));
    EXPECT_EQ(f.Data->TextRC(row, kRider), QStringLiteral("Rider 3")) << "nothing pasted into the cells";
    Key(Qt::Key_Escape);

    // In the edit bar, Ctrl+X cuts the bar's text, not the selected cells.
    auto *bar = static_cast<TF1BookView *>(f.DataView)->editBar();
    bar->setFocus();
    PumpFor(20);
    bar->selectAll();
    Key(Qt::Key_Control, Qt::ControlModifier);
    Key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Rider 3"));
    EXPECT_TRUE(bar->text().isEmpty());
    EXPECT_EQ(f.Data->TextRC(row, kRider), QStringLiteral("Rider 3"));
}

// Every close with changes whose save fails keeps them: on screen, in the list, or beside the logs.
TEST_F(TimingPath, ClosingByTheOperatorWithAFailedSaveKeepsTheWindow) {
    TForm1 &f = Start(false);
    f.Data->SetTextRC(2, 4, QStringLiteral("change"));
    SetListReadOnly(true);
    boxes->queueAnswer(vireth::IDYES);
    EXPECT_FALSE(f.close());
    EXPECT_FALSE(f.Closed());
    EXPECT_EQ(boxes->texts(), (QStringList{QStringLiteral("Data changed. Save?"),
                                           QStringLiteral("Could not save data file!")}));
    EXPECT_EQ(Log().last(), QStringLiteral("Not closed: the changed data is not saved"));
    EXPECT_TRUE(f.Data->Modified());

    // No file named and the save dialog cancelled: the same.
    f.SaveDataDlg->FileName.clear();
    boxes->queueAnswer(vireth::IDYES);
    dialogs->queueAnswer(std::nullopt);
    EXPECT_FALSE(f.close());
    EXPECT_FALSE(f.Closed());

    // Answered No, the operator chose to drop the changes.
    boxes->queueAnswer(vireth::IDNO);
    EXPECT_TRUE(f.close());
    EXPECT_TRUE(f.Closed());
}

TEST_F(TimingPath, UnattendedCloseWithAFailedSaveWritesTheCopy) {
    TForm1 &f = Start(false);
    f.Data->SetNumberRC(Row(*f.Data, 4), kTime, 61.5);
    SetListReadOnly(true);
    f.CloseNow(QStringLiteral("Program ended by SIGTERM"));
    EXPECT_TRUE(f.Closed());
    EXPECT_FALSE(f.UnsavedAtEnd());
    const QString copyPath = DocumentsDir() + QStringLiteral("/class-unsaved.xls");
    EXPECT_TRUE(Log().contains(QStringLiteral("Results copied to: ") + QDir::toNativeSeparators(copyPath)));
    TF1Book copy;
    ASSERT_NE(copy.ReadEx(copyPath), TF1Book::FileTypeFailure);
    EXPECT_EQ(copy.NumberRC(Row(copy, 4), kTime), 61.5);
    EXPECT_TRUE(boxes->shown().isEmpty());
}

TEST_F(TimingPath, ASignalWhileTheQuestionStandsSavesInsteadOfAnsweringNo) {
    TForm1 &f = Start(false);
    f.Data->SetNumberRC(Row(*f.Data, 4), kTime, 61.5);
    boxes->setWhileShown([&](const vireth::ShownMessage &m) {
        if (m.text == QStringLiteral("Data changed. Save?"))
            f.CloseWithoutQuestion(QStringLiteral("Program ended by SIGTERM"));
    });
    boxes->queueAnswer(vireth::IDNO); // what a box closed by the signal reports
    f.close();
    ASSERT_TRUE(WaitFor([&] { return f.Closed(); }, 3000));
    TF1Book saved;
    ASSERT_NE(saved.ReadEx(listPath), TF1Book::FileTypeFailure);
    EXPECT_EQ(saved.NumberRC(Row(saved, 4), kTime), 61.5);
    EXPECT_FALSE(f.UnsavedAtEnd());
}

TEST_F(TimingPath, AfterALanguageSwitchWhoseSaveFailedTheListStaysLoadedAndChanged) {
    TForm1 &f = Start(false);
    f.Data->SetTextRC(2, 4, QStringLiteral("change"));
    SetListReadOnly(true);
    boxes->queueAnswer(vireth::IDYES);
    f.SoftRestart(f.Language);
    EXPECT_TRUE(f.Data->Modified()) << "the changes are still not on disk";
    EXPECT_TRUE(f.Timing.state().DataLoaded);
    EXPECT_TRUE(
        Log().contains(QStringLiteral("Start list still loaded: ") + QDir::toNativeSeparators(listPath)));

    // The class goes on: a finish after the switch is written.
    f.Timing.state().DebugEnabled = false;
    ReceiveRound(f, 7);
    EXPECT_NEAR(f.Data->NumberRC(Row(*f.Data, 7), kTime), std::round(TimeOf(7) * 100) / 100, 1e-9);
    EXPECT_EQ(f.CompetitorL->text(), QStringLiteral("Rider 7"));
}

TEST_F(TimingPath, TheAutomaticSaveReportsOnceOnDiskAndKeepsTheMarkForWhatCameAfterItsBytes) {
    TForm1 &f = Start(false);
    HeldDisk disk;
    HoldDisk(f, disk);
    f.Data->SetTextRC(Row(*f.Data, 3), kRider, QStringLiteral("In the save"));
    f.Finish->SaveAfterFinish();
    ASSERT_TRUE(disk.waitEntered(1)) << "the save returned before its file was written";
    PumpFor(20);
    EXPECT_FALSE(Log().contains(QStringLiteral("File saved: ") + listPath));
    EXPECT_TRUE(f.Data->Modified());
    EXPECT_EQ(RiderOnDisk(3), "Rider 3");

    // Typed while the file is on its way: not in it, so the sheet stays changed.
    f.Data->SetTextRC(Row(*f.Data, 4), kRider, QStringLiteral("After the save"));
    disk.open();
    ASSERT_TRUE(WaitFor([&] { return Log().contains(QStringLiteral("File saved: ") + listPath); }, 5000));
    EXPECT_EQ(RiderOnDisk(3), "In the save");
    EXPECT_EQ(RiderOnDisk(4), "Rider 4");
    EXPECT_TRUE(f.Data->Modified());
    EXPECT_TRUE(f.ListStatusL->LastSaved().isValid());

    f.Finish->SaveAfterFinish();
    f.Finish->WaitForSaves();
    EXPECT_FALSE(f.Data->Modified());
    EXPECT_EQ(RiderOnDisk(4), "After the save");
    EXPECT_EQ(Log().filter(QStringLiteral("File saved: ")).size(), 2);
}

// Another program wrote into the list after it was opened: each way the list is saved keeps that version
// beside it first, and the log and the main page say where; the list then holds the program's results.
TEST_F(TimingPath, ASaveKeepsTheVersionAnotherProgramWroteAndSaysWhere) {
    struct Case {
        const char *name;
        std::function<void(TForm1 &)> save;
    };
    const Case cases[] = {
        {"after a finish",
         [](TForm1 &f) {
             f.Finish->SaveAfterFinish();
             f.Finish->WaitForSaves();
         }},
        {"Save File", [](TForm1 &f) { f.SaveFile->click(); }},
        {"unattended close", [](TForm1 &f) { EXPECT_TRUE(f.Finish->SaveUnattended()); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TForm1 &f = Start(false);
        {
            TF1Book elsewhere;
            ASSERT_EQ(elsewhere.ReadEx(listPath), TF1Book::FileTypeExcel97);
            elsewhere.SetTextRC(Row(elsewhere, 5), kRider, QStringLiteral("Typed elsewhere"));
            QByteArray bytes;
            ASSERT_TRUE(elsewhere.Serialize(listPath, TF1Book::FileTypeExcel97, &bytes));
            QFile file(listPath);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(file.write(bytes), bytes.size());
        }
        f.Data->SetNumberRC(Row(*f.Data, 4), kTime, 61.5);

        c.save(f);

        const QStringList copies = QDir(DocumentsDir()).entryList({QStringLiteral("class-changed-*.xls")});
        ASSERT_EQ(copies.size(), 1);
        const QString copyPath = DocumentsDir() + QLatin1Char('/') + copies[0];
        TF1Book kept;
        ASSERT_EQ(kept.ReadEx(copyPath), TF1Book::FileTypeExcel97);
        EXPECT_EQ(kept.TextRC(Row(kept, 5), kRider), QStringLiteral("Typed elsewhere"));
        EXPECT_EQ(RiderOnDisk(5), "Rider 5");
        TF1Book list;
        ASSERT_EQ(list.ReadEx(listPath), TF1Book::FileTypeExcel97);
        EXPECT_EQ(list.NumberRC(Row(list, 4), kTime), 61.5);

        const QString line = QStringLiteral("File changed by another program: %1; that version kept as %2")
                                 .arg(QDir::toNativeSeparators(listPath), QDir::toNativeSeparators(copyPath));
        const QStringList log = Log();
        const qsizetype at = log.indexOf(line);
        ASSERT_GE(at, 0) << log.join('\n').toStdString();
        EXPECT_EQ(log.value(at + 1), QStringLiteral("File saved: ") + listPath);
        EXPECT_EQ(f.Alerts->AlertText(vireth::FinishActions::ChangedElsewhereKey), line);
        EXPECT_TRUE(boxes->shown().isEmpty()) << boxes->texts().join('|').toStdString();

        // Opening a list again is the start of another story.
        ASSERT_TRUE(vireth::OpenStartListAtStart(f, listPath));
        EXPECT_FALSE(f.Alerts->HasAlert(vireth::FinishActions::ChangedElsewhereKey));
        form.reset();
        QFile::remove(copyPath);
    }
}

TEST_F(TimingPath, TheOperatorsSaveAndTheCloseWaitForTheSaveOnItsWay) {
    struct Case {
        const char *name;
        bool close;
    };
    for (const Case c : {Case{"Save File", false}, Case{"close", true}}) {
        SCOPED_TRACE(c.name);
        TForm1 &f = Start(false);
        HeldDisk disk;
        HoldDisk(f, disk);
        f.Data->SetTextRC(Row(*f.Data, 3), kRider, QStringLiteral("Automatic"));
        f.Finish->SaveAfterFinish();
        ASSERT_TRUE(disk.waitEntered(1));
        if (!c.close)
            f.Data->SetTextRC(Row(*f.Data, 3), kRider, QStringLiteral("By the operator"));
        // No event loop turns from here on: whatever reports the save must wait for it.
        std::thread writes([&] { disk.open(); });
        if (c.close)
            EXPECT_TRUE(f.close());
        else
            f.SaveFile->click();
        writes.join();

        // The older automatic save landed first and the question at close had nothing to ask.
        EXPECT_EQ(RiderOnDisk(3), c.close ? "Automatic" : "By the operator");
        EXPECT_TRUE(boxes->shown().isEmpty()) << boxes->texts().join('|').toStdString();
        EXPECT_FALSE(f.Data->Modified());
        EXPECT_EQ(Log().filter(QStringLiteral("File saved: ")).size(), c.close ? 1 : 2);
        form.reset();
    }
}

// While the save after a finish is on its way to the disk the grid and the log memo do not repaint, so the
// writer has the processor; they repaint when it is on disk, and a disk that hangs does not freeze them.
TEST_F(TimingPath, TheGridAndTheLogRepaintOnceTheSaveIsOnDiskOrAfterAGlance) {
    TForm1 &f = Start(false);
    f.Data->SetTextRC(Row(*f.Data, 3), kRider, QStringLiteral("Saved"));
    f.Finish->SaveAfterFinish();
    EXPECT_FALSE(f.DataView->updatesEnabled());
    EXPECT_FALSE(f.LogMemo->updatesEnabled());
    f.Finish->WaitForSaves();
    EXPECT_TRUE(f.DataView->updatesEnabled()) << "the file is on disk: the screen follows at once";
    EXPECT_TRUE(f.LogMemo->updatesEnabled());

    HeldDisk disk;
    HoldDisk(f, disk);
    f.Data->SetTextRC(Row(*f.Data, 4), kRider, QStringLiteral("Held"));
    f.Finish->SaveAfterFinish();
    ASSERT_TRUE(disk.waitEntered(1));
    EXPECT_FALSE(f.DataView->updatesEnabled());
    EXPECT_TRUE(WaitFor([&] { return f.DataView->updatesEnabled() && f.LogMemo->updatesEnabled(); }, 5000))
        << "a disk that does not answer keeps the screen held";
    EXPECT_FALSE(Log().contains(QStringLiteral("File saved: ") + listPath + QStringLiteral(" ")));
    disk.open();
    f.Finish->WaitForSaves();
    EXPECT_EQ(RiderOnDisk(4), "Held");
}

// What a finish's sort marks for repainting waits too: the grid is held from before the sort, since Qt
// paints what was marked before its repainting was stopped. (The cell the finish wrote may be painted
// at once; the rows the sort moved are not.)
TEST_F(TimingPath, AFinishRepaintsTheSortedGridOnlyOnceItsSaveIsOnDisk) {
    TForm1 &f = Start(false);
    ShowOnTop(f);
    HeldDisk disk;
    HoldDisk(f, disk);
    QTableView *grid = static_cast<TF1BookView *>(f.DataView)->grid();
    // The most rows one paint of the cells covered.
    int rowsPainted = 0;
    class PaintWatch : public QObject {
    public:
        PaintWatch(QTableView *grid, int &rows) : m_grid(grid), m_rows(rows) {}
        bool eventFilter(QObject *, QEvent *e) override {
            if (e->type() == QEvent::Paint) {
                const QRect r = static_cast<QPaintEvent *>(e)->rect();
                m_rows = std::max(m_rows, m_grid->rowAt(r.bottom()) - m_grid->rowAt(r.top()) + 1);
            }
            return false;
        }

    private:
        QTableView *m_grid;
        int &m_rows;
    } watch(grid, rowsPainted);
    grid->viewport()->installEventFilter(&watch);

    ReceiveRound(f, 9);
    ASSERT_TRUE(disk.waitEntered(1));
    ASSERT_EQ(Row(*f.Data, 9), 2) << "sorted before the save";
    QCoreApplication::processEvents();
    EXPECT_LE(rowsPainted, 1) << "the sorted rows were painted while their save was on the way";
    disk.open();
    f.Finish->WaitForSaves();
    EXPECT_TRUE(WaitFor([&] { return rowsPainted > 1; }));
    grid->viewport()->removeEventFilter(&watch);
}

TEST_F(TimingPath, HeldMemoLinesWaitAndAWidgetStoppedByOthersStaysTheirs) {
    QPlainTextEdit memo;
    QWidget stoppedElsewhere;
    stoppedElsewhere.setUpdatesEnabled(false);
    vireth::ScreenHold hold(60000);
    hold.Hold({&memo, &stoppedElsewhere});
    vireth::AppendToMemo(&memo, QStringList{QStringLiteral("Adding Ranks:"), QStringLiteral("1")});
    PumpFor(20);
    EXPECT_TRUE(memo.document()->toPlainText().isEmpty()) << "laid out while the save needs the processor";
    hold.Release();
    EXPECT_TRUE(
        WaitFor([&] { return memo.document()->toPlainText() == QStringLiteral("Adding Ranks:\n1"); }));
    EXPECT_FALSE(stoppedElsewhere.updatesEnabled());
    EXPECT_FALSE(hold.Holding());
}

// A timing line's log lines wait while it is handled and then go out together, in their order, to the
// memo and to the log file.
TEST_F(TimingPath, HeldLogLinesGoOutTogetherInTheirOrderWhenTheLastHoldEnds) {
    TForm1 &f = Start(false);
    QFile file(vireth::LogFilePath(DocumentsDir(), vireth::ActivityLogFileName));
    const auto fileText = [&] {
        file.open(QIODevice::ReadOnly);
        const QByteArray text = file.readAll();
        file.close();
        return text;
    };
    PumpFor(20);
    const QByteArray fileBefore = fileText();
    const qsizetype shownBefore = Log().size();
    {
        const TForm1::LogLinesHeld outer(f);
        f.AddLogLine(QStringLiteral("one"));
        {
            const TForm1::LogLinesHeld inner(f);
            f.AddLogLines({QStringLiteral("two"), QStringLiteral("three")});
        }
        PumpFor(20);
        EXPECT_EQ(fileText(), fileBefore);
        EXPECT_EQ(Log().size(), shownBefore);
    }
    EXPECT_EQ(fileText(), fileBefore + "one\r\ntwo\r\nthree\r\n");
    EXPECT_TRUE(WaitFor([&] {
        const QStringList shown = Log();
        return shown.size() == shownBefore + 3 && shown.last() == QStringLiteral("three") &&
               shown.at(shown.size() - 3) == QStringLiteral("one");
    }));
}

} // namespace
