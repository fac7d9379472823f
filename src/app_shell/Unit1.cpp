#include "app_shell/Unit1.h"

#include "app_shell/Kxtools.h"
#include "app_shell/alert_strip.h"
#include "app_shell/ansi_codepage.h"
#include "app_shell/competitor_panel.h"
#include "app_shell/control_fit.h"
#include "app_shell/exception_box.h"
#include "app_shell/finish_actions.h"
#include "app_shell/font_when_shown.h"
#include "app_shell/image_readers_warmup.h"
#include "app_shell/language_file.h"
#include "app_shell/list_status.h"
#include "app_shell/log_files.h"
#include "app_shell/memo_feed.h"
#include "app_shell/panel_layout.h"
#include "app_shell/port_list.h"
#include "app_shell/port_recovery.h"
#include "app_shell/qt_translation.h"
#include "app_shell/results_publishing.h"
#include "app_shell/results_window.h"
#include "app_shell/settings_store.h"
#include "app_shell/sheet_grid.h"
#include "app_shell/shortcut_keys.h"
#include "app_shell/timer_network_fields.h"
#include "app_shell/timing_event_window.h"
#include "app_shell/window_placement.h"
#include "platform/memory_hints.h"
#include "platform/message_box.h"
#include "publishing/result_list_pdf_worker.h"
#include "publishing/result_list_print.h"
#include "publishing/results_feed.h"
#include "timing_link/timing_journal.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTextBlock>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <system_error>
#include <utility>

namespace key = vireth::settings;
using vireth::IDYES;
using vireth::MB_OK;
using vireth::ShowMessage;
using vireth::ShowMessageBox;

namespace {
constexpr int QuestionFlags = vireth::MB_YESNO | vireth::MB_ICONQUESTION; // 36
const int BaudRates[] = {2400, 4800, 9600, 19200};

QString ProgramDir() {
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
}
} // namespace

TForm1::TForm1(QWidget *parent) : QWidget(parent) {
    // Building and first showing the window fills some megabytes of new memory (the controls, the grid's
    // 65,536 row sections, the window's backing store). Where each new 4 KiB page costs a fault of its
    // own, that is a large part of the start; large pages take them 2 MiB at a time.
    vireth::UseLargePagesForHeap(std::size_t(8) << 20);
    // Listing the serial ports reads the system's device tree (some 15 ms): it runs beside the building
    // of the controls, and the start waits for it only where the port list is filled. (Without a thread
    // to spare, the start lists them itself.)
    try {
        FPortNamesAtStart = std::async(std::launch::async, [] {
            QStringList names;
            vireth::EnumComDevices(names);
            return names;
        });
    } catch (const std::system_error &) {
    }
    FImageReadersWarm = vireth::WarmImageReadersInBackground();
    FPlacement = new vireth::WindowPlacement(this);
    CreateControls();
    Finish = new vireth::FinishActions(*this);
    Publishing = new vireth::ResultsPublishing(*this);
    Results = &Publishing->Feed();
    PdfWriter = new vireth::publishing::ResultListPdfWorker(this);
    FPortRecovery = new vireth::PortRecovery([this](const QString &line) { AddLogLine(line); },
                                             [this](const QString &text) { SetPortAlert(text); }, this);
    FNetworkFields = new vireth::TimerNetworkFields(SettingsSheet);
    ConnectHandlers();
    // The watchdog runs from the moment the window exists: with no line at all it fires after 500 ms.
    DataTimeout->start();
    RunFormCreate(this);
}

TForm1::~TForm1() {
    if (qApp)
        qApp->removeEventFilter(this);
    vireth::UninstallPanelLayout(*this);
    FormDestroy(this);
    if (TimingPort && TimingPort->ok()) {
        try {
            TimingPort->ClosePort();
        } catch (...) {
        }
    }
}

void TForm1::ConnectHandlers() {
    connect(DataTimeout, &QTimer::timeout, this, [this] { DataTimeoutTimer(DataTimeout); });
    connect(Alerts, &vireth::AlertStrip::alertsChanged, this, [this] { FormResize(Alerts); });
    connect(ZIVCB, &QComboBox::activated, this, [this] { ZIVCBChange(ZIVCB); });
    // Adapters plugged in after the start are offered the next time the list drops down.
    if (auto *ports = dynamic_cast<vireth::TPortComboBox *>(ZIVCB)) {
        ports->OnDropDown = [this] {
            QStringList present;
            vireth::EnumComDevices(present);
            vireth::RefreshPortList(*ZIVCB, MessageTexts[msg::None], present, vireth::NetworkEntry);
        };
    }
    FNetworkFields->OnChanged = [this] {
        if (TimerNetworkChosen())
            ZIVCBChange(FNetworkFields);
    };
    connect(ZIVBD, &QComboBox::activated, this, [this] { ZIVBDChange(ZIVBD); });
    connect(SaveAutomatic, &QCheckBox::clicked, this, [this] { SaveAutomaticClick(SaveAutomatic); });
    connect(AutoSortCB, &QCheckBox::clicked, this, [this] { AutoSortCBClick(AutoSortCB); });
    connect(PrintResults, &QPushButton::clicked, this, [this] { PrintResultsClick(PrintResults); });
    connect(SavePdf, &QPushButton::clicked, this, [this] { SavePdfClick(SavePdf); });
    connect(PdfAutomatic, &QCheckBox::clicked, this, [this] { PdfAutomaticClick(PdfAutomatic); });
    connect(ArenaScreenB, &QPushButton::clicked, this, [this] { ArenaScreenBClick(ArenaScreenB); });
    connect(PdfWriter, &vireth::publishing::ResultListPdfWorker::Written, this, &TForm1::PdfWritten);
    connect(OpenFile, &QPushButton::clicked, this, [this] { OpenFileClick(OpenFile); });
    connect(SaveFile, &QPushButton::clicked, this, [this] { SaveFileClick(SaveFile); });
    connect(SortDataB, &QPushButton::clicked, this, [this] { SortDataBClick(SortDataB); });
    connect(ApplyState, &QPushButton::clicked, this, [this] { ApplyStateClick(ApplyState); });
    connect(Language, &QPushButton::clicked, this, [this] { LanguageClick(Language); });
    connect(PreSettings, &QComboBox::activated, this, [this] { PreSettingsChange(PreSettings); });
    connect(TwoPhaseCB, &QCheckBox::clicked, this, [this] { TwoPhaseCBClick(TwoPhaseCB); });
    connect(ClassTitleE, &QLineEdit::textEdited, this, [this] { ClassTitleEChange(ClassTitleE); });
    connect(WebServerCB, &QCheckBox::clicked, this, [this] { LiveResultsChange(WebServerCB); });
    connect(WebLocalOnlyCB, &QCheckBox::clicked, this, [this] { LiveResultsChange(WebLocalOnlyCB); });
    connect(WebPortE, &QLineEdit::editingFinished, this, [this] { LiveResultsChange(WebPortE); });
    connect(PublishFolderE, &QLineEdit::editingFinished, this, [this] { LiveResultsChange(PublishFolderE); });
    connect(StartNumberColE, &QLineEdit::textChanged, this,
            [this] { StartNumberColEChange(StartNumberColE); });
    connect(HorseColE, &QLineEdit::textChanged, this, [this] { HorseColEChange(HorseColE); });
    connect(RiderColE, &QLineEdit::textChanged, this, [this] { RiderColEChange(RiderColE); });
    connect(TimeColE, &QLineEdit::textChanged, this, [this] { TimeColEChange(TimeColE); });
    connect(PointsColE, &QLineEdit::textChanged, this, [this] { PointsColEChange(PointsColE); });
    connect(StateColE, &QLineEdit::textChanged, this, [this] { StateColEChange(StateColE); });
    // The first-phase edits share the handlers of the main time and points columns.
    connect(TimeColP1E, &QLineEdit::textChanged, this, [this] { TimeColEChange(TimeColP1E); });
    connect(PointsColP1E, &QLineEdit::textChanged, this, [this] { PointsColEChange(PointsColP1E); });
    // The sheet is laid out against its page, whose size can change while the other page is shown.
    MainSheet->installEventFilter(this);
    // Keys are offered to the window before the focused control sees them.
    qApp->installEventFilter(this);
}

