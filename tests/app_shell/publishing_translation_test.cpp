// The captions of the printed list, the arena screen and the live results in German, French and Dutch:
// every text the sources pass to PublishingText (or translate in the "Publishing" context) has an entry
// in each translation, with the same placeholders, and the entry is in force with the language file of
// that language.

#include "app_shell/qt_translation.h"
#include "publishing/publishing_text.h"
#include "shell_test_support.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTranslator>

namespace {

using vireth::publishing::PublishingText;

// The English texts in the sources, and the live results' captions that other parts of the program
// show (the class title, the server and the publish folder settings, the live page).
QStringList EnglishTexts() {
    QSet<QString> texts = {"Class Title", "Web Server", "Web Port", "Web Local Only", "Publish Folder",
                           "Live results", "On course", "Rank", "No.", "Rider", "Horse", "Points", "Time", "State"};
    static const QRegularExpression call(
        QStringLiteral(R"re((?:PublishingText\(|translate\("Publishing",\s*)"((?:[^"\\]|\\.)*)")re"));
    QDirIterator files(QStringLiteral(VIRETH_SOURCE_DIR "/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile f(files.next());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString source = QString::fromUtf8(f.readAll());
        for (const QRegularExpressionMatch &m : call.globalMatch(source))
            texts.insert(m.captured(1));
    }
    QStringList sorted(texts.begin(), texts.end());
    sorted.sort();
    return sorted;
}

QSet<QString> Placeholders(const QString &text) {
    QSet<QString> found;
    static const QRegularExpression placeholder(QStringLiteral("%\\d"));
    for (const QRegularExpressionMatch &m : placeholder.globalMatch(text))
        found.insert(m.captured());
    return found;
}

TEST(PublishingTranslation, EveryCaptionHasEachLanguagesEntryWithItsPlaceholders) {
    shell_test::App();
    const QStringList english = EnglishTexts();
    ASSERT_GT(english.size(), 20) << "the sources' texts were not found";
    for (const char *language : {"de", "fr", "nl"}) {
        SCOPED_TRACE(language);
        QTranslator translator;
        ASSERT_TRUE(translator.load(QStringLiteral(":/translations/vireth_") + QLatin1String(language)));
        for (const QString &text : english) {
            const QString translated = translator.translate("Publishing", text.toUtf8().constData());
            EXPECT_FALSE(translated.isEmpty()) << "no entry for \"" << text.toStdString() << "\"";
            if (!translated.isEmpty()) {
                EXPECT_EQ(Placeholders(translated), Placeholders(text)) << text.toStdString();
            }
        }
    }
}

TEST(PublishingTranslation, TheLanguageFileChoosesTheTranslation) {
    shell_test::App();
    const struct {
        const char *file;
        const char *savePdf;
    } cases[] = {{"deutsch.lng", "PDF speichern"},
                 {"francais.lng", "Enregistrer PDF"},
                 {"nederlands.lng", "PDF opslaan"},
                 {"english.lng", "Save PDF"},
                 {"", "Save PDF"}};
    for (const auto &c : cases) {
        vireth::UseQtTranslationFor(*c.file ? QStringLiteral(VIRETH_SOURCE_DIR "/lang/") + QLatin1String(c.file)
                                            : QString());
        EXPECT_EQ(PublishingText("Save PDF"), QString::fromUtf8(c.savePdf)) << c.file;
    }
}

} // namespace
