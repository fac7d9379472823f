// The printed list from the main window: with "PDF Automatic" every save of the list is followed by its
// PDF beside it, written off the timing path; a PDF that cannot be written goes to the alert strip and
// the log, never to a box, and the next one that succeeds clears the alert. "Save PDF" with no list open
// says so.

#include "app_shell/Unit1.h"
#include "app_shell/alert_strip.h"
#include "app_shell/settings_store.h"
#include "platform/message_box.h"
#include "publishing/result_list_pdf_worker.h"
#include "publishing/results_feed.h"
#include "window_test_support.h"

#include "publishing/result_list_print.h"

#include <QCheckBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

namespace key = vireth::settings;
using namespace vireth::publishing;

namespace {

void Settle() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

SnapshotPtr OneCompetitor(const QString &title) {
    auto s = std::make_shared<ResultsSnapshot>();
    s->title = title;
    CompetitorResult c;
    c.row = 2;
    c.startNumber = 7;
    c.rank = 1;
    c.rider = QStringLiteral("Anna Berg");
    c.horse = QStringLiteral("Quintana");
    c.pointsText = QStringLiteral("0.00");
    c.timeText = QStringLiteral("51.77");
    s->competitors.append(c);
    return s;
}

class PrintedListWindow : public shell_test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        Store(key::ComPort, 0);
        Store(key::LanguageFile, QString());
    }
    TForm1 &Start() {
        form = std::make_unique<TForm1>();
        form->show();
        Settle();
        return *form;
    }
    // The PDF's outcome has come back to the window.
    void WaitForPdf() {
        form->PdfWriter->WaitUntilIdle();
        Settle();
    }
};

TEST_F(PrintedListWindow, EverySaveIsFollowedByItsPdfAndAFailureGoesToTheStripNotABox) {
    Store(key::PdfAutomatic, 1);
    TForm1 &f = Start();
    ASSERT_TRUE(f.PdfAutomatic->isChecked()) << "the setting is read at start";
    const QString list = DocumentsDir() + QStringLiteral("/Class 7.xls");
    const QString pdf = DocumentsDir() + QStringLiteral("/Class 7.pdf");

    f.Results->Publish(OneCompetitor(QStringLiteral("First")));
    f.ListSaved(list, QDateTime::currentDateTime());
    WaitForPdf();
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5) == "%PDF-");
    file.close();
    EXPECT_TRUE(f.LogMemo->toPlainText().contains(QStringLiteral("PDF saved:")));

    // A list saved where no PDF can go (its folder is gone): the strip and the log say so, no box.
    const QString gone = DocumentsDir() + QStringLiteral("/gone/Class 7.xls");
    f.ListSaved(gone, QDateTime::currentDateTime());
    WaitForPdf();
    EXPECT_TRUE(boxes->shown().isEmpty()) << boxes->texts().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(f.Alerts->HasAlert(QStringLiteral("pdf")));
    EXPECT_TRUE(f.Alerts->AlertText(QStringLiteral("pdf")).startsWith(QStringLiteral("Could not save PDF:")));
    EXPECT_TRUE(f.LogMemo->toPlainText().contains(QStringLiteral("Could not save PDF:")));

    // The next save that gets its PDF clears the alert.
    f.ListSaved(list, QDateTime::currentDateTime());
    WaitForPdf();
    EXPECT_FALSE(f.Alerts->HasAlert(QStringLiteral("pdf")));

    // Unchecked: a save writes no PDF, and the check box's state is stored at once.
    f.PdfAutomatic->click();
    EXPECT_EQ(Stored().value(key::PdfAutomatic), QStringLiteral("0"));
    ASSERT_TRUE(QFile::remove(pdf));
    f.ListSaved(list, QDateTime::currentDateTime());
    WaitForPdf();
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(PrintedListWindow, SavePdfWithoutAListSaysSoAndWritesNothing) {
    TForm1 &f = Start();
    EXPECT_FALSE(f.PdfAutomatic->isChecked()) << "off by default";
    f.SavePdf->click();
    WaitForPdf();
    ASSERT_EQ(boxes->shown().size(), 1);
    EXPECT_EQ(boxes->shown().first().text, QStringLiteral("Open a start list first"));
}

// "Print Results" paints on the printer the dialog set up; a printer that prints to a PDF file shows
// what it got, pages and all (QPrinter brings its own page layout and resolution).
TEST_F(PrintedListWindow, ThePrinterGetsTheSamePagesAsThePdf) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("printed.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    auto s = std::make_shared<ResultsSnapshot>(*OneCompetitor(QStringLiteral("Printed class")));
    for (int i = 0; i < 119; ++i)
        s->competitors.append(s->competitors.front());
    QString error;
    ASSERT_TRUE(PaintResultList(printer, *s, QDateTime::currentDateTime(), &error)) << error.toStdString();
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString pages = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_EQ(pages.count(QStringLiteral("Printed class")), 3) << pages.toStdString();
    EXPECT_EQ(pages.count(QStringLiteral("Anna Berg")), 120);
    EXPECT_TRUE(pages.contains(QStringLiteral("Page 3 of 3")));
}

} // namespace