void TForm1::RunFormCreate(QObject *Sender) {
    FClosed = false;
    // The start reads some thirty settings and stores several of them again: one read of the store,
    // and one write at the end if anything changed.
    const vireth::settings::Batch settingsBatch;
    try {
        FormCreate(Sender);
    } catch (...) {
        vireth::ShowCurrentException(std::current_exception());
    }
}

// ---------------------------------------------------------------------------------------------------------
// Logs

void TForm1::AddLogLine(const QString &line) {
    AddLogLines(QStringList{line});
}

TForm1::LogLinesHeld::LogLinesHeld(TForm1 &form) : m_form(form) {
    ++form.FLogHolds;
}

TForm1::LogLinesHeld::~LogLinesHeld() {
    if (--m_form.FLogHolds == 0 && !m_form.FHeldLogLines.isEmpty())
        m_form.AddLogLines(std::exchange(m_form.FHeldLogLines, {}));
}

void TForm1::AddLogLines(const QStringList &lines) {
    if (lines.isEmpty())
        return;
    if (FLogHolds > 0) {
        FHeldLogLines += lines;
        return;
    }
    QStringList shown = lines;
    for (QString &line : shown)
        line.replace(QLatin1Char('\r'), QChar(vireth::ShownCarriageReturn));
    vireth::AppendToMemo(LogMemo, shown);
    if (!FActivityLog)
        FActivityLog = std::make_unique<vireth::LiveLogFile>(
            vireth::LogFilePath(GetUserDocumentsDir(), vireth::ActivityLogFileName));
    if (!FActivityLog->Append(lines))
        ShowLogFileFailure(*FActivityLog, QStringLiteral("Activity log"));
}

void TForm1::ShowLogFileFailure(const vireth::LiveLogFile &log, const QString &name) {
    // A failed log file stays failed for this run; its lines are on screen and written from there at the
    // close. Said once, where the operator looks.
    const QString key = QStringLiteral("log ") + name;
    if (Alerts && !Alerts->HasAlert(key))
        Alerts->SetAlert(key, QStringLiteral("%1 not written: %2 (%3)")
                                  .arg(name, QDir::toNativeSeparators(log.Path()), log.ErrorText()));
}

void TForm1::AddZivLogLine(const QString &line) {
    QString shown = line;
    shown.replace(QLatin1Char('\r'), QChar(vireth::ShownCarriageReturn));
    vireth::AppendToMemo(ZIVMemo, shown);
    if (!FZivLog)
        FZivLog = std::make_unique<vireth::LiveLogFile>(
            vireth::LogFilePath(GetUserDocumentsDir(), vireth::ZivLogFileName));
    if (!FZivLog->Append(line))
        ShowLogFileFailure(*FZivLog, QStringLiteral("Display-board log"));
}

QStringList TForm1::MemoLines(const QPlainTextEdit *memo) {
    QStringList lines;
    vireth::FlushMemo(memo);
    const QTextDocument *doc = memo->document();
    if (doc->isEmpty())
        return lines;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        lines << b.text();
    return lines;
}

void TForm1::WriteLogFiles() {
    // The lines are on disk already, each as it was logged. What is left: the display-board log of a run
    // with debugging on but no line yet, and a file that could not be written live, for which the memo's
    // tail is the best that is left.
    const QString docs = GetUserDocumentsDir();
    struct LogFile {
        const QPlainTextEdit *memo;
        std::unique_ptr<vireth::LiveLogFile> &live;
        QString name;
        bool write;
    };
    LogFile files[] = {{LogMemo, FActivityLog, vireth::ActivityLogFileName, true},
                       {ZIVMemo, FZivLog, vireth::ZivLogFileName, Timing.state().DebugEnabled}};
    for (LogFile &f : files) {
        if (!f.write)
            continue;
        const QString path = vireth::LogFilePath(docs, f.name);
        if (!f.live)
            f.live = std::make_unique<vireth::LiveLogFile>(path);
        if (f.live->Open() && !f.live->Failed())
            continue;
        QString error;
        if (!vireth::WriteLogFile(path, MemoLines(f.memo), &error)) {
            // The close goes on; the line stays in the memo.
            const QString line =
                QStringLiteral("Log file not written: %1 (%2)").arg(QDir::toNativeSeparators(path), error);
            qWarning("%s", qPrintable(line));
            vireth::AppendToMemo(LogMemo, line);
        }
    }
}

