// The "Language" button: choosing a file, the soft restart that loads it, and what the restart keeps:
// the workbook, the logs, the serial port and the operator's column presettings.

#include "app_shell/language_file.h"
#include "language_test_support.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"

#include <QDir>
#include <QPlainTextEdit>

#include <pty.h>
#include <unistd.h>

#include <memory>

using namespace language_test;
namespace key = vireth::settings;

namespace {

class LanguageSwitchTest : public testing::Test {
protected:
    void SetUp() override {
        Environment::SetLanguageFile(ShippedFile("english.lng"));
        form = std::make_unique<TForm1>();
        boxes.clear();
    }

    // The operator picks a file in the dialog (or cancels with nullopt) and the switch runs.
    void Switch(std::optional<QString> chosen) {
        dialogs.queueAnswer(std::move(chosen));
        form->LanguageClick(form->Language);
        // A box about the language file comes once the restart is over.
        QCoreApplication::processEvents();
    }

    Environment env;
    vireth::MessageBoxRecorder boxes;
    vireth::FileDialogRecorder dialogs;
    std::unique_ptr<TForm1> form;
};

TEST_F(LanguageSwitchTest, ChosenFileIsStoredAndLoadedInPlace) {
    const QStringList logBefore = TForm1::MemoLines(form->LogMemo);
    QDir::setCurrent(QDir::tempPath());

    Switch(ShippedFile("deutsch.lng"));

    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].objectName, "OpenLanguageDlg");
    EXPECT_EQ(dialogs.shown()[0].fileName, ShippedFile("english.lng")); // offers the file loaded last
    EXPECT_EQ(dialogs.shown()[0].filter, "Language Files|*.lng|All Files|*.*");
    EXPECT_EQ(QDir::currentPath(), QCoreApplication::applicationDirPath());
    EXPECT_EQ(Environment::LanguageFileSetting(), ShippedFile("deutsch.lng"));
    EXPECT_TRUE(boxes.shown().isEmpty()) << qPrintable(boxes.texts().join('\n'));

    EXPECT_EQ(form->OpenFile->text(), "Datei öffnen");
    EXPECT_EQ(form->MessageTexts[29], "Baudrate eingestellt auf: ");
    EXPECT_TRUE(form->windowTitle().startsWith("Torvalo Vireth V")) << qPrintable(form->windowTitle());
    EXPECT_EQ(form->PageControl1->currentWidget(), form->MainSheet);
    EXPECT_EQ(form->State->currentIndex(), 0);
    EXPECT_EQ(form->OpenLanguageDlg->FileName, ShippedFile("deutsch.lng"));

    // The memo keeps what it had; the restart's lines follow, in the new language where they come from
    // the message texts.
    const QStringList logAfter = TForm1::MemoLines(form->LogMemo);
    ASSERT_GT(logAfter.size(), logBefore.size());
    EXPECT_EQ(logAfter.mid(0, logBefore.size()), logBefore);
    const QStringList added = logAfter.mid(logBefore.size());
    EXPECT_TRUE(added.contains("Sprache geladen: " + ShippedFile("deutsch.lng")))
        << qPrintable(added.join('\n'));
    EXPECT_FALSE(added.filter(QRegularExpression("^Programm geladen: Torvalo Vireth V")).isEmpty());
    EXPECT_FALSE(added.filter(QRegularExpression("^Baudrate eingestellt auf: 2400$")).isEmpty());

    // The close step of the restart wrote the log file with everything logged before the switch.
    QFile logFile(QString::fromLocal8Bit(qgetenv("XDG_DOCUMENTS_DIR")) + "/TorvaloVirethActivityLog.txt");
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(logFile.readAll().startsWith(logBefore.join("\r\n").toLatin1()));
}

TEST_F(LanguageSwitchTest, CancelOrMissingFileChangesNothing) {
    const QStringList texts = Snapshot(*form);
    const QStringList log = TForm1::MemoLines(form->LogMemo);

    Switch(std::nullopt);
    EXPECT_TRUE(boxes.shown().isEmpty());

    Switch(env.path("gone.lng"));
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, "Could not load Language File");
    EXPECT_EQ(boxes.shown()[0].caption, "Error Loading Language File");
    EXPECT_EQ(boxes.shown()[0].flags, 0);

    EXPECT_EQ(Environment::LanguageFileSetting(), ShippedFile("english.lng"));
    EXPECT_EQ(TForm1::MemoLines(form->LogMemo), log); // no restart
    EXPECT_EQ(Snapshot(*form), texts);
}

TEST_F(LanguageSwitchTest, KeepsTheWorkbookLoadedWithItsFonts) {
    form->Data->SetEntryRC(1, 1, "Startnr");
    form->Data->SetEntryRC(2, 1, "17");
    form->Data->SetEntryRC(2, 3, "Anna Muster");
    form->Data->SetDefaultFontName("Arial");
    form->Data->SetDefaultFontSize(10);
    form->Data->SetModified(false);
    form->Timing.state().DataLoaded = true;

    Switch(ShippedFile("francais.lng"));

    EXPECT_EQ(form->Data->EntryRC(1, 1), "Startnr");
    EXPECT_EQ(form->Data->NumberRC(2, 1), 17);
    EXPECT_EQ(form->Data->EntryRC(2, 3), "Anna Muster");
    EXPECT_EQ(form->Data->SheetName(1), "Feuil1");
    EXPECT_TRUE(form->Timing.state().DataLoaded) << "finishes go on being written to the list";
    EXPECT_EQ(form->Data->DefaultFontName(), "Arial") << "the workbook's own font";
    EXPECT_EQ(form->Data->DefaultFontSize(), 10);
    EXPECT_FALSE(form->Data->Modified());
    EXPECT_TRUE(boxes.shown().isEmpty()) << qPrintable(boxes.texts().join('\n'));
}

