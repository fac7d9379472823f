// Loading language files into the main window: the shipped files, the number of lines, empty lines,
// encodings and line ends, unreadable files, and the reports of the window's creation.

#include "app_shell/language_file.h"
#include "language_test_support.h"
#include "platform/message_box.h"

#include <QPlainTextEdit>
#include <QStringEncoder>

#include <functional>
#include <memory>

using namespace language_test;
using vireth::LoadLanguageFile;

namespace {

// Lists the entries that differ, instead of two lists of some three hundred lines.
void ExpectSameTexts(const QStringList &expected, const QStringList &actual) {
    // A failed ASSERT leaves only this helper, not the calling test, but it keeps the loop from
    // indexing past the shorter list.
    ASSERT_EQ(expected.size(), actual.size()) << qPrintable(actual.join('\n'));
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_EQ(expected[i], actual[i]);
}

// Starts with the UTF-8 byte order mark and ends the last line as well. An empty list therefore
// still gives a file with the mark and one line end, not a file of zero bytes.
QByteArray Utf8WithMark(const QStringList &lines, const QString &lineEnd = QStringLiteral("\r\n")) {
    return "\xEF\xBB\xBF" + (lines.join(lineEnd) + lineEnd).toUtf8();
}

// Common ground for the loading tests: a temporary setting and file environment, plus a recorder
// that collects message boxes for the tests to compare. Windows are created inside the tests, so
// they are gone before these two members are destroyed.
class LanguageLoadTest : public testing::Test {
protected:
    // A window that started with the built-in texts.
    std::unique_ptr<TForm1> NewForm() {
        // Must come before the constructor, because creating the window already loads the file
        // named in the setting.
        Environment::SetLanguageFile(QString());
        return std::make_unique<TForm1>();
    }