void TForm1::OpenJournal() {
    if (Journal)
        return;
    Journal = std::make_unique<vireth::TimingJournal>(GetUserDocumentsDir());
    connect(Journal.get(), &vireth::TimingJournal::writeFailed, this, [this](const QString &reason) {
        ReportJournalFailure(QStringLiteral("Journal not written: %1 (%2)")
                                 .arg(QDir::toNativeSeparators(Journal->FilePath()), reason));
    });
    connect(Journal.get(), &vireth::TimingJournal::writeResumed, this,
            [this] { Alerts->ClearAlert(QStringLiteral("journal")); });
    connect(Journal.get(), &vireth::TimingJournal::reopened, this,
            [this](const QString &text) { AddLogLine(text); });
    Journal->Open();
    Journal->AppendNote(QStringLiteral("Torvalo Vireth started"));
}

void TForm1::ReportUncleanEnd(const QString &text) {
    AddLogLine(text);
    // Stays on the main page for this run: the results it names are not in the list until rebuilt.
    if (Alerts)
        Alerts->SetAlert(QStringLiteral("unclean-end"), text);
}

void TForm1::LogJournal() {
    const QString path = QDir::toNativeSeparators(Journal->FilePath());
    if (Journal->IsOpen())
        AddLogLine(QStringLiteral("Journal: ") + path);
    else
        ReportJournalFailure(QStringLiteral("Journal not written: %1 (%2)").arg(path, Journal->ErrorText()));
}

void TForm1::ReportJournalFailure(const QString &text) {
    AddLogLine(text);
    // Until a write succeeds again: what the board sends meanwhile is in no journal.
    Alerts->SetAlert(QStringLiteral("journal"), text);
}

// ---------------------------------------------------------------------------------------------------------
// Start-up

