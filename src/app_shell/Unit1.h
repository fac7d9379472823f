#pragma once
// Unit1: the main window TForm1. It owns every part of the running program: the serial timing port, the
// start-list sheet, the column-layout controls, the two log memos and the message texts. Its handlers
// keep the names they serve (control + event) and stay thin; the logic they call lives in
// results_sheet/ and in the small units of this folder.

#include "app_shell/log_files.h"
#include "app_shell/message_texts.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "platform/up_down.h"
#include "results_sheet/timing_event_processor.h"
#include "spreadsheet/f1_book.h"
#include "timing_link/KXCom.h"

#include <QDateTime>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <future>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTimer;

namespace vireth {
class AlertStrip;
class ArenaScreen;
class FinishActions;
class ResultsPublishing;
} // namespace vireth

namespace vireth::publishing {
class ResultsFeed;
class ResultListPdfWorker;
enum class PdfRequestedBy;
} // namespace vireth::publishing

using vireth::TKXComThread;

namespace vireth {
class PortRecovery;
class TimerNetworkFields;
class RunMarker;
class TimingJournal;
class ListStatus;
class WindowPlacement;
} // namespace vireth

class TForm1 : public QWidget {
    Q_OBJECT
public:
    // The size of the client area the window is designed for, and of a page inside it.
    static constexpr int DesignClientWidth = 819;
    static constexpr int DesignClientHeight = 603;
    static constexpr int DesignPageWidth = 811;
    static constexpr int DesignPageHeight = 575;

    enum TCloseAction { caNone, caHide, caFree, caMinimize };

    // Builds the controls and runs the start-up sequence (FormCreate with the window as sender).
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // ---- Controls: main page
    QTabWidget *PageControl1 = nullptr;
    QWidget *MainSheet = nullptr;
    QGroupBox *CompInfoGB = nullptr;
    QLabel *StNrL = nullptr;
    QLabel *StartNumberL = nullptr;
    QLabel *RgL = nullptr;
    QLabel *RankL = nullptr;
    QLabel *CompL = nullptr;
    QLabel *CompetitorL = nullptr;
    QLabel *SnL = nullptr;
    QLabel *TimeL = nullptr;
    QLabel *PtL = nullptr;
    QLabel *PointsL = nullptr;
    QLabel *HL = nullptr;
    QLabel *HorseL = nullptr;
    // The start list (object name "Data") and the grid that shows it (object name "Data" too).
    TF1Book *Data = nullptr;
    QWidget *DataView = nullptr;
    // Faults that stay on screen until they are gone (a failing save, a lost port), above the sheet.
    vireth::AlertStrip *Alerts = nullptr;
    QPushButton *OpenFile = nullptr;
    QPushButton *SaveFile = nullptr;
    QCheckBox *SaveAutomatic = nullptr;
    QPushButton *SortDataB = nullptr;
    QCheckBox *AutoSortCB = nullptr;
    QComboBox *State = nullptr;
    QPushButton *ApplyState = nullptr;
    QCheckBox *AppStateAtFinish = nullptr;
    // The results for everyone else: the printed list, its PDF beside the start list, the arena screen.
    QPushButton *PrintResults = nullptr;
    QPushButton *SavePdf = nullptr;
    QCheckBox *PdfAutomatic = nullptr;
    QPushButton *ArenaScreenB = nullptr;
    // Which start list is open, when it last reached the disk and whether it changed since (beside the
    // page tabs).
    vireth::ListStatus *ListStatusL = nullptr;
    // The title that the results pages and the printed list give the class (setting "Class Title").
    QLabel *ClassTitleL = nullptr;
    QLineEdit *ClassTitleE = nullptr;

    // ---- Controls: settings page
    QWidget *SettingsSheet = nullptr;
    QGroupBox *DataSettingsGB = nullptr;
    QComboBox *PreSettings = nullptr;
    QLabel *StartNumberColL = nullptr;
    QLineEdit *StartNumberColE = nullptr;
    TUpDown *StartNumberColUD = nullptr;
    QLabel *HorseColL = nullptr;
    QLineEdit *HorseColE = nullptr;
    TUpDown *HorseColUD = nullptr;
    QLabel *RiderColL = nullptr;
    QLineEdit *RiderColE = nullptr;
    TUpDown *RiderColUD = nullptr;
    QLabel *TimeColL = nullptr;
    QLineEdit *TimeColE = nullptr;
    TUpDown *TimeColUD = nullptr;
    QLabel *PointsColL = nullptr;
    QLineEdit *PointsColE = nullptr;
    TUpDown *PointsColUD = nullptr;
    QLabel *StateColL = nullptr;
    QLineEdit *StateColE = nullptr;
    TUpDown *StateColUD = nullptr;
    QCheckBox *TwoPhaseCB = nullptr;
    QLabel *TimeColP1L = nullptr;
    QLineEdit *TimeColP1E = nullptr;
    TUpDown *TimeColP1UD = nullptr;
    QLabel *PointsColP1L = nullptr;
    QLineEdit *PointsColP1E = nullptr;
    TUpDown *PointsColP1UD = nullptr;
    QGroupBox *ZIVGB = nullptr;
    QComboBox *ZIVCB = nullptr;
    QComboBox *ZIVBD = nullptr;
    QPushButton *Language = nullptr;
    // The live results server and the publish folder.
    QGroupBox *LiveResultsGB = nullptr;
    QCheckBox *WebServerCB = nullptr;
    QLabel *WebPortL = nullptr;
    QLineEdit *WebPortE = nullptr;
    QCheckBox *WebLocalOnlyCB = nullptr;
    QLabel *PublishFolderL = nullptr;
    QLineEdit *PublishFolderE = nullptr;
    QPlainTextEdit *LogMemo = nullptr;
    QPlainTextEdit *ZIVMemo = nullptr;

