/*
 * Derives a language code from a language file's name and installs up to two translators for it,
 * one for the program's captions and one for Qt's texts. Each call first removes what the previous
 * call installed, so languages can be switched while the program runs. The two translators load
 * independently, and only the outcome of Qt's decides the returned code.
 */
#include "app_shell/qt_translation.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace vireth {

namespace {

// Names must be in lower case, because LanguageOfFile lowers the file's name before comparing.
struct NamedLanguage {
    const char *name;
    const char *code;
};
// The names the shipped files carry, and the usual names of a language in itself and in English.
const NamedLanguage NamedLanguages[] = {
    {"english", "en"},    {"deutsch", "de"},    {"german", "de"},      {"francais", "fr"},
    {"français", "fr"},   {"french", "fr"},     {"nederlands", "nl"},  {"dutch", "nl"},
    {"espanol", "es"},    {"español", "es"},    {"spanish", "es"},     {"italiano", "it"},
    {"italian", "it"},    {"portugues", "pt"},  {"português", "pt"},   {"portuguese", "pt"},
    {"polski", "pl"},     {"polish", "pl"},     {"svenska", "sv"},     {"swedish", "sv"},
    {"dansk", "da"},      {"danish", "da"},     {"norsk", "nb"},       {"norwegian", "nb"},
    {"suomi", "fi"},      {"finnish", "fi"},    {"cesky", "cs"},       {"czech", "cs"},
    {"magyar", "hu"},     {"hungarian", "hu"},  {"slovenscina", "sl"}, {"slovenian", "sl"},
};

QPointer<QTranslator> g_installed;
// The program's own captions (lang/qt/vireth_<language>.ts).
QPointer<QTranslator> g_programInstalled;

} // namespace

QString LanguageOfFile(const QString &languageFile) {
    const QString base = QFileInfo(languageFile).completeBaseName().toLower();
    if (base.isEmpty())
        return {};
    for (const NamedLanguage &l : NamedLanguages) {
        if (base == QString::fromUtf8(l.name))
            return QLatin1String(l.code);
    }
    // "de", "pt_BR", "pt-BR": a code QLocale knows as a language of its own.
    const QLocale locale(base);
    // QLocale falls back to C for a name it does not know. The length and prefix tests keep longer
    // names from passing as codes. "pt_BR.lng" becomes "pt_br", has 5 characters and starts with
    // "pt", so the result is "pt" without the region.
    if (locale.language() != QLocale::C && base.size() <= 5 &&
        base.startsWith(QLocale::languageToCode(locale.language()).toLower()))
        return QLocale::languageToCode(locale.language());
    return {};
}

QString UseQtTranslationFor(const QString &languageFile) {
    // Runs before the language is looked at, so that choosing English also takes the old
    // translators away. Deleting one turns its QPointer null, which keeps the next call from
    // touching it again.
    for (QPointer<QTranslator> *installed : {&g_installed, &g_programInstalled}) {
        if (*installed) {
            QCoreApplication::removeTranslator(*installed);
            delete installed->data();
        }
    }
    const QString language = LanguageOfFile(languageFile);
    if (language.isEmpty() || language == QLatin1String("en"))
        return {};
    auto *program = new QTranslator(QCoreApplication::instance());
    // Beside the program first (a newer file a translator put there), else the one built in.
    const QString programFile = QStringLiteral("vireth_") + language;
    if (program->load(programFile, QCoreApplication::applicationDirPath()) ||
        program->load(programFile, QStringLiteral(":/translations"))) {
        QCoreApplication::installTranslator(program);
        g_programInstalled = program;
    } else {
        delete program;
    }
    auto *translator = new QTranslator(QCoreApplication::instance());
    // A failure here leaves the program's own translator installed, so an empty result can still
    // go with translated captions.
    if (!translator->load(QStringLiteral("qtbase_") + language,
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return {};
    }
    QCoreApplication::installTranslator(translator);
    g_installed = translator;
    return language;
}

} // namespace vireth
