// The main window's part in publishing the class: the printed result list, its PDF beside the start
// list (by hand, or after every save with "PDF Automatic") and the arena screen. The work itself lives in
// publishing/; here the buttons are wired to it, and failures are reported the way the window reports
// them: a box for what the operator pressed, the alert strip and the log for what happens on its own.

#include "app_shell/Unit1.h"

#include "app_shell/alert_strip.h"
#include "app_shell/arena_screen.h"
#include "app_shell/list_status.h"
#include "app_shell/settings_store.h"
#include "platform/message_box.h"
#include "publishing/publishing_text.h"
#include "publishing/result_list_pdf_worker.h"
#include "publishing/result_list_print.h"
#include "publishing/results_feed.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>

namespace key = vireth::settings;
using vireth::publishing::PdfRequestedBy;
using vireth::publishing::PublishingText;

namespace {

const QString PdfAlertKey = QStringLiteral("pdf");

} // namespace

void TForm1::TranslatePublishingControls() {
    PrintResults->setText(PublishingText("Print Results"));
    PrintResults->setToolTip(PublishingText("Print the result list"));
    SavePdf->setText(PublishingText("Save PDF"));
    SavePdf->setToolTip(PublishingText("Save the result list as a PDF beside the start list"));
    PdfAutomatic->setText(PublishingText("PDF Automatic"));
    PdfAutomatic->setToolTip(PublishingText("Saves the result list as a PDF after every save of the start list"));
    ArenaScreenB->setText(PublishingText("Arena Screen"));
    ArenaScreenB->setToolTip(PublishingText("Show the competitor on course and the best on a screen for the arena"));
}

void TForm1::PdfAutomaticClick(QObject *Sender) {
    Q_UNUSED(Sender);
    WriteRegistryInteger(key::Key, key::PdfAutomatic, PdfAutomatic->isChecked() ? 1 : 0);
    if (!PdfAutomatic->isChecked())
        Alerts->ClearAlert(PdfAlertKey);
}

void TForm1::SavePdfClick(QObject *Sender) {
    Q_UNUSED(Sender);
    const QString list = ListStatusL->FilePath();
    const vireth::publishing::SnapshotPtr snapshot = Results->Latest();
    if (list.isEmpty() || !snapshot) {
        vireth::ShowMessage(PublishingText("Open a start list first"));
        return;
    }
    PdfWriter->Request(snapshot, vireth::publishing::ResultListPdfPath(list), PdfRequestedBy::Operator);
}

void TForm1::PdfWritten(const QString &pdfPath, const QString &error, PdfRequestedBy by) {
    const QString path = QDir::toNativeSeparators(pdfPath);
    if (error.isEmpty()) {
        AddLogLine(PublishingText("PDF saved:") + QLatin1Char(' ') + path);
        Alerts->ClearAlert(PdfAlertKey);
        return;
    }
    const QString text = PublishingText("Could not save PDF:") + QLatin1Char(' ') + error;
    AddLogLine(text);
    if (by == PdfRequestedBy::Operator)
        vireth::ShowMessage(text);
    else
        Alerts->SetAlert(PdfAlertKey, text);
}

void TForm1::PrintResultsClick(QObject *Sender) {
    Q_UNUSED(Sender);
    const vireth::publishing::SnapshotPtr snapshot = Results->Latest();
    if (!snapshot) {
        vireth::ShowMessage(PublishingText("Open a start list first"));
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(snapshot->title);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(PublishingText("Print Results"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString error;
    if (vireth::publishing::PaintResultList(printer, *snapshot, QDateTime::currentDateTime(), &error)) {
        AddLogLine(PublishingText("Result list printed"));
    } else {
        AddLogLine(error);
        vireth::ShowMessage(error);
    }
}

void TForm1::ArenaScreenBClick(QObject *Sender) {
    Q_UNUSED(Sender);
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.size() <= 1 && !Arena) {
        OpenArenaScreen(0);
        return;
    }
    // Several screens, or the arena screen open: the operator picks where it goes (the one of last time
    // is ticked and under the pointer, so Enter takes it), or closes it.
    const int remembered =
        vireth::ArenaScreenIndex(screens.size(), ReadRegistryInteger(key::Key, key::ArenaScreenNumber, 0));
    QMenu menu(this);
    for (int i = 0; i < screens.size(); ++i) {
        const QRect g = screens[i]->geometry();
        QAction *a = menu.addAction(PublishingText("Screen %1: %2 (%3 x %4)")
                                        .arg(i + 1)
                                        .arg(screens[i]->name())
                                        .arg(g.width())
                                        .arg(g.height()));
        a->setCheckable(true);
        a->setChecked(i == remembered);
        if (i == remembered)
            menu.setActiveAction(a);
        connect(a, &QAction::triggered, this, [this, i] { OpenArenaScreen(i); });
    }
    if (Arena) {
        menu.addSeparator();
        connect(menu.addAction(PublishingText("Close Arena Screen")), &QAction::triggered, this, [this] {
            if (Arena)
                Arena->close();
        });
    }
    menu.exec(ArenaScreenB->mapToGlobal(QPoint(0, ArenaScreenB->height())));
}

void TForm1::OpenArenaScreen(int index) {
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (index < 0 || index >= screens.size())
        return;
    WriteRegistryInteger(key::Key, key::ArenaScreenNumber, index + 1);
    if (!Arena) {
        Arena = new vireth::ArenaScreen(this);
        connect(Results, &vireth::publishing::ResultsFeed::SnapshotPublished, Arena,
                &vireth::ArenaScreen::FollowSnapshot);
    }
    Arena->SetTop(ReadRegistryInteger(key::Key, key::ArenaTop, 5));
    Arena->ShowSnapshot(Results->Latest());
    Arena->OpenOn(screens[index]);
}