    // ---- Non-visual components
    vireth::TSaveDialog *SaveDataDlg = nullptr;
    vireth::TOpenDialog *OpenDataDlg = nullptr;
    vireth::TOpenDialog *OpenLanguageDlg = nullptr;
    QTimer *DataTimeout = nullptr;

    // ---- Runtime state
    std::unique_ptr<TKXComThread> TimingPort;
    // Every byte the timing port receives, in the documents folder; lives as long as the window, across
    // language restarts.
    std::unique_ptr<vireth::TimingJournal> Journal;
    // The marker of this run (kept by the program entry; none in tests): it learns the open start list.
    vireth::RunMarker *RunMarker = nullptr;
    QString TimeNumberFormat = QStringLiteral("0.00");
    QString PointsNumberFormat = QStringLiteral("0.00");
    TMessageTexts MessageTexts;
    // The display-board handler and its state (DataLoaded, CurrentStartNumber, ...), for the window's life.
    vireth::TimingEventProcessor Timing;
    // Sort and save after a finish (wait for an open edit; a failing save is shown and retried).
    vireth::FinishActions *Finish = nullptr;
    // The results for everyone else: snapshots, the live results server, the publish folder.
    vireth::ResultsPublishing *Publishing = nullptr;
    // Publishing's feed of the class's results, for the printed list and the arena screen; read, never
    // waited for, by the timing path.
    vireth::publishing::ResultsFeed *Results = nullptr;
    // Writes the result list's PDF off the timing path.
    vireth::publishing::ResultListPdfWorker *PdfWriter = nullptr;
    // The arena screen while it is open (it deletes itself when closed).
    QPointer<vireth::ArenaScreen> Arena;
    uint16_t LastKeyCode = 0;

    // The caption without the version text (design or language file); the shown caption appends it.
    QString DesignCaption = QStringLiteral("Torvalo Vireth");

    // The previous run did not end in order: the activity log says so, naming the journal and the rebuild.
    void ReportUncleanEnd(const QString &text);

    // ---- Logs: one complete line at the end of the memo.
    void AddLogLine(const QString &line);
    // Lines logged together (a sort's), in one write to the log file.
    void AddLogLines(const QStringList &lines);
    void AddZivLogLine(const QString &line);
    static QStringList MemoLines(const QPlainTextEdit *memo);
    // While one lives, log lines wait and go to the log file and the memo together, in their order, when
    // the last one ends: a timing line's are logged after its save is on its way to the disk.
    class LogLinesHeld {
    public:
        explicit LogLinesHeld(TForm1 &form);
        ~LogLinesHeld();
        LogLinesHeld(const LogLinesHeld &) = delete;
        LogLinesHeld &operator=(const LogLinesHeld &) = delete;

    private:
        TForm1 &m_form;
    };

    // ---- Window handlers
    void FormCreate(QObject *Sender);
    void FormShow(QObject *Sender);
    void FormResize(QObject *Sender);
    // keyCode is the desktop virtual-key code of the key (see shortcut_keys.h).
    void FormShortCut(uint16_t keyCode, bool &Handled);
    void DataTimeoutTimer(QObject *Sender);
    void ZIVCBChange(QObject *Sender);
    void ZIVBDChange(QObject *Sender);
    void SaveAutomaticClick(QObject *Sender);
    void AutoSortCBClick(QObject *Sender);
    void FormCloseQuery(QObject *Sender, bool &CanClose);
    void FormClose(QObject *Sender, TCloseAction &Action);
    void FormDestroy(QObject *Sender);

    // The soft restart of a language change: FormCloseQuery, FormClose, FormDestroy and FormCreate with
    // Sender (the Language button) on the live window.
    void SoftRestart(QObject *Sender);
    // Ends the program from outside (a termination signal, the end of the desktop session): no question
    // can be answered, so open boxes close as "No", a changed workbook is saved to its file, and the
    // close sequence runs as for a close by the operator.
    void CloseWithoutQuestion(const QString &reason);
    // The same at once, for the moment the message loop has already ended.
    void CloseNow(const QString &reason);

    // ---- Display-board events (TimingPort->OnZIVReceived)
    void ZIVReceived(QObject *Sender, char Address, int32_t StartNumber, char Mode, int32_t Time,
                     int32_t Place, const char *ZIVString);