TEST_F(LanguageSwitchTest, ModifiedSheetIsOfferedForSavingFirst) {
    form->Data->SetEntryRC(2, 11, "45.12");
    ASSERT_TRUE(form->Data->Modified());
    boxes.queueAnswer(vireth::IDNO);

    Switch(ShippedFile("nederlands.lng"));

    // Asked in the language in force before the switch; "No" goes on without saving.
    ASSERT_FALSE(boxes.shown().isEmpty());
    EXPECT_EQ(boxes.shown()[0].text, "Data changed. Save?");
    EXPECT_EQ(boxes.shown()[0].caption, "Save Data?");
    EXPECT_EQ(boxes.shown()[0].flags, 36);
    EXPECT_EQ(boxes.shown().size(), 1) << qPrintable(boxes.texts().join('\n'));
    EXPECT_EQ(form->Data->NumberRC(2, 11), 45.12);
    EXPECT_EQ(form->OpenFile->text(), "Openen");
    EXPECT_TRUE(QDir(QString::fromLocal8Bit(qgetenv("XDG_DOCUMENTS_DIR"))).entryList({"*.xls"}).isEmpty());
}

// After a switch to a short file the message texts are the built-in ones again, while the controls keep
// the texts of the file loaded before.
TEST_F(LanguageSwitchTest, ShortFileKeepsControlTextsOfThePreviousFile) {
    Switch(ShippedFile("deutsch.lng"));
    boxes.clear();
    QStringList lines = FileLines(ShippedFile("francais.lng"));
    lines.resize(100);
    const QString shortFile = env.write("court.lng", "\xEF\xBB\xBF" + lines.join("\r\n").toUtf8());

    Switch(shortFile);

    EXPECT_EQ(Environment::LanguageFileSetting(), shortFile);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, "Wrong Language File, not completely loaded");
    EXPECT_TRUE(
        TForm1::MemoLines(form->LogMemo).contains("Wrong Language File, not completely loaded " + shortFile));
    EXPECT_EQ(form->MessageTexts[18], "Data changed. Save?");
    EXPECT_EQ(form->OpenFile->text(), "Datei öffnen");
    EXPECT_EQ(form->OpenLanguageDlg->FileName, shortFile);
}

// The column lines of a language file set the edits as if typed, but must not store the file's numbers
// as the columns of a presetting: the operator's own columns survive a switch.
TEST_F(LanguageSwitchTest, OperatorsPresettingColumnsSurviveASwitch) {
    WriteRegistryInteger(key::Key, key::PresettingValueName(0, "Time"), 9);
    WriteRegistryInteger(key::Key, key::PresettingValueName(0, "Points"), 8);
    WriteRegistryInteger(key::Key, key::PresettingValueName(2, "Time"), 26);
    WriteRegistryInteger(key::Key, key::Presettings, 2);
    form->SoftRestart(form->Language);
    ASSERT_EQ(form->PreSettings->currentIndex(), 2);
    ASSERT_EQ(form->TimeColUD->Position(), 26);

    Switch(ShippedFile("deutsch.lng"));

    EXPECT_EQ(ReadRegistryInteger(key::Key, key::PresettingValueName(0, "Time"), -1), 9);
    EXPECT_EQ(ReadRegistryInteger(key::Key, key::PresettingValueName(0, "Points"), -1), 8);
    EXPECT_EQ(ReadRegistryInteger(key::Key, key::Presettings, -1), 2);
    EXPECT_EQ(form->PreSettings->currentIndex(), 2);
    EXPECT_EQ(form->PreSettings->currentText(), "1. Stechen");
    EXPECT_EQ(form->TimeColUD->Position(), 26);
    EXPECT_EQ(form->TimeColE->text(), "26");
}

// A pseudo-terminal stands in for the timing device on COM1; the switch closes and reopens it.
TEST_F(LanguageSwitchTest, ReopensTheSerialPort) {
    int master = -1;
    int slave = -1;
    char name[256] = {};
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    QDir().mkpath(QString::fromLocal8Bit(qgetenv("VIRETH_PORT_DIR")));
    ASSERT_TRUE(QFile::link(QString::fromLocal8Bit(name),
                            QString::fromLocal8Bit(qgetenv("VIRETH_PORT_DIR")) + "/com1"));
    WriteRegistryInteger(key::Key, key::ComPort, 1);
    form->SoftRestart(form->Language);
    ASSERT_TRUE(form->TimingPort && form->TimingPort->ok()) << qPrintable(boxes.texts().join('\n'));

    Switch(ShippedFile("francais.lng"));

    ASSERT_TRUE(form->TimingPort);
    EXPECT_TRUE(form->TimingPort->ok());
    EXPECT_EQ(form->TimingPort->Port(), 1);
    EXPECT_EQ(form->ZIVCB->currentText(), "COM1");
    EXPECT_EQ(form->ZIVCB->itemText(0), "Aucun");
    EXPECT_TRUE(TForm1::MemoLines(form->LogMemo).contains("Port série ouvert avec succès"));
    form.reset();
    close(slave);
    close(master);
}

} // namespace