void TForm1::FormCreate(QObject *Sender) {
    // 1. Layout correction, only at the true start.
    if (Sender == this) {
        vireth::AdjustFormLayout(*this, vireth::FormScaling{false, font().pointSize()}, [this] {
            // A window the platform has not framed yet reports no frame; it counts as framed as designed.
            const int frame = frameGeometry().height() - geometry().height();
            return frame > 0 ? frame : vireth::DesignFrameHeight;
        });
    }

    // 2. The list of port names.
    QStringList portNames;

    // 3. Message texts from their defaults.
    MessageTexts.SetDefaults();

    // 4. Language file.
    const QString languageFile = ReadRegistryString(
        key::Key, key::LanguageFile,
        QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + QStringLiteral("/english.lng")));
    // Qt's own buttons and dialogs speak the language of the file in force.
    const QString languageInForce = QFileInfo::exists(languageFile) ? languageFile : QString();
    vireth::UseQtTranslationFor(languageInForce);
    TranslatePublishingControls();
    ListStatusL->SetLanguage(vireth::LanguageOfFile(languageInForce));
    // A box about the language file waits until the start is over: the port and the journal must not
    // wait for someone to press OK.
    const auto showWhenStarted = [this](const QString &text, const QString &caption = QString()) {
        QTimer::singleShot(0, this, [text, caption] {
            if (caption.isNull())
                ShowMessage(text);
            else
                ShowMessageBox(text, caption, MB_OK);
        });
    };
    if (!languageFile.isEmpty()) {
        if (!QFileInfo::exists(languageFile)) {
            showWhenStarted(MessageTexts[msg::CouldNotLoadLanguage], MessageTexts[msg::ErrorLoadingLanguage]);
        } else {
            try {
                if (vireth::LoadLanguageFile(*this, languageFile) < 0) {
                    showWhenStarted(MessageTexts[msg::WrongLanguageFile]);
                    AddLogLine(MessageTexts[msg::WrongLanguageFile] + QLatin1Char(' ') + languageFile);
                } else {
                    AddLogLine(MessageTexts[msg::LanguageLoaded] + QLatin1Char(' ') + languageFile);
                    vireth::RememberBlankPanel(*this);
                }
                OpenLanguageDlg->FileName = languageFile;
            } catch (const std::exception &) {
                showWhenStarted(MessageTexts[msg::ErrorLoadingLanguage]);
            }
        }
    }

    // 5. Number formats of the sort.
    TimeNumberFormat = QStringLiteral("0.00");
    PointsNumberFormat = QStringLiteral("0.00");

    // 6. Fonts of the competitor panel.
    SetPanelFonts(ReadRegistryInteger(key::Key, key::FontSizeOfHeader, 16));

    // 7. Caption with the version.
    ApplyCaption();

    // 8. The serial timing port and the ports present.
    TimingPort = std::make_unique<TKXComThread>(nullptr);
    TimingPort->SetPacketSize(1);
    OpenJournal();
    TimingPort->SetJournal(Journal.get());
    if (FPortNamesAtStart.valid())
        portNames = FPortNamesAtStart.get();
    else
        vireth::EnumComDevices(portNames);
    // Sorted as text, as the operator reads them: COM10 before COM2.
    portNames = vireth::SortedPortNames(portNames);

    // 9. "None" first, then the ports.
    ZIVCB->clear();
    ZIVCB->addItem(MessageTexts[msg::None]);
    ZIVCB->addItems(portNames);
    ZIVCB->addItem(vireth::NetworkEntry);

    // 10. The stored port, or the network link.
    const int32_t comPort = ReadRegistryInteger(key::Key, key::ComPort, 1);
    if (SelectStoredTimerNetwork()) {
        // The converter's address is in its fields on the settings page; it is connected in step 15.
    } else if (comPort <= 0) {
        ZIVCB->setCurrentIndex(0);
    } else {
        const int found = ZIVCB->findText(QStringLiteral("COM") + QString::number(comPort), Qt::MatchExactly);
        if (found > 0) {
            ZIVCB->setCurrentIndex(found);
        } else {
            const QString port = QStringLiteral("COM") + QString::number(comPort);
            const QString reason = QStringLiteral("the port is not present");
            AddLogLine(OpenFailureLine(port, reason));
            ShowMessageBox(OpenFailureText(port, reason), MessageTexts[msg::PortOpenError], MB_OK);
            ZIVCB->setCurrentIndex(-1);
        }
    }

    // 11. The stored baud rate.
    const int32_t baud = ReadRegistryInteger(key::Key, key::Baud, 0);
    ZIVBD->setCurrentIndex(baud >= 0 && baud < ZIVBD->count() ? baud : -1);
    ZIVBDChange(Sender);

    // 12. 8 data bits, no parity.
    TimingPort->SetDataBits(TKXComThread::IntToDataBits(8));
    TimingPort->SetParity(vireth::paNone);

    // 13. (The port list goes with this scope.)

    // 14. Display-board lines to ZIVReceived; no other event is assigned.
    TimingPort->OnZIVReceived = [this](QObject *sender, char address, int32_t startNumber, char mode,
                                       int32_t time, int32_t place, const char *zivString) {
        ZIVReceived(sender, address, startNumber, mode, time, place, zivString);
    };
    // Lines that arrive while a line's handling waits (a save, a dialog) follow it in order; said once.
    TimingPort->OnReentered = [this](QObject *) {
        AddLogLine(QStringLiteral("Lines received while a line was being handled; they follow in order"));
    };
    // A device that vanishes is opened again by itself (not one of the display-board events).
    TimingPort->OnPortLost = [this](QObject *, const QString &reason) {
        if (TimingPort)
            FPortRecovery->PortLost(*TimingPort, reason);
    };
    TimingPort->OnLinkOpened = [this](QObject *) { TimerLinkOpened(); };

    // 15. Open the selected port.
    ZIVCBChange(Sender);

    // 16. The main page.
    PageControl1->setCurrentWidget(MainSheet);

    // 17. Nothing loaded, nobody on course (the debug switch is read with them).
    Timing.state().windowCreated(ReadRegistryInteger(key::Key, key::DebugEnable, 0) != 0);

    // 18, 19. Automatic save and sort.
    SaveAutomatic->setChecked(ReadRegistryInteger(key::Key, key::SaveAutomatic, 1) != 0);
    AutoSortCB->setChecked(ReadRegistryInteger(key::Key, key::SortAutomatic, 0) != 0);
    // The result list's PDF after every save.
    PdfAutomatic->setChecked(ReadRegistryInteger(key::Key, key::PdfAutomatic, 0) != 0);

    // 20. Presetting.
    const int32_t presetting = ReadRegistryInteger(key::Key, key::Presettings, 0);
    PreSettings->setCurrentIndex(presetting >= 0 && presetting < PreSettings->count() ? presetting : -1);
    PreSettingsChange(Sender);

    // 21. Two-phase jumping.
    TwoPhaseCB->setChecked(ReadRegistryInteger(key::Key, key::TwoPhases, 0) != 0);
    TwoPhaseCBClick(Sender);

    // 22. The empty sheet's default cell font is the page's; nothing changed yet. A soft restart leaves
    // the loaded workbook alone: its fonts are the operator's, and changes not yet on disk stay marked.
    if (Sender == this) {
        const QFont pageFont = MainSheet->font();
        Data->SetDefaultFontName(pageFont.family());
        Data->SetDefaultFontSize(pageFont.pointSize());
        Data->SetDefaultFontCharSet(0);
        Data->SetModified(false);
    }

    // 23. State "OK".
    State->setCurrentIndex(State->count() > 0 ? 0 : -1);

    // The results for everyone else: the class title, the live results server and the publish folder.
    vireth::SetPublishingCaptions(*this);
    {
        const vireth::settings::Batch settingsBatch;
        ClassTitleE->setText(ReadRegistryString(key::Key, key::ClassTitle, QString()));
        WebServerCB->setChecked(ReadRegistryInteger(key::Key, key::WebServer, 0) != 0);
        WebPortE->setText(QString::number(ReadRegistryInteger(key::Key, key::WebPort, 8080)));
        WebLocalOnlyCB->setChecked(ReadRegistryInteger(key::Key, key::WebLocalOnly, 1) != 0);
        PublishFolderE->setText(ReadRegistryString(key::Key, key::PublishFolder, QString()));
    }
    Publishing->ApplySettings();
    Publishing->ListChanged();

    // 24. Start-up facts.
    const int outerHeight = frameGeometry().height();
    AddLogLine(MessageTexts[msg::ProgramLoaded] + QLatin1Char(' ') + windowTitle());
    AddLogLine(QStringLiteral("Program started in: ") + ProgramDir());
    AddLogLine(QStringLiteral("User Dir: ") + GetUserDocumentsDir());
    AddLogLine(QStringLiteral("PixelsPerInch ") + QString::number(logicalDpiY()));
    AddLogLine(QStringLiteral("Font->Size ") + QString::number(font().pointSize()));
    AddLogLine(QStringLiteral("Font->Name ") + font().family());
    AddLogLine(QStringLiteral("Height ") + QString::number(outerHeight));
    AddLogLine(QStringLiteral("ClientHeight ") + QString::number(height()));
    AddLogLine(QStringLiteral("Diff ") + QString::number(outerHeight - height()));

    // 25. The column settings.
    LogSettings();
    LogJournal();

    // 26 - 28 (RepeatCount and DebugEnabled with step 17).
    if (!Timing.state().DebugEnabled)
        ZIVMemo->hide();
    LastKeyCode = 0;

    // Captions as wide as the texts now in force, then the panel for the header size.
    vireth::FitControlTexts(*this);
    FormResize(this);
}

void TForm1::SetPanelFonts(int headerSize) {
    const auto set = [](QLabel *label, int points, const QString &family = QString()) {
        QFont f = label->font();
        if (!family.isEmpty()) {
            f.setFamily(family);
            f.setStyleHint(QFont::Monospace);
        }
        f.setPointSize(std::max(1, points));
        // Exactly bold: no italics, underline or strike-out left over.
        f.setBold(true);
        f.setItalic(false);
        f.setUnderline(false);
        f.setStrikeOut(false);
        label->setFont(f);
    };
    const QString courier = QStringLiteral("Courier New");
    const vireth::PanelLayoutBatch oneLayout(*this);
    set(StNrL, 12);
    set(StartNumberL, headerSize, courier);
    const int valueSize = StartNumberL->font().pointSize();
    set(SnL, 12);
    set(TimeL, valueSize, courier);
    set(RgL, 12);
    set(RankL, valueSize, courier);
    set(PtL, 12);
    set(PointsL, valueSize, courier);
    set(CompL, 12);
    set(CompetitorL, valueSize, courier);
    set(HL, 12);
    set(HorseL, valueSize, courier);
    QFont memoFont = vireth::FontWhenShown(ZIVMemo);
    memoFont.setFamily(courier);
    memoFont.setStyleHint(QFont::Monospace);
    vireth::SetFontWhenShown(ZIVMemo, memoFont);
}