    // ---- Data file, state, sorting
    void OpenFileClick(QObject *Sender);
    void SaveFileClick(QObject *Sender);
    // The save reports here once the list's file is complete on disk (`onDisk`: when it got there).
    void ListSaved(const QString &path, const QDateTime &onDisk);
    void ApplyStateClick(QObject *Sender);
    void SortDataBClick(QObject *Sender);

    // ---- Printed list and arena screen
    void PrintResultsClick(QObject *Sender);
    void SavePdfClick(QObject *Sender);
    void PdfAutomaticClick(QObject *Sender);
    void ArenaScreenBClick(QObject *Sender);
    // Opens the arena screen on screen `index` (0-based, of QGuiApplication::screens()) and remembers it.
    void OpenArenaScreen(int index);
    // A PDF of the list is done (error empty) or failed: the log, and the alert strip or a box.
    void PdfWritten(const QString &pdfPath, const QString &error, vireth::publishing::PdfRequestedBy by);
    // The captions of these controls in the language in force (Qt's translation, context "Publishing").
    void TranslatePublishingControls();

    // ---- Column layout
    void PreSettingsChange(QObject *Sender);
    void TwoPhaseCBClick(QObject *Sender);
    void StartNumberColEChange(QObject *Sender);
    void HorseColEChange(QObject *Sender);
    void RiderColEChange(QObject *Sender);
    void TimeColEChange(QObject *Sender);
    void PointsColEChange(QObject *Sender);
    void StateColEChange(QObject *Sender);
    void LogSettings();

    // ---- Language
    void LanguageClick(QObject *Sender);

    // ---- Results for everyone else: each stores its setting and applies it at once.
    void ClassTitleEChange(QObject *Sender);
    void LiveResultsChange(QObject *Sender);

    // ---- Panel colour: red while the display-board line is silent.
    void SetPanelAlarm(bool alarm);
    bool PanelAlarm() const { return FPanelAlarm; }

    // What the main page shows about the timing port ("COM5 lost"); empty text hides it.
    void SetPortAlert(const QString &text);

    // Whether the close sequence (FormClose) has run and not been followed by FormCreate.
    bool Closed() const { return FClosed; }
    // The program ends with changes that reached no file (neither the list's own nor the copy).
    bool UnsavedAtEnd() const { return FUnsavedAtEnd; }
    // "Save File" as the operator presses it; whether the list is on disk afterwards.
    bool SaveByOperator();

protected:
    void setVisible(bool visible) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateControls();
    void ConnectHandlers();
    void RunFormCreate(QObject *Sender);
    void SetPanelFonts(int headerSize);
    void ApplyCaption();
    void WriteLogFiles();
    void OpenJournal();
    void LogJournal();
    void ReportJournalFailure(const QString &text);
    void ShowLogFileFailure(const vireth::LiveLogFile &log, const QString &name);
    int StoredWindowState() const;
    void FinishCloseWithoutQuestion(int attempts);
    // A close that comes while a handler waits for a box or dialog waits for that handler to return.
    bool HandlerAwaitsAnswer() const;
    void CloseOnceHandlersReturned();
    void BecomeUnattended();
    // "Could not open serial port" with the port and the reason: the box's text and the log line.
    QString OpenFailureText(const QString &port, const QString &reason) const;
    QString OpenFailureLine(const QString &port, const QString &reason) const;
    // The timer over the network (timer_network_window.cpp).
    bool TimerNetworkChosen() const;
    bool SelectStoredTimerNetwork();
    void OpenTimerNetwork();
    void TimerLinkOpened();

    // While the program ends unattended, message boxes answer at once (OK, or No to a question) and
    // their texts go to the activity log instead of waiting for a person.
    std::unique_ptr<vireth::MessageBoxRecorder> FUnattended;
    // Remembers the normal bounds of the window and keeps it on the screens (owned by the window).
    vireth::WindowPlacement *FPlacement = nullptr;
    // The two logs on disk, line by line; they live as long as the window, across soft restarts.
    std::unique_ptr<vireth::LiveLogFile> FActivityLog;
    std::unique_ptr<vireth::LiveLogFile> FZivLog;
    int FLogHolds = 0;
    QStringList FHeldLogLines;
    vireth::PortRecovery *FPortRecovery = nullptr;
    // The converter's host and TCP port on the settings page (timer_network_window.cpp).
    vireth::TimerNetworkFields *FNetworkFields = nullptr;
    // The system's serial ports, listed while the window builds its controls (taken by the start).
    std::future<QStringList> FPortNamesAtStart;
    // The image readers loaded in the background for the first paint (image_readers_warmup.h).
    std::future<bool> FImageReadersWarm;
    QString FShownCaption;
    QRect FNormalBounds;
    bool FPanelAlarm = false;
    bool FClosed = false;
    bool FShownOnce = false;
    bool FClosingWithoutQuestion = false;
    bool FCloseDeferred = false;
    bool FQuitRequested = false;
    bool FUnsavedAtEnd = false;
};