    Environment env;
    vireth::MessageBoxRecorder boxes;
};

TEST_F(LanguageLoadTest, EnglishFileChangesNothingTheOperatorSees) {
    auto form = NewForm();
    // Taken before the reload, so the shipped English file is compared with the texts built into
    // the program and not with itself.
    const QStringList builtIn = Snapshot(*form);

    // The setting is changed first, since the restart loads the file it names; the log line
    // checked at the end carries that path.
    Environment::SetLanguageFile(ShippedFile("english.lng"));
    form->SoftRestart(form->Language);

    ExpectSameTexts(builtIn, Snapshot(*form));
    EXPECT_TRUE(boxes.shown().isEmpty()) << qPrintable(boxes.texts().join('\n'));
    EXPECT_TRUE(TForm1::MemoLines(form->LogMemo).contains("Language loaded: " + ShippedFile("english.lng")));
}

TEST_F(LanguageLoadTest, EveryShippedFileHas163LinesAndTheSameFixedEntries) {
    const QStringList english = FileLines(ShippedFile("english.lng"));
    // ASSERT rather than EXPECT, here and for each translation, because the loops below index up
    // to the last line without checking.
    ASSERT_EQ(english.size(), vireth::LanguageFileLines);
    // Column numbers, baud rates, the placeholders of the panel and the state the sorting ranks ("OK")
    // carry meaning beyond their words.
    const int fixed[] = {48, 50, 62, 64, 80, 99, 100, 101, 102, 132, 135, 139, 141, 144, 147, 153, 155};
    for (const char *name : {"deutsch.lng", "francais.lng", "nederlands.lng"}) {
        SCOPED_TRACE(name);
        const QStringList lines = FileLines(ShippedFile(name));
        ASSERT_EQ(lines.size(), vireth::LanguageFileLines);
        // The entries are line numbers counted from 1, hence the subtraction: 155 stands for index
        // 154.
        for (int line : fixed)
            EXPECT_EQ(lines[line - 1], english[line - 1]) << "line " << line;
        for (int line = 1; line <= vireth::LanguageFileLines; ++line) {
            // The program joins these texts to what follows; their trailing blank stays.
            EXPECT_EQ(lines[line - 1].endsWith(' '), english[line - 1].endsWith(' ')) << "line " << line;
            // A file filter such as "Sprachdateien|*.lng" separates its label from its pattern
            // with this character, so a translation that loses or adds one would change how the
            // text is split.
            EXPECT_EQ(lines[line - 1].count('|'), english[line - 1].count('|')) << "line " << line;
        }
    }
}

// After a switch to a translation, nothing that the file can change is left in English: every text that
// differs from the English file's shows the translation, and what stays equal is a number, a placeholder
// a cell reference, a port name (the network entry among them) or the program's name. The fields of the
// network timer came after the language file's 163 lines were fixed: the file has no line for them.
TEST_F(LanguageLoadTest, ShippedTranslationsReplaceEveryEnglishText) {
    auto form = NewForm();
    const QStringList english = Snapshot(*form);
    const QRegularExpression languageNeutral(
        QStringLiteral("^([0-9?,.|* ]*|OK|DISQ|[A-Z]+[0-9]+|Network|Torvalo Vireth.*)$"));
    const QRegularExpression notInTheFile(QStringLiteral("^\\w+ Timer(Host|Port|AddressProblem)[LE]\\."));
    for (const char *name : {"deutsch.lng", "francais.lng", "nederlands.lng"}) {
        SCOPED_TRACE(name);
        boxes.clear();
        Environment::SetLanguageFile(ShippedFile(name));
        form->SoftRestart(form->Language);
        EXPECT_TRUE(boxes.shown().isEmpty()) << qPrintable(boxes.texts().join('\n'));

        const QStringList lines = FileLines(ShippedFile(name));
        for (int slot = 1; slot <= vireth::LanguageMessageLines; ++slot)
            EXPECT_EQ(form->MessageTexts[slot], lines[slot - 1]);
        const QStringList translated = Snapshot(*form);
        ASSERT_EQ(translated.size(), english.size());
        for (qsizetype i = 0; i < english.size(); ++i) {
            if (translated[i] != english[i] || english[i].endsWith('=') ||
                notInTheFile.match(english[i]).hasMatch())
                continue;
            const QString value = english[i].section('=', 1);
            EXPECT_TRUE(languageNeutral.match(value).hasMatch())
                << "still English: " << qPrintable(english[i]);
        }
    }
}

// One way of altering the English file and what must come of it. The name becomes part of the
// test's name, so it has to be unique and made of letters, digits or underscores.
struct LinesCase {
    const char *name;
    std::function<void(QStringList &)> edit; // applied to the English lines
    // What LoadLanguageFile returns: 163 when the lines were applied, even if the file has more of
    // them, and -1 when it is too short.
    int result;
    std::function<void(const TForm1 &)> check;
};
// GoogleTest finds this by argument type and prints the case name on a failure instead of the
// bytes of the struct. It has to stay in the namespace of the struct to be found.
void PrintTo(const LinesCase &c, std::ostream *os) {
    *os << c.name;
}

class LanguageLinesTest : public LanguageLoadTest, public testing::WithParamInterface<LinesCase> {};

TEST_P(LanguageLinesTest, AppliesTheLinesAsWritten) {
    auto form = NewForm();
    const QStringList before = Snapshot(*form);
    QStringList lines = FileLines(ShippedFile("english.lng"));
    GetParam().edit(lines);
    const QString path = env.write("case.lng", Utf8WithMark(lines));

    EXPECT_EQ(LoadLanguageFile(*form, path), GetParam().result);
    // A rejected file must leave every text in the snapshot as it was; this is checked here for
    // all such cases, so EmptyFile needs no check of its own.
    if (GetParam().result < 0)
        ExpectSameTexts(before, Snapshot(*form));
    GetParam().check(*form);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LanguageLinesTest,
    testing::Values(
        LinesCase{"Exactly163", [](QStringList &l) { l[41] = "Zeitnahme"; }, 163,
                  [](const TForm1 &f) { EXPECT_EQ(f.windowTitle(), "Zeitnahme"); }},
        // One line short: nothing at all is applied, not even the first 40.
        LinesCase{"Only162",
                  [](QStringList &l) {
                      // Changes a line well before the missing one: a loader that applied lines
                      // while reading would leave this text in slot 1.
                      l[0] = "Port geht nicht";
                      l.removeLast();
                  },
                  -1, [](const TForm1 &f) { EXPECT_EQ(f.MessageTexts[1], "Could not open serial port"); }},
        LinesCase{"EmptyFile", [](QStringList &l) { l.clear(); }, -1, [](const TForm1 &) {}},
        LinesCase{"LinesAfter163Ignored",
                  [](QStringList &l) {
                      l[162] = "Sprachdateien|*.lng";
                      l << "Line 164"
                        << ""
                        << "Line 166";
                  },
                  163,
                  [](const TForm1 &f) {
                      EXPECT_EQ(f.OpenLanguageDlg->Filter, "Sprachdateien|*.lng");
                      EXPECT_FALSE(Snapshot(f).join('\n').contains("Line 16"));
                  }},
        LinesCase{"EmptyLinesSetEmptyTexts",
                  [](QStringList &l) {
                      l[42] = "";
                      l[79] = "";
                      l[16] = "";
                  },
                  163,
                  [](const TForm1 &f) {
                      EXPECT_EQ(f.PageControl1->toolTip(), "");
                      EXPECT_EQ(f.State->itemText(0), "");
                      // An empty line must remain as an entry with empty text. If it were dropped,
                      // the later states would move up and their indexes would change meaning.
                      EXPECT_EQ(f.State->count(), 5);
                      EXPECT_EQ(f.MessageTexts[17], "");
                  }},
        LinesCase{"BlanksAndSymbolsKeptAsWritten",
                  [](QStringList &l) {
                      l[28] = "  Baud: ";
                      l[85] = "# not a comment";
                      // In the file this is a backslash followed by the letter t. It has to arrive
                      // as these two characters and not turn into a tab.
                      l[73] = "Datei\\töffnen";
                  },
                  163,
                  [](const TForm1 &f) {
                      EXPECT_EQ(f.MessageTexts[29], "  Baud: ");
                      EXPECT_EQ(f.ApplyState->text(), "# not a comment");
                      EXPECT_EQ(f.OpenFile->text(), "Datei\\töffnen");
                  }},
        LinesCase{"ListsRefilledSelectionsCleared",
                  [](QStringList &l) {
                      l[98] = "2400 Bd";
                      l[122] = "Grundumlauf";
                      l[128] = "Frei";
                  },
                  163,
                  [](const TForm1 &f) {
                      // The count shows that the list is replaced: entries appended to the old
                      // ones would give more than four.
                      EXPECT_EQ(f.ZIVBD->count(), 4);
                      EXPECT_EQ(f.ZIVBD->itemText(0), "2400 Bd");
                      EXPECT_EQ(f.ZIVBD->currentIndex(), -1);
                      EXPECT_EQ(f.ZIVCB->currentIndex(), -1);
                      EXPECT_EQ(f.State->currentIndex(), -1);
                      EXPECT_EQ(f.PreSettings->count(), 7);
                      EXPECT_EQ(f.PreSettings->itemText(6), "Frei");
                      EXPECT_EQ(f.PreSettings->currentIndex(), 0);
                      EXPECT_EQ(f.PreSettings->currentText(), "Grundumlauf");
                  }},
        LinesCase{"SheetNameAndCaptionBase",
                  [](QStringList &l) {
                      l[71] = "Tabelle1";
                      l[41] = "Zeitnahme";
                  },
                  163,
                  [](const TForm1 &f) {
                      EXPECT_EQ(f.Data->SheetName(1), "Tabelle1");
                      EXPECT_EQ(f.DesignCaption, "Zeitnahme");
                  }},
        // Column numbers as typed: a number moves the up-down (clamped to 1..100), anything else leaves
        // it; the edit shows the position.
        LinesCase{"ColumnNumbersAsTyped",
                  [](QStringList &l) {
                      l[154] = "7";
                      l[152] = "250";
                      l[131] = "x";
                  },
                  163,
                  [](const TForm1 &f) {
                      EXPECT_EQ(f.TimeColP1UD->Position(), 7);
                      EXPECT_EQ(f.TimeColP1E->text(), "7");
                      EXPECT_EQ(f.PointsColP1UD->Position(), 100);
                      EXPECT_EQ(f.PointsColP1E->text(), "100");
                      EXPECT_EQ(f.StartNumberColUD->Position(), 1);
                      // The edit goes back to the position still in force, 1, and does not keep
                      // the rejected x.
                      EXPECT_EQ(f.StartNumberColE->text(), "1");
                  }}),
    [](const auto &info) { return std::string(info.param.name); });

// The same German texts from every encoding and every kind of line end.
struct EncodingCase {
    const char *name;
    const char *encoding; // QStringConverter name, or "" for Windows-1252
    const char *lineEnd;
};
void PrintTo(const EncodingCase &c, std::ostream *os) {
    *os << c.name;
}

class LanguageEncodingTest : public LanguageLoadTest, public testing::WithParamInterface<EncodingCase> {};

// Gives the bytes of the text as a file in the wanted encoding would hold them. The Unicode
// encodings begin with a byte order mark, while the Windows-1252 branch writes one byte per
// character and no mark.
QByteArray Encode(const QString &text, const char *encoding) {
    if (*encoding == 0) {
        QByteArray out;
        for (QChar c : text) {
            // Latin-1 letters have the same value in Windows-1252, so the low byte is enough: ö is
            // U+00F6 and becomes 0xF6. The en dash is U+2013, whose low byte would be 0x13, so it
            // is mapped to 0x96 by hand. Another character above 0xFF in the German file would
            // need its own mapping here.
            const char16_t u = c.unicode();
            // The German file uses only Latin-1 letters and the en dash.
            out.append(u == 0x2013 ? char(0x96) : char(u));
        }
        return out;
    }
    QStringEncoder encoder(encoding, QStringEncoder::Flag::WriteBom);
    return encoder.encode(text);
}

TEST_P(LanguageEncodingTest, LoadsTheSameTexts) {
    auto form = NewForm();
    ASSERT_EQ(LoadLanguageFile(*form, ShippedFile("deutsch.lng")), 163);
    // The shipped file, loaded directly, sets the expected texts; each encoded copy only has to
    // give the same result.
    const QStringList expected = Snapshot(*form, false);

    const QString lineEnd = QLatin1String(GetParam().lineEnd);
    // The lines are split and joined again, so the shipped file's own line ends play no part; the
    // last line is ended too.
    const QString text = FileLines(ShippedFile("deutsch.lng")).join(lineEnd) + lineEnd;
    const QString path = env.write("deutsch-encoded.lng", Encode(text, GetParam().encoding));
    // A second window that starts with the built-in texts. In the first one the German texts are
    // already in place, and a load that did nothing would pass.
    auto other = NewForm();
    ASSERT_EQ(LoadLanguageFile(*other, path), 163);
    ExpectSameTexts(expected, Snapshot(*other, false));
}

// Covers the mark-led encodings and the plain one with CR LF, a lone LF and a lone CR. In UTF-16 a
// line end takes two bytes per character, so it can only be found after decoding.
INSTANTIATE_TEST_SUITE_P(Encodings, LanguageEncodingTest,
                         testing::Values(EncodingCase{"Utf8CrLf", "UTF-8", "\r\n"},
                                         EncodingCase{"Utf16LeCrLf", "UTF-16LE", "\r\n"},
                                         EncodingCase{"Utf16BeLf", "UTF-16BE", "\n"},
                                         EncodingCase{"Utf16LeCr", "UTF-16LE", "\r"},
                                         EncodingCase{"AnsiCrLf", "", "\r\n"},
                                         EncodingCase{"AnsiLf", "", "\n"}, EncodingCase{"AnsiCr", "", "\r"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(LanguageLoadTest, UnreadableFileRaisesAndChangesNothing) {
    auto form = NewForm();
    const QStringList before = Snapshot(*form);
    // An empty name gives the folder itself, which exists but can't be read as a file. Both this
    // and a missing file raise the exception, whereas a file that is readable but too short
    // returns -1.
    EXPECT_THROW(LoadLanguageFile(*form, env.path("")), vireth::LanguageFileError);
    EXPECT_THROW(LoadLanguageFile(*form, env.path("missing.lng")), vireth::LanguageFileError);
    ExpectSameTexts(before, Snapshot(*form));
}

// What the window's creation reports for each kind of language file.
struct CreationCase {
    const char *name;
    // A function rather than a fixed path, since the path depends on the environment of the
    // running test and some cases first have to write their file.
    std::function<QString(const Environment &)> setting;
    QList<vireth::ShownMessage> shown; // caption "" stands for the application's title
    QString logLine;                   // "%1" is the path; empty: no language line at all
    // Whether the open dialog keeps the path as its file name. This is also true for a file that
    // is too short: it could be read, even though its texts were turned down.
    bool rememberedByDialog;
};
void PrintTo(const CreationCase &c, std::ostream *os) {
    *os << c.name;
}

class LanguageCreationTest : public LanguageLoadTest, public testing::WithParamInterface<CreationCase> {};

TEST_P(LanguageCreationTest, ReportsAsTheFailureTableSays) {
    const QString path = GetParam().setting(env);
    Environment::SetLanguageFile(path);
    TForm1 form;
    // A box about the language file comes once the start is over.
    QCoreApplication::processEvents();

    QList<vireth::ShownMessage> expected = GetParam().shown;
    for (auto &m : expected)
        if (m.caption.isEmpty())
            m.caption = QCoreApplication::applicationName();
    ASSERT_EQ(boxes.shown().size(), expected.size()) << qPrintable(boxes.texts().join('\n'));
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(boxes.shown()[i].text, expected[i].text);
        EXPECT_EQ(boxes.shown()[i].caption, expected[i].caption);
        EXPECT_EQ(boxes.shown()[i].flags, 0);
    }
    const QStringList log = TForm1::MemoLines(form.LogMemo);
    // The line names the path; what leads it comes from the message texts in force.
    const QStringList languageLines =
        path.isEmpty() ? log.filter(QRegularExpression("^(Language loaded|Wrong Language File)"))
                       : log.filter(QRegularExpression(" " + QRegularExpression::escape(path) + "$"));
    if (GetParam().logLine.isEmpty()) {
        EXPECT_TRUE(languageLines.isEmpty()) << qPrintable(languageLines.join('\n'));
    } else {
        EXPECT_EQ(languageLines, QStringList{GetParam().logLine.arg(path)});
    }
    EXPECT_EQ(form.OpenLanguageDlg->FileName, GetParam().rememberedByDialog ? path : QString());
    // Whatever happened, the built-in texts are in force unless the file loaded.
    if (!GetParam().rememberedByDialog || languageLines.value(0).startsWith("Wrong")) {
        EXPECT_EQ(form.MessageTexts[29], "Baudrate set to: ");
    }
    EXPECT_EQ(Environment::LanguageFileSetting(), path);
}

// Files that can't be opened give a message box but neither a log line nor a remembered name, and
// the missing one has its own text and caption. A short file gives the box, the log line and the
// name. A loaded file gives no box, and its log line already uses the new language, "Sprache
// geladen: ".
INSTANTIATE_TEST_SUITE_P(
    Creation, LanguageCreationTest,
    testing::Values(
        CreationCase{"SettingEmpty", [](const Environment &) { return QString(); }, {}, {}, false},
        CreationCase{"Missing",
                     [](const Environment &e) { return e.path("missing.lng"); },
                     {{"Could not load Language File", "Error Loading Language File", 0}},
                     {},
                     false},
        CreationCase{"TooShort",
                     [](const Environment &e) {
                         QStringList l = FileLines(ShippedFile("deutsch.lng"));
                         // Leaves 162 lines, one fewer than needed, so the length is the only
                         // thing wrong with this file.
                         l.removeLast();
                         return e.write("short.lng", Utf8WithMark(l));
                     },
                     {{"Wrong Language File, not completely loaded", "", 0}},
                     "Wrong Language File, not completely loaded %1",
                     true},
        CreationCase{"Unreadable",
                     [](const Environment &e) { return e.path(""); }, // a folder exists but cannot be read
                     {{"Error Loading Language File", "", 0}},
                     {},
                     false},
        CreationCase{"Loaded",
                     [](const Environment &) { return ShippedFile("deutsch.lng"); },
                     {},
                     "Sprache geladen: %1",
                     true}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