void TForm1::ApplyCaption() {
    // A caption set since the last start (a language file) is the new base; otherwise the base stays,
    // so the version is appended once.
    if (windowTitle() != FShownCaption)
        DesignCaption = windowTitle();
    FShownCaption = vireth::AppendVersion(DesignCaption);
    setWindowTitle(FShownCaption);
}

// ---------------------------------------------------------------------------------------------------------
// Port and baud rate

void TForm1::ZIVCBChange(QObject *Sender) {
    Q_UNUSED(Sender);
    if (!TimingPort)
        return;
    // The operator's choice replaces any port the program was waiting for (a connection being made too).
    FPortRecovery->Stop();
    TimingPort->ClosePort();
    const int index = ZIVCB->currentIndex();
    const bool network = TimerNetworkChosen();
    FNetworkFields->SetShown(network);
    if (index >= 0)
        WriteRegistryInteger(key::Key, key::TimerNetwork, network ? 1 : 0);
    if (index <= 0)
        return;
    if (network) {
        OpenTimerNetwork();
        return;
    }
    TimingPort->UseSerialPort();
    bool isNumber = false;
    const int port = ZIVCB->itemText(index).mid(3).toInt(&isNumber);
    TimingPort->SetPort(isNumber ? port : 0);
    try {
        TimingPort->OpenPort();
    } catch (const std::exception &) {
        const QString port = QStringLiteral("COM") + QString::number(TimingPort->Port());
        AddLogLine(OpenFailureLine(port, TimingPort->LastErrorText()));
        ShowMessageBox(OpenFailureText(port, TimingPort->LastErrorText()), MessageTexts[msg::PortOpenError],
                       MB_OK);
    }
    if (TimingPort->ok()) {
        WriteRegistryInteger(key::Key, key::ComPort, TimingPort->Port());
        AddLogLine(MessageTexts[msg::ComportOpened]);
        Journal->AppendNote(
            QStringLiteral("COM%1 opened at %2 baud").arg(TimingPort->Port()).arg(TimingPort->Baud()));
    } else {
        AddLogLine(MessageTexts[msg::PortOpenError]);
    }
}

QString TForm1::OpenFailureText(const QString &port, const QString &reason) const {
    return MessageTexts[msg::CouldNotOpenSerialPort] + QStringLiteral("\n\n") + port + QStringLiteral(": ") +
           reason;
}

QString TForm1::OpenFailureLine(const QString &port, const QString &reason) const {
    return MessageTexts[msg::CouldNotOpenSerialPort] + QLatin1Char(' ') + port + QStringLiteral(": ") +
           reason;
}

void TForm1::SetPortAlert(const QString &text) {
    // On the main page's alert strip with the other faults, until the port is back.
    static const QString key = QStringLiteral("port");
    if (text.isEmpty())
        Alerts->ClearAlert(key);
    else
        Alerts->SetAlert(key, text);
}

void TForm1::ZIVBDChange(QObject *Sender) {
    Q_UNUSED(Sender);
    if (!TimingPort)
        return;
    const int index = ZIVBD->currentIndex();
    if (index >= 0 && index < 4)
        TimingPort->SetBaud(BaudRates[index]);
    WriteRegistryInteger(key::Key, key::Baud, index >= 0 ? index : -1);
    AddLogLine(MessageTexts[msg::BaudrateSetTo] + QString::number(TimingPort->Baud()));
}

void TForm1::SaveAutomaticClick(QObject *Sender) {
    Q_UNUSED(Sender);
    WriteRegistryInteger(key::Key, key::SaveAutomatic, SaveAutomatic->isChecked() ? 1 : 0);
}

