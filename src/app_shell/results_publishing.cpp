/*
 * Turns the window's list, column layout and competitor labels into snapshots and puts them into
 * one feed, which the web server and the publish folder are both built on. A handled display-board
 * line publishes at once, while changes of the sheet go through a short timer; both paths end in
 * the same build step. The settings controls are compared with remembered strings, so applying
 * unchanged settings starts or stops nothing. What the server and the folder report comes back
 * through queued signals and ends as log lines and alerts on the window.
 */
#include "app_shell/results_publishing.h"

#include "app_shell/Unit1.h"
#include "app_shell/alert_strip.h"
#include "app_shell/results_window.h"
#include "publishing/live_results_server.h"
#include "publishing/publish_folder.h"
#include "publishing/publishing_text.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QHostInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace vireth {
namespace {

using publishing::PublishingText;

const QString kServerAlert = QStringLiteral("web-server");
const QString kFolderAlert = QStringLiteral("publish-folder");

// Reads a positive number from a label, allowing one dot at the end: "3." loses its dot and gives
// 3. An empty text, "0", "-2", "3.." and a number too large for int all give no value.
std::optional<int> NumberIn(const QString &text) {
    QString digits = text.trimmed();
    if (digits.endsWith(QLatin1Char('.')))
        digits.chop(1);
    bool ok = false;
    const int value = digits.toInt(&ok);
    return ok && value > 0 ? std::optional<int>(value) : std::nullopt;
}

publishing::CurrentCompetitor PanelOf(const TForm1 &form) {
    publishing::CurrentCompetitor current;
    current.startNumber = NumberIn(form.StartNumberL->text());
    // The start number decides whether anybody is shown at all. Without a valid one the other
    // labels are not read, so a leftover name or time cannot be published without its number.
    if (!current.startNumber)
        return current;
    current.rider = form.CompetitorL->text();
    current.horse = form.HorseL->text();
    current.timeText = form.TimeL->text();
    current.pointsText = form.PointsL->text();
    current.rank = NumberIn(form.RankL->text());
    return current;
}

} // namespace

void SetPublishingCaptions(TForm1 &form) {
    // Sets only the hint and the context property. Captions are set apart from it, because the
    // line edits passed here have none.
    const auto set = [](QWidget *w, const QString &hint) {
        w->setToolTip(hint);
        w->setProperty("translationContext", QStringLiteral("Publishing"));
    };
    form.ClassTitleL->setText(PublishingText("Class Title:"));
    set(form.ClassTitleL,
        PublishingText("Title of the class on the results pages; empty: the file name of the list"));
    set(form.ClassTitleE,
        PublishingText("Title of the class on the results pages; empty: the file name of the list"));
    form.LiveResultsGB->setTitle(PublishingText("Live Results"));
    set(form.LiveResultsGB,
        PublishingText("The results for the arena, the video and the spectators' phones"));
    form.WebServerCB->setText(PublishingText("Web Server"));
    set(form.WebServerCB,
        PublishingText("Serves the live results page, the scoreboard overlay and the data feeds"));
    form.WebPortL->setText(PublishingText("Port:"));
    set(form.WebPortL, PublishingText("Port of the web server"));
    set(form.WebPortE, PublishingText("Port of the web server"));
    form.WebLocalOnlyCB->setText(PublishingText("Web Local Only"));
    set(form.WebLocalOnlyCB,
        PublishingText(
            "Only this computer reaches the web server; off: the whole local network (arena PCs, phones)"));
    form.PublishFolderL->setText(PublishingText("Publish Folder:"));
    set(form.PublishFolderL,
        PublishingText("Folder the results pages and feeds are written into; empty: off"));
    set(form.PublishFolderE,
        PublishingText("Folder the results pages and feeds are written into; empty: off"));
}

// The form is the QObject parent and so deletes this object with itself. Its Data sheet must exist
// before this runs, since the sheet's signals are connected here.
ResultsPublishing::ResultsPublishing(TForm1 &form) : QObject(&form), FForm(form) {
    FEdited = new QTimer(this);
    FEdited->setSingleShot(true);
    FEdited->setInterval(100);
    connect(FEdited, &QTimer::timeout, this, &ResultsPublishing::Publish);
    // Starting a running timer begins its 100 ms again. A paste that changes 50 cells in quick
    // succession therefore gives one snapshot, 100 ms after the last cell.
    connect(form.Data, &TF1Book::cellChanged, FEdited, qOverload<>(&QTimer::start));
    connect(form.Data, &TF1Book::sheetReset, FEdited, qOverload<>(&QTimer::start));
}

// The server and the folder get their threads when they are first turned on: a desk that publishes
// nothing starts no thread for it.
publishing::LiveResultsServer &ResultsPublishing::Server() {
    if (!FServer) {
        FServer = std::make_unique<publishing::LiveResultsServer>(FFeed);
        // Its signals come from its own thread; the window hears them in its own.
        connect(FServer.get(), &publishing::LiveResultsServer::Listening, this,
                &ResultsPublishing::ServerListening, Qt::QueuedConnection);
        // A queued report may arrive after the settings have changed again, which is why
        // ServerFailed first looks at FServerSetting.
        connect(FServer.get(), &publishing::LiveResultsServer::ListenFailed, this,
                &ResultsPublishing::ServerFailed, Qt::QueuedConnection);
    }
    return *FServer;
}

