#pragma once
// Qt's own texts (the buttons of message boxes, file dialogs) in the language of the loaded language
// file, where Qt ships a translation for it; English otherwise.

#include <QString>

namespace vireth {

// The language a language file is written in, told by its name: "deutsch.lng" -> "de", "francais.lng"
// -> "fr", "nederlands.lng" -> "nl", "english.lng" -> "en"; a name that is itself a language code
// ("de.lng", "pt_BR.lng") counts as that language. Empty when the name tells none.
QString LanguageOfFile(const QString &languageFile);

// Installs Qt's translation for the language of `languageFile` (removing the one installed before),
// and the program's own for the captions the language files have no lines for (vireth_<language>.qm
// beside the program, else the one built in); an empty path, English or a language without a translation leaves those texts in
// English. Returns the language of Qt's translation installed, or an empty text for English.
QString UseQtTranslationFor(const QString &languageFile);

} // namespace vireth
