/*
 * Swaps the translator for Qt's own texts to match a language file's name. UseQtTranslationFor
 * first removes the earlier translator, then asks LanguageOfFile for a code, loads the matching
 * qtbase file and installs it. Since removal comes first, each early return leaves Qt with its
 * built-in English.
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

// A QPointer, because the application object is the translator's parent and may delete it first;
// it then reads as null instead of dangling.
QPointer<QTranslator> g_installed;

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
    // QLocale falls back to C for a name it does not know. The length limit and the prefix test
    // keep longer words from passing as codes: "pt_BR.lng" becomes "pt_br", five characters
    // starting with "pt", and gives "pt".
    if (locale.language() != QLocale::C && base.size() <= 5 &&
        base.startsWith(QLocale::languageToCode(locale.language()).toLower()))
        return QLocale::languageToCode(locale.language());
    return {};
}

QString UseQtTranslationFor(const QString &languageFile) {
    if (g_installed) {
        QCoreApplication::removeTranslator(g_installed);
        delete g_installed;
    }
    const QString language = LanguageOfFile(languageFile);
    if (language.isEmpty() || language == QLatin1String("en"))
        return {};
    auto *translator = new QTranslator(QCoreApplication::instance());
    // For "de" this looks for qtbase_de in Qt's translations folder. It is installed only after a
    // successful load, so g_installed never refers to a translator that failed.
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