void TForm1::AutoSortCBClick(QObject *Sender) {
    Q_UNUSED(Sender);
    WriteRegistryInteger(key::Key, key::SortAutomatic, AutoSortCB->isChecked() ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------------------
// Placement, panel layout, keys, watchdog

int TForm1::StoredWindowState() const {
    if (windowState() & Qt::WindowMinimized)
        return 1;
    if (windowState() & Qt::WindowMaximized)
        return 2;
    return 0;
}

void TForm1::FormShow(QObject *Sender) {
    Q_UNUSED(Sender);
    const vireth::settings::Batch settingsBatch;
    const int top = ReadRegistryInteger(key::Key, key::WindowTop, 0);
    const int left = ReadRegistryInteger(key::Key, key::WindowLeft, 0);
    const int width = ReadRegistryInteger(key::Key, key::WindowWidth, this->width());
    const int height = ReadRegistryInteger(key::Key, key::WindowHeight, this->height());
    // As stored, unless that would put the window off the screens or make it larger than they are.
    FPlacement->Restore(QPoint(left, top), QSize(width, height));
    switch (ReadRegistryInteger(key::Key, key::WindowState, StoredWindowState())) {
    case 1:
        setWindowState(Qt::WindowMinimized);
        break;
    case 2:
        setWindowState(Qt::WindowMaximized);
        break;
    default:
        // 0, and values no version of the program writes: the normal window.
        setWindowState(Qt::WindowNoState);
        break;
    }
}

void TForm1::FormResize(QObject *Sender) {
    Q_UNUSED(Sender);
    vireth::LayOutCompetitorPanel(*this);

    const vireth::SheetPlacement sheet =
        vireth::ComputeSheetPlacement(CompInfoGB->y(), CompInfoGB->height(), MainSheet->height());
    // A standing alert takes the top of the sheet's room, where the operator looks anyway.
    int alertHeight = 0;
    if (Alerts && !Alerts->Alerts().isEmpty()) {
        // At most half the sheet's room: the sheet stays usable, and the buttons below it stay put.
        alertHeight = Alerts->PlaceIn(
            QRect(DataView->x(), sheet.top, MainSheet->width(), std::max(0, sheet.height / 2)));
        Alerts->raise();
    }
    DataView->setGeometry(DataView->x(), sheet.top + alertHeight, MainSheet->width(),
                          sheet.height - alertHeight);
}

void TForm1::FormShortCut(uint16_t keyCode, bool &Handled) {
    const vireth::ClipboardAction action = vireth::ClipboardShortcut(LastKeyCode, keyCode);
    if (action != vireth::ClipboardAction::None) {
        // While the operator types in a cell or the edit bar, the keys belong to that text.
        if (PageControl1->currentWidget() == MainSheet && vireth::SheetGridHasFocus(DataView) &&
            !vireth::SheetGridEditor(DataView)) {
            switch (action) {
            case vireth::ClipboardAction::Copy:
                Data->ClearClipboard();
                Data->EditCopy();
                break;
            case vireth::ClipboardAction::Paste:
                Data->EditPaste();
                break;
            case vireth::ClipboardAction::Cut:
                Data->EditCut();
                break;
            case vireth::ClipboardAction::None:
                break;
            }
            Handled = true;
        } else {
            Handled = false;
        }
    }
    if (!Handled)
        LastKeyCode = keyCode;
}

void TForm1::DataTimeoutTimer(QObject *Sender) {
    Q_UNUSED(Sender);
    vireth::TimingEventWindow host(*this);
    Timing.dataTimeout(host, vireth::TimingTextsOf(*this));
}

void TForm1::SetPanelAlarm(bool alarm) {
    FPanelAlarm = alarm;
    QPalette p = palette();
    if (alarm)
        p.setColor(QPalette::Window, Qt::red);
    CompInfoGB->setPalette(p);
}

// ---------------------------------------------------------------------------------------------------------
// Display-board lines

void TForm1::ZIVReceived(QObject *Sender, char Address, int32_t StartNumber, char Mode, int32_t Time,
                         int32_t Place, const char *ZIVString) {
    Q_UNUSED(Sender);
    Q_UNUSED(Time); // the time is read from the line's text, as the board shows it
    vireth::ZivEvent event;
    event.address = Address;
    event.startNumber = StartNumber;
    event.mode = Mode;
    event.place = Place;
    event.text = ZIVString ? QByteArray(ZIVString) : QByteArray();
    vireth::HandleZivLine(*this, event);
}

// ---------------------------------------------------------------------------------------------------------
// Closing

void TForm1::FormCloseQuery(QObject *Sender, bool &CanClose) {
    Q_UNUSED(Sender);
    CanClose = true;
    // A save on its way decides whether anything is left to save.
    Finish->WaitForSaves();
    if (Data->Modified()) {
        const auto unattendedSave = [this] {
            // Nobody can answer: keep the changes in the start list's own file, or beside the logs.
            if (!Finish->SaveUnattended())
                FUnsavedAtEnd = true;
        };
        if (FClosingWithoutQuestion) {
            unattendedSave();
        } else {
            const int answer = ShowMessageBox(MessageTexts[msg::DataChangedSave], MessageTexts[msg::SaveData],
                                              QuestionFlags);
            if (FQuitRequested) {
                // The program is being ended while the question stood: the box closed without an answer.
                unattendedSave();
            } else if (answer == IDYES && !SaveByOperator()) {
                // A close must not lose what the save could not keep: the window stays.
                CanClose = false;
            }
        }
    }
    if (!CanClose)
        return;
    const int state = StoredWindowState();
    FNormalBounds = FPlacement->NormalBounds();
    WriteRegistryInteger(key::Key, key::WindowState, state);
    setWindowState(Qt::WindowNoState);
}

void TForm1::FormClose(QObject *Sender, TCloseAction &Action) {
    Q_UNUSED(Sender);
    Q_UNUSED(Action);
    if (TimingPort && TimingPort->ok()) {
        try {
            TimingPort->ClosePort();
        } catch (const std::exception &) {
            // The port is released by the component's destruction below in any case.
        }
    }
    FPortRecovery->Stop();
    WriteLogFiles();
    TimingPort.reset();
    FClosed = true;
}

void TForm1::FormDestroy(QObject *Sender) {
    Q_UNUSED(Sender);
    const QRect bounds = FNormalBounds.isValid() ? FNormalBounds : QRect(pos(), size());
    FNormalBounds = QRect();
    const vireth::settings::Batch settingsBatch;
    WriteRegistryInteger(key::Key, key::WindowTop, bounds.y());
    WriteRegistryInteger(key::Key, key::WindowLeft, bounds.x());
    WriteRegistryInteger(key::Key, key::WindowWidth, bounds.width());
    WriteRegistryInteger(key::Key, key::WindowHeight, bounds.height());
}

void TForm1::SoftRestart(QObject *Sender) {
    // The start list stays in the sheet across the restart and goes on receiving finishes; a save that
    // failed in the close query leaves it marked as changed.
    const bool listLoaded = Timing.state().DataLoaded;
    bool canClose = true;
    FormCloseQuery(this, canClose);
    TCloseAction action = caFree;
    FormClose(this, action);
    FormDestroy(this);
    RunFormCreate(Sender);
    if (listLoaded) {
        Timing.state().startListOpened();
        AddLogLine(QStringLiteral("Start list still loaded: ") +
                   QDir::toNativeSeparators(SaveDataDlg->FileName));
    }
}

void TForm1::CloseWithoutQuestion(const QString &reason) {
    if (FQuitRequested)
        return;
    FQuitRequested = true;
    AddLogLine(reason);
    BecomeUnattended();
    vireth::CloseOpenMessageBoxes();
    QTimer::singleShot(0, this, [this] { FinishCloseWithoutQuestion(0); });
}

void TForm1::CloseNow(const QString &reason) {
    if (FClosed)
        return;
    if (!FQuitRequested)
        AddLogLine(reason);
    FQuitRequested = true;
    FClosingWithoutQuestion = true;
    BecomeUnattended();
    bool canClose = true;
    FormCloseQuery(this, canClose);
    TCloseAction action = caFree;
    FormClose(this, action);
}

void TForm1::BecomeUnattended() {
    if (FUnattended)
        return;
    FUnattended = std::make_unique<vireth::MessageBoxRecorder>();
    FUnattended->setWhileShown([this](const vireth::ShownMessage &m) {
        AddLogLine(QStringLiteral("Message while closing: ") + m.caption + QStringLiteral(": ") + m.text);
    });
}

void TForm1::FinishCloseWithoutQuestion(int attempts) {
    // A modal box or dialog has its own event loop; the handler that opened it must return before the
    // window goes, so close it and come back once the loop has ended.
    if (QThread::currentThread()->loopLevel() > 1 && attempts < 100) {
        vireth::CloseOpenMessageBoxes();
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->reject();
        QTimer::singleShot(20, this, [this, attempts] { FinishCloseWithoutQuestion(attempts + 1); });
        return;
    }
    FClosingWithoutQuestion = true;
    if (!FClosed)
        close();
    // Not shown, or the platform did not deliver the close: run the sequence directly.
    if (!FClosed)
        CloseNow(QString());
    QCoreApplication::quit();
}

bool TForm1::HandlerAwaitsAnswer() const {
    // A box of ShowMessageBox (also one of the start-up, before the program's own loop runs), or the
    // loop of a dialog or menu inside the program's loop.
    return vireth::MessageBoxAwaited() || QThread::currentThread()->loopLevel() > 1;
}

void TForm1::CloseOnceHandlersReturned() {
    if (FCloseDeferred)
        return;
    FCloseDeferred = true;
    QTimer::singleShot(20, this, [this] {
        FCloseDeferred = false;
        if (FClosed)
            return;
        if (HandlerAwaitsAnswer())
            CloseOnceHandlersReturned();
        else
            close();
    });
}

void TForm1::setVisible(bool visible) {
    // Showing creates the native window first, then polishes and lays out every control before the
    // first show event places the window: the window manager is asked for the frame that placement
    // needs as soon as the native window exists, and answers meanwhile.
    if (visible && !FShownOnce && isWindow() && !testAttribute(Qt::WA_WState_Created)) {
        create();
        FPlacement->AskForFrame();
    }
    QWidget::setVisible(visible);
}

void TForm1::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (!event->spontaneous() && !FShownOnce) {
        FShownOnce = true;
        try {
            FormShow(this);
        } catch (...) {
            vireth::ShowCurrentException(std::current_exception());
        }
    }
}

void TForm1::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    FormResize(this);
}

