#pragma once
// Language files: plain text files whose 163 lines, in a fixed order, replace the 40 message texts and the
// captions, hints, list entries, column edit texts and file filters of the main window.

#include <QString>
#include <QStringList>

#include <stdexcept>

class QWidget;
class TForm1;

namespace vireth {

// Raised when a language file cannot be read or one of its lines cannot be applied.
class LanguageFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Number of lines a language file must have; lines after it are ignored.
constexpr int LanguageFileLines = 163;
// Lines 1 to 40 replace the message texts.
constexpr int LanguageMessageLines = 40;
// A language file is a few kilobytes; anything far larger is not one (a video picked through "All Files")
// and is refused instead of being read whole into memory.
constexpr qint64 LanguageFileMaxBytes = 4 * 1024 * 1024;

// Decodes the bytes of a text file: a byte-order mark (FF FE, FE FF, EF BB BF, tested in this order)
// selects UTF-16 LE, UTF-16 BE or UTF-8 and is dropped; without one the bytes are Windows-1252. A NUL
// character ends the text.
QString DecodeTextFile(const QByteArray &bytes);

// Reads the whole file at once and decodes it with DecodeTextFile. Raises LanguageFileError when the file
// cannot be opened or read, or is larger than LanguageFileMaxBytes.
QString ReadTextFile(const QString &path);

// Splits a text at CR LF, LF and CR. A last line without a line end counts; a line end at the very end
// adds no empty line, so "" has no lines at all.
QStringList SplitTextLines(const QString &text);

// The Windows character set of a control's font (DEFAULT_CHARSET = 1 until one is set). Qt fonts cover
// every script, so the value only travels with the control and into the sheet's default cell font, which
// a written workbook carries.
constexpr int DefaultFontCharSet = 1;
int FontCharSet(const QWidget *control);
void SetFontCharSet(QWidget *control, int charSet);

// Applies lines 1 to 163 of the file to the window: lines 1 to 40 to its message texts, the others to its
// controls. Returns 163, or -1 when the file has fewer lines (then nothing is changed). Raises
// LanguageFileError when the file cannot be read or a line cannot be applied; the lines applied before
// that stay applied.
int LoadLanguageFile(TForm1 &form, const QString &path);

// The default of the setting "Language File": "english.lng" in the program's own folder (the folder of
// the executable, links resolved).
QString DefaultLanguageFilePath();

// The "Language" button: lets the operator choose a file, stores it as the setting and restarts the
// window in place so that the file loads.
void ChooseLanguage(TForm1 &form);

} // namespace vireth