publishing::PublishFolder &ResultsPublishing::Folder() {
    if (!FFolder) {
        FFolder = std::make_unique<publishing::PublishFolder>(FFeed);
        connect(FFolder.get(), &publishing::PublishFolder::Failed, this, &ResultsPublishing::FolderFailed,
                Qt::QueuedConnection);
        connect(FFolder.get(), &publishing::PublishFolder::Recovered, this,
                &ResultsPublishing::FolderRecovered, Qt::QueuedConnection);
    }
    return *FFolder;
}

// Defined here because the header only forward-declares the server and folder classes, and
// unique_ptr needs the complete types to delete them. Members are destroyed in reverse order of
// declaration, so the folder and the server are gone before the feed they refer to.
ResultsPublishing::~ResultsPublishing() = default;

void ResultsPublishing::LineHandled() {
    Publish();
}

void ResultsPublishing::ListChanged() {
    // Must come before Publish, which builds at once and would otherwise publish nothing if the
    // builder saw no change.
    FBuilder.Invalidate();
    Publish();
}

void ResultsPublishing::Publish() {
    // This snapshot already holds whatever edits the timer was waiting for, so a second build for
    // them is dropped.
    FEdited->stop();
    // The file name is handed over only while a list is loaded; before that, only the title edit
    // can supply a title.
    const QString title = publishing::ClassTitleOf(
        FForm.ClassTitleE->text(), FForm.Timing.state().DataLoaded ? FForm.SaveDataDlg->FileName : QString());
    // A null snapshot means there is nothing new, and the feed keeps the one it has.
    if (publishing::SnapshotPtr snapshot =
            FBuilder.Build(*FForm.Data, ReadColumnLayout(FForm), title, PanelOf(FForm)))
        FFeed.Publish(std::move(snapshot));
}

void ResultsPublishing::ApplySettings() {
    const bool on = FForm.WebServerCB->isChecked();
    const int port = FForm.WebPortE->text().trimmed().toInt();
    const bool localOnly = FForm.WebLocalOnlyCB->isChecked();
    // The wanted server state as one comparable string: port 8080 for this computer only gives
    // "8080 1", for the whole network "8080 0". Off and an unusable port both give the empty
    // string; text that is no number becomes 0 and fails the range check.
    const QString server = on && port >= 1 && port <= 65535
                               ? QStringLiteral("%1 %2").arg(port).arg(localOnly ? 1 : 0)
                               : QString();
    if (server != FServerSetting) {
        FServerSetting = server;
        // Forgetting the last reason lets the same failure be logged again for the new setting.
        FServerFailure.clear();
        FForm.Alerts->ClearAlert(kServerAlert);
        if (server.isEmpty()) {
            // Asks the pointer and not Server(), which would create a server just to stop it.
            if (FServer)
                FServer->Stop();
            if (on)
                FForm.AddLogLine(PublishingText("Live results: no valid web port"));
        } else {
            // The string is not empty here, so the port has passed the range check and fits
            // quint16.
            Server().Start(static_cast<quint16>(port), localOnly);
        }
    }
    const QString folder = FForm.PublishFolderE->text().trimmed();
    if (folder != FFolderSetting) {
        FFolderSetting = folder;
        FForm.Alerts->ClearAlert(kFolderAlert);
        // An emptied edit must still reach an existing folder object, or that object would go on
        // with the old path. With no object yet and no path, none is created.
        if (FFolder || !folder.isEmpty())
            Folder().SetFolder(folder);
        if (!folder.isEmpty())
            FForm.AddLogLine(PublishingText("Publish folder: %1").arg(QDir::toNativeSeparators(folder)));
    }
}

void ResultsPublishing::ServerListening(quint16 port) {
    // After a success, a later failure is news even if its reason is the same as before.
    FServerFailure.clear();
    FForm.Alerts->ClearAlert(kServerAlert);
    FForm.AddLogLine(
        PublishingText("Live results at http://%1:%2/")
            .arg(FForm.WebLocalOnlyCB->isChecked() ? QStringLiteral("127.0.0.1") : QHostInfo::localHostName())
            .arg(port));
}

void ResultsPublishing::ServerFailed(const QString &reason) {
    if (FServerSetting.isEmpty())
        return; // a report of a start since replaced
    const QString text = PublishingText("Live results: port %1 cannot be used (%2); trying again")
                             .arg(FForm.WebPortE->text(), reason);
    // The server tries again every few seconds: the log hears of each new reason once.
    if (reason != FServerFailure)
        FForm.AddLogLine(text);
    // Remembered after the comparison above. The alert below is set on each report, also when the
    // log line was left out as a repeat.
    FServerFailure = reason;
    FForm.Alerts->SetAlert(kServerAlert, text);
}

// Unlike the server's failures, each report is logged here. The alert stays until FolderRecovered
// or until ApplySettings sees another folder.
void ResultsPublishing::FolderFailed(const QString &reason) {
    const QString text = PublishingText("Publish folder cannot be written (%1); trying again").arg(reason);
    FForm.AddLogLine(text);
    FForm.Alerts->SetAlert(kFolderAlert, text);
}

void ResultsPublishing::FolderRecovered() {
    FForm.Alerts->ClearAlert(kFolderAlert);
    FForm.AddLogLine(PublishingText("Publish folder written again"));
}

} // namespace vireth