void TForm1::closeEvent(QCloseEvent *event) {
    if (FClosed) {
        event->accept();
        return;
    }
    if (!FClosingWithoutQuestion && HandlerAwaitsAnswer()) {
        // Windows closes a task by a close to each of its windows at once, the box or dialog a handler
        // waits for among them: that handler goes on once its loop returns and must find the window, its
        // port included, as it left it. The close follows then.
        event->ignore();
        CloseOnceHandlersReturned();
        return;
    }
    bool canClose = true;
    FormCloseQuery(this, canClose);
    if (!canClose) {
        AddLogLine(QStringLiteral("Not closed: the changed data is not saved"));
        event->ignore();
        return;
    }
    TCloseAction action = caFree;
    FormClose(this, action);
    event->accept();
}

bool TForm1::eventFilter(QObject *watched, QEvent *event) {
    if (watched == MainSheet && event->type() == QEvent::Resize) {
        FormResize(MainSheet);
        return false;
    }
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto *target = static_cast<QWidget *>(watched);
        QWidget *focus = QApplication::focusWidget();
        // Each key once, at its first receiver: the focused control of this window.
        if (target->window() != this || target != (focus ? focus : this))
            return false;
        auto *keyEvent = static_cast<QKeyEvent *>(event);
        bool handled = false;
        FormShortCut(vireth::VirtualKeyFromQtKey(keyEvent->key()), handled);
        return handled;
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------------------
// Handlers whose behaviour belongs to the results sheet and the language files

void TForm1::OpenFileClick(QObject *Sender) {
    Q_UNUSED(Sender);
    // The list's last save lands under its own name before another list takes its place.
    Finish->WaitForSaves();
    const auto log = [this](const QString &line) { AddLogLine(line); };
    const vireth::OpenOutcome outcome =
        vireth::OpenDataFile(*Data, *OpenDataDlg, *SaveDataDlg, GetUserDocumentsDir(),
                             vireth::DataFileTextsOf(MessageTexts), log, [this] { SaveFileClick(this); });
    if (outcome == vireth::OpenOutcome::Opened)
        vireth::MarkStartListLoaded(*this);
}

void TForm1::SaveFileClick(QObject *Sender) {
    Q_UNUSED(Sender);
    SaveByOperator();
}

bool TForm1::SaveByOperator() {
    // An automatic save still on its way must not land after this one.
    Finish->WaitForSaves();
    const auto log = [this](const QString &line) { AddLogLine(line); };
    QString kept;
    const bool saved = vireth::SaveDataFile(*Data, *SaveDataDlg, GetUserDocumentsDir(),
                                            vireth::DataFileTextsOf(MessageTexts), log, &kept);
    if (!kept.isEmpty())
        Finish->AlertChangedElsewhere(SaveDataDlg->FileName, kept);
    if (saved) {
        Finish->SaveSucceeded();
        ListSaved(SaveDataDlg->FileName, QDateTime::currentDateTime());
    }
    return saved;
}

void TForm1::ClassTitleEChange(QObject *Sender) {
    Q_UNUSED(Sender);
    WriteRegistryString(key::Key, key::ClassTitle, ClassTitleE->text());
    Publishing->LineHandled();
}

void TForm1::LiveResultsChange(QObject *Sender) {
    Q_UNUSED(Sender);
    const vireth::settings::Batch settingsBatch;
    WriteRegistryInteger(key::Key, key::WebServer, WebServerCB->isChecked() ? 1 : 0);
    const int port = WebPortE->text().trimmed().toInt();
    if (port >= 1 && port <= 65535)
        WriteRegistryInteger(key::Key, key::WebPort, port);
    WriteRegistryInteger(key::Key, key::WebLocalOnly, WebLocalOnlyCB->isChecked() ? 1 : 0);
    WriteRegistryString(key::Key, key::PublishFolder, PublishFolderE->text().trimmed());
    Publishing->ApplySettings();
}

void TForm1::ListSaved(const QString &path, const QDateTime &onDisk) {
    ListStatusL->ListSaved(path, onDisk);
    // The PDF follows the list on disk, written on a thread of its own: the save returns at once.
    if (PdfAutomatic->isChecked())
        PdfWriter->Request(Results->Latest(), vireth::publishing::ResultListPdfPath(path),
                           vireth::publishing::PdfRequestedBy::Automatic);
}

void TForm1::ApplyStateClick(QObject *Sender) {
    const vireth::WaitCursor wait;
    const vireth::ColumnLayout layout = vireth::ReadColumnLayout(*this);
    vireth::StateRequest request;
    request.startNumberCaption = StartNumberL->text();
    request.state = State->currentText();
    request.startNumberColumn = layout.startNumber;
    request.stateColumn = layout.state;
    request.dataLoaded = Timing.state().DataLoaded;
    request.saveAutomatic = SaveAutomatic->isChecked();
    // The display-board handler applies the state as the timing port and saves after its sort itself.
    request.byOperator = Sender == nullptr || Sender != TimingPort.get();
    const bool applied = vireth::ApplyCompetitorState(
        *Data, request, vireth::StateTextsOf(MessageTexts), [this] { SaveFileClick(this); },
        [this](const QString &line) { AddLogLine(line); });
    // The board's lines cannot tell a state set by hand (nor one other than "OK" at a finish): the
    // journal keeps it, so that a rebuild applies it again at its place.
    if (applied && Journal && (request.byOperator || request.state != QLatin1String("OK")))
        Journal->AppendStateApplied(
            {vireth::StartNumberFromCaption(request.startNumberCaption), request.state});
    State->setCurrentIndex(State->count() > 0 ? 0 : -1);
}

void TForm1::SortDataBClick(QObject *Sender) {
    Q_UNUSED(Sender);
    vireth::SortFormats formats;
    formats.time = TimeNumberFormat;
    formats.points = PointsNumberFormat;
    const vireth::ColumnLayout layout = vireth::ReadColumnLayout(*this);
    // The operator's selection stays on the competitor it was on, wherever the sort moves the row.
    const vireth::SelectedCompetitor selected = vireth::SelectedCompetitorOf(*Data, layout.startNumber);
    // A sort logs a line per ranked competitor; they go to the log together when it ends (or fails), in one
    // write instead of a thousand on the way of every finish to the disk.
    QStringList lines;
    const auto logLines = qScopeGuard([&] { AddLogLines(lines); });
    // The grid rereads the sheet once, after the ranks and the reselection.
    const TF1Book::ChangeBatch batch(*Data);
    vireth::SortAndRank(*Data, layout, formats, [&lines](const QString &line) { lines << line; });
    vireth::Reselect(*Data, layout.startNumber, selected);
    // Rows the sort left out (logged by it) and doubled start numbers stay on the alert strip while the
    // list has them.
    if (Timing.state().DataLoaded)
        vireth::ShowStartListCheck(*this, vireth::CheckStartList(*Data, layout.startNumber));
}

void TForm1::PreSettingsChange(QObject *Sender) {
    const int presetting = PreSettings->currentIndex();
    const vireth::MainColumns columns = vireth::LoadPresetting(vireth::PresettingSettings(), presetting);
    // Each up-down that moves rewrites its edit, whose change handling stores and logs that column.
    for (vireth::MainColumn column : vireth::kMainColumnLoadOrder)
        vireth::MainColumnUpDown(*this, column)->SetPosition(columns[column]);
    WriteRegistryInteger(key::Key, key::Presettings, presetting);
    if (Sender != this)
        LogSettings();
}

void TForm1::TwoPhaseCBClick(QObject *Sender) {
    Q_UNUSED(Sender);
    const bool twoPhases = TwoPhaseCB->isChecked();
    if (twoPhases) {
        // Two-phase classes are jumped over the first jump-off's columns.
        PreSettings->setCurrentIndex(vireth::kFirstJumpOffPresetting);
        PreSettingsChange(this);
        PreSettings->setEnabled(false);
    } else {
        PreSettings->setEnabled(true);
    }
    vireth::SetPhaseOneControlsEnabled(*this, twoPhases);
    WriteRegistryInteger(key::Key, key::TwoPhases, twoPhases ? 1 : 0);
    LogSettings();
}

void TForm1::StartNumberColEChange(QObject *Sender) {
    Q_UNUSED(Sender);
    vireth::ColumnEdited(*this, StartNumberColE, StartNumberColUD, vireth::MainColumn::StartNumber);
}

void TForm1::HorseColEChange(QObject *Sender) {
    Q_UNUSED(Sender);
    vireth::ColumnEdited(*this, HorseColE, HorseColUD, vireth::MainColumn::Horse);
}

void TForm1::RiderColEChange(QObject *Sender) {
    Q_UNUSED(Sender);
    vireth::ColumnEdited(*this, RiderColE, RiderColUD, vireth::MainColumn::Rider);
}

void TForm1::TimeColEChange(QObject *Sender) {
    // Also the first-phase time edit's handler: it stores the main time column and logs the new number.
    if (Sender == TimeColP1E)
        vireth::ColumnEdited(*this, TimeColP1E, TimeColP1UD, vireth::MainColumn::Time);
    else
        vireth::ColumnEdited(*this, TimeColE, TimeColUD, vireth::MainColumn::Time);
}

void TForm1::PointsColEChange(QObject *Sender) {
    // Also the first-phase points edit's handler.
    if (Sender == PointsColP1E)
        vireth::ColumnEdited(*this, PointsColP1E, PointsColP1UD, vireth::MainColumn::Points);
    else
        vireth::ColumnEdited(*this, PointsColE, PointsColUD, vireth::MainColumn::Points);
}

void TForm1::StateColEChange(QObject *Sender) {
    Q_UNUSED(Sender);
    vireth::ColumnEdited(*this, StateColE, StateColUD, vireth::MainColumn::State);
}

void TForm1::LogSettings() {
    AddLogLine(vireth::SettingsLine(MessageTexts[msg::Settings], PreSettings->currentIndex(),
                                    vireth::ReadColumnLayout(*this)));
}

void TForm1::LanguageClick(QObject *Sender) {
    Q_UNUSED(Sender);
    // Choose a language file, store it and run the soft restart (SoftRestart(Language)).
    vireth::ChooseLanguage(*this);
}
