#include "app_shell/language_file.h"

#include "app_shell/ansi_codepage.h"
#include "app_shell/settings_store.h"
#include "platform/message_box.h"

#include "app_shell/Unit1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>

#include <functional>
#include <vector>

namespace vireth {

namespace {

QString decodeUtf16(QByteArrayView bytes, bool bigEndian) {
    // An odd last byte is half a character and is dropped.
    const qsizetype units = bytes.size() / 2;
    QString text(units, Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype i = 0; i < units; ++i) {
        const auto b0 = static_cast<unsigned char>(bytes[2 * i]);
        const auto b1 = static_cast<unsigned char>(bytes[2 * i + 1]);
        out[i] = QChar(bigEndian ? char16_t(b0 << 8 | b1) : char16_t(b1 << 8 | b0));
    }
    return text;
}

// ---- What a line can set. Every setter takes the control and the line exactly as written.

using LineAction = std::function<void(TForm1 &, const QString &)>;

const char *const CharSetProperty = "vireth_font_charset";

void setCaption(QLabel *label, const QString &s) {
    label->setText(s);
}
void setCaption(QAbstractButton *button, const QString &s) {
    button->setText(s);
}
void setCaption(QGroupBox *box, const QString &s) {
    box->setTitle(s);
}
void setHint(QWidget *control, const QString &s) {
    control->setToolTip(s);
}
void setHint(TUpDown *upDown, const QString &s) {
    upDown->SetHint(s);
}

template <typename W> LineAction Caption(W *TForm1::*control) {
    return [control](TForm1 &f, const QString &s) { setCaption(f.*control, s); };
}

template <typename W> LineAction Hint(W *TForm1::*control) {
    return [control](TForm1 &f, const QString &s) { setHint(f.*control, s); };
}

// The panel labels and the display-board memo have fonts of their own that follow the window's
// character set once their hint is set.
template <typename W> LineAction HintThenCharSet(W *TForm1::*control) {
    return [control](TForm1 &f, const QString &s) {
        setHint(f.*control, s);
        SetFontCharSet(f.*control, FontCharSet(&f));
    };
}

// The program fills and selects the lists; no handler of the window may run for it (a "change" of the
// port list would close the port, one of the presettings would store index 0 as the operator's choice).
// The creation handler sets the real selections afterwards and runs the handlers itself.
template <typename W> LineAction HintThenEmpty(W *TForm1::*hinted, QComboBox *TForm1::*list) {
    return [hinted, list](TForm1 &f, const QString &s) {
        setHint(f.*hinted, s);
        const QSignalBlocker block(f.*list);
        (f.*list)->clear();
    };
}

LineAction Entry(QComboBox *TForm1::*list) {
    return [list](TForm1 &f, const QString &s) {
        const QSignalBlocker block(f.*list);
        (f.*list)->addItem(s);
    };
}

LineAction HintThenSelect(QComboBox *TForm1::*list, int index) {
    return [list, index](TForm1 &f, const QString &s) {
        setHint(f.*list, s);
        const QSignalBlocker block(f.*list);
        (f.*list)->setCurrentIndex(index);
    };
}

LineAction PageCaption(QWidget *TForm1::*page) {
    return [page](TForm1 &f, const QString &s) {
        f.PageControl1->setTabText(f.PageControl1->indexOf(f.*page), s);
    };
}

LineAction PageHint(QWidget *TForm1::*page) {
    return [page](TForm1 &f, const QString &s) {
        (f.*page)->setToolTip(s);
        f.PageControl1->setTabToolTip(f.PageControl1->indexOf(f.*page), s);
    };
}

// A column number as if typed into its edit: the up-down takes a number from 1 to 100 (clamped), any
// other text leaves it as it is, and the edit shows the position. The change handlers of the columns do
// not run: they would store the numbers of the file as the columns of whatever presetting is selected at
// that moment (the first, after line 131), overwriting the operator's own; the creation handler loads the
// stored presetting into these controls right after the file anyway.
LineAction ColumnText(QLineEdit *TForm1::*edit, TUpDown *TForm1::*upDown) {
    return [edit, upDown](TForm1 &f, const QString &s) {
        QLineEdit *e = f.*edit;
        TUpDown *u = f.*upDown;
        const QSignalBlocker blockEdit(e);
        const QSignalBlocker blockUpDown(u);
        bool ok = false;
        const int number = s.trimmed().toInt(&ok);
        if (ok) {
            u->SetPosition(number);
        }
        e->setText(QString::number(u->Position()));
    };
}

template <typename D> LineAction Filter(D *TForm1::*dialog) {
    return [dialog](TForm1 &f, const QString &s) { (f.*dialog)->Filter = s; };
}

// Lines 41 to 163, in file order.
const std::vector<LineAction> &ControlLines() {
    static const std::vector<LineAction> lines = [] {
        using F = TForm1;
        const auto mainSheet = &F::MainSheet;
        const auto settingsSheet = &F::SettingsSheet;
        return std::vector<LineAction>{
            /* 41 */ [](F &f, const QString &s) { f.setToolTip(s); },
            /* 42 */
            [](F &f, const QString &s) {
                // The creation handler appends the version to this caption.
                f.DesignCaption = s;
                f.setWindowTitle(s);
            },
            /* 43 */ Hint(&F::PageControl1),
            /* 44 */ PageCaption(mainSheet),
            /* 45 */ PageHint(mainSheet),
            /* 46 */ Caption(&F::CompInfoGB),
            /* 47 */ Hint(&F::CompInfoGB),
            /* 48 */ Caption(&F::StartNumberL),
            /* 49 */ HintThenCharSet(&F::StartNumberL),
            /* 50 */ Caption(&F::RankL),
            /* 51 */ HintThenCharSet(&F::RankL),
            /* 52 */ Caption(&F::RgL),
            /* 53 */ HintThenCharSet(&F::RgL),
            /* 54 */ Caption(&F::CompL),
            /* 55 */ HintThenCharSet(&F::CompL),
            /* 56 */ Caption(&F::StNrL),
            /* 57 */ HintThenCharSet(&F::StNrL),
            /* 58 */ Caption(&F::CompetitorL),
            /* 59 */ HintThenCharSet(&F::CompetitorL),
            /* 60 */ Caption(&F::PtL),
            /* 61 */ HintThenCharSet(&F::PtL),
            /* 62 */ Caption(&F::PointsL),
            /* 63 */ HintThenCharSet(&F::PointsL),
            /* 64 */ Caption(&F::TimeL),
            /* 65 */ HintThenCharSet(&F::TimeL),
            /* 66 */ Caption(&F::SnL),
            /* 67 */ HintThenCharSet(&F::SnL),
            /* 68 */ Caption(&F::HorseL),
            /* 69 */ HintThenCharSet(&F::HorseL),
            /* 70 */ Caption(&F::HL),
            /* 71 */ HintThenCharSet(&F::HL),
            /* 72 */ [](F &f, const QString &s) { f.Data->SetSheetName(1, s); },
            /* 73 */
            [](F &f, const QString &s) {
                setHint(f.DataView, s);
                f.Data->SetDefaultFontCharSet(FontCharSet(&f));
            },
            /* 74 */ Caption(&F::OpenFile),
            /* 75 */ Hint(&F::OpenFile),
            /* 76 */ Caption(&F::SaveFile),
            /* 77 */ Hint(&F::SaveFile),
            /* 78 */ Caption(&F::SaveAutomatic),
            /* 79 */ HintThenEmpty(&F::SaveAutomatic, &F::State),
            /* 80 */ Entry(&F::State),
            /* 81 */ Entry(&F::State),
            /* 82 */ Entry(&F::State),
            /* 83 */ Entry(&F::State),
            /* 84 */ Entry(&F::State),
            /* 85 */ HintThenSelect(&F::State, -1),
            /* 86 */ Caption(&F::ApplyState),
            /* 87 */ Hint(&F::ApplyState),
            /* 88 */ Caption(&F::AppStateAtFinish),
            /* 89 */ Hint(&F::AppStateAtFinish),
            /* 90 */ Caption(&F::SortDataB),
            /* 91 */ Hint(&F::SortDataB),
            /* 92 */ Caption(&F::AutoSortCB),
            /* 93 */ Hint(&F::AutoSortCB),
            /* 94 */ PageCaption(settingsSheet),
            /* 95 */ PageHint(settingsSheet),
            /* 96 */ Caption(&F::ZIVGB),
            /* 97 */ Hint(&F::ZIVGB),
            /* 98 */
            [](F &f, const QString &s) {
                HintThenSelect(&F::ZIVCB, -1)(f, s);
                const QSignalBlocker block(f.ZIVBD);
                f.ZIVBD->clear();
            },
            /* 99 */ Entry(&F::ZIVBD),
            /* 100 */ Entry(&F::ZIVBD),
            /* 101 */ Entry(&F::ZIVBD),
            /* 102 */ Entry(&F::ZIVBD),
            /* 103 */ HintThenSelect(&F::ZIVBD, -1),
            /* 104 */ Hint(&F::LogMemo),
            /* 105 */ Caption(&F::DataSettingsGB),
            /* 106 */ Hint(&F::DataSettingsGB),
            /* 107 */ Caption(&F::StartNumberColL),
            /* 108 */ Hint(&F::StartNumberColL),
            /* 109 */ Caption(&F::HorseColL),
            /* 110 */ Hint(&F::HorseColL),
            /* 111 */ Caption(&F::RiderColL),
            /* 112 */ Hint(&F::RiderColL),
            /* 113 */ Caption(&F::TimeColL),
            /* 114 */ Hint(&F::TimeColL),
            /* 115 */ Caption(&F::PointsColL),
            /* 116 */ Hint(&F::PointsColL),
            /* 117 */ Caption(&F::StateColL),
            /* 118 */ Hint(&F::StateColL),
            /* 119 */ Caption(&F::PointsColP1L),
            /* 120 */ Hint(&F::PointsColP1L),
            /* 121 */ Caption(&F::TimeColP1L),
            /* 122 */ HintThenEmpty(&F::TimeColP1L, &F::PreSettings),
            /* 123 */ Entry(&F::PreSettings),
            /* 124 */ Entry(&F::PreSettings),
            /* 125 */ Entry(&F::PreSettings),
            /* 126 */ Entry(&F::PreSettings),
            /* 127 */ Entry(&F::PreSettings),
            /* 128 */ Entry(&F::PreSettings),
            /* 129 */ Entry(&F::PreSettings),
            /* 130 */
            [](F &f, const QString &s) {
                // A list without free text shows only its entries: the text selects the entry that
                // carries it, if any; line 131 then selects the first entry anyway.
                const QSignalBlocker block(f.PreSettings);
                if (const int index = f.PreSettings->findText(s, Qt::MatchExactly); index >= 0) {
                    f.PreSettings->setCurrentIndex(index);
                }
            },
            /* 131 */ HintThenSelect(&F::PreSettings, 0),
            /* 132 */ ColumnText(&F::StartNumberColE, &F::StartNumberColUD),
            /* 133 */ Hint(&F::StartNumberColE),
            /* 134 */ Hint(&F::StartNumberColUD),
            /* 135 */ ColumnText(&F::HorseColE, &F::HorseColUD),
            /* 136 */ Hint(&F::HorseColE),
            /* 137 */ Hint(&F::HorseColUD),
            /* 138 */ Hint(&F::RiderColUD),
            /* 139 */ ColumnText(&F::RiderColE, &F::RiderColUD),
            /* 140 */ Hint(&F::RiderColE),
            /* 141 */ ColumnText(&F::TimeColE, &F::TimeColUD),
            /* 142 */ Hint(&F::TimeColE),
            /* 143 */ Hint(&F::TimeColUD),
            /* 144 */ ColumnText(&F::PointsColE, &F::PointsColUD),
            /* 145 */ Hint(&F::PointsColE),
            /* 146 */ Hint(&F::PointsColUD),
            /* 147 */ ColumnText(&F::StateColE, &F::StateColUD),
            /* 148 */ Hint(&F::StateColE),
            /* 149 */ Hint(&F::StateColUD),
            /* 150 */ Caption(&F::TwoPhaseCB),
            /* 151 */ Hint(&F::TwoPhaseCB),
            /* 152 */ Hint(&F::PointsColP1UD),
            /* 153 */ ColumnText(&F::PointsColP1E, &F::PointsColP1UD),
            /* 154 */ Hint(&F::PointsColP1E),
            /* 155 */ ColumnText(&F::TimeColP1E, &F::TimeColP1UD),
            /* 156 */ Hint(&F::TimeColP1E),
            /* 157 */ Hint(&F::TimeColP1UD),
            /* 158 */ Caption(&F::Language),
            /* 159 */ Hint(&F::Language),
            /* 160 */ HintThenCharSet(&F::ZIVMemo),
            /* 161 */ Filter(&F::SaveDataDlg),
            /* 162 */ Filter(&F::OpenDataDlg),
            /* 163 */ Filter(&F::OpenLanguageDlg),
        };
    }();
    return lines;
}

} // namespace

int FontCharSet(const QWidget *control) {
    const QVariant value = control->property(CharSetProperty);
    return value.isValid() ? value.toInt() : DefaultFontCharSet;
}

void SetFontCharSet(QWidget *control, int charSet) {
    control->setProperty(CharSetProperty, charSet);
}

QString DecodeTextFile(const QByteArray &bytes) {
    const QByteArrayView view(bytes);
    QString text;
    if (view.startsWith("\xFF\xFE")) {
        text = decodeUtf16(view.sliced(2), false);
    } else if (view.startsWith("\xFE\xFF")) {
        text = decodeUtf16(view.sliced(2), true);
    } else if (view.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(view.sliced(3));
    } else {
        text = DecodeWindows1252(bytes);
    }
    if (const qsizetype nul = text.indexOf(QChar(u'\0')); nul >= 0) {
        text.truncate(nul);
    }
    return text;
}

QString ReadTextFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw LanguageFileError("Cannot open " + path.toStdString() + ": " +
                                file.errorString().toStdString());
    }
    if (file.size() > LanguageFileMaxBytes) {
        throw LanguageFileError("Not a language file (too large): " + path.toStdString());
    }
    // Read one byte past the limit so that a file that grows while it is read (or a device that reports no
    // size) is still refused instead of being swallowed whole.
    const QByteArray bytes = file.read(LanguageFileMaxBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        throw LanguageFileError("Cannot read " + path.toStdString() + ": " +
                                file.errorString().toStdString());
    }
    if (bytes.size() > LanguageFileMaxBytes) {
        throw LanguageFileError("Not a language file (too large): " + path.toStdString());
    }
    return DecodeTextFile(bytes);
}

QStringList SplitTextLines(const QString &text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n') {
            continue;
        }
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n') {
            ++i;
        }
        start = i + 1;
    }
    if (start < size) {
        lines.append(text.mid(start));
    }
    return lines;
}

} // namespace vireth

namespace vireth {

int LoadLanguageFile(TForm1 &form, const QString &path) {
    const QStringList lines = SplitTextLines(ReadTextFile(path));
    if (lines.size() < LanguageFileLines) {
        return -1;
    }
    const std::vector<LineAction> &controlLines = ControlLines();
    for (int line = 1; line <= LanguageFileLines; ++line) {
        const QString &text = lines[line - 1];
        try {
            if (line <= LanguageMessageLines) {
                form.MessageTexts.Set(line, text);
            } else {
                controlLines[static_cast<std::size_t>(line - LanguageMessageLines - 1)](form, text);
            }
        } catch (const LanguageFileError &) {
            throw;
        } catch (const std::exception &e) {
            throw LanguageFileError("Line " + std::to_string(line) + " of " + path.toStdString() + ": " +
                                    e.what());
        }
    }
    return LanguageFileLines;
}

QString DefaultLanguageFilePath() {
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + QStringLiteral("/english.lng"));
}

void ChooseLanguage(TForm1 &form) {
    // The dialog starts in the program's folder, where the shipped language files are.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    // The dialog itself would open where the last file dialog was left (the start lists), so it is sent
    // to the loaded file's folder, or to the shipped files when none is loaded.
    form.OpenLanguageDlg->InitialDir =
        form.OpenLanguageDlg->FileName.isEmpty()
            ? QDir::toNativeSeparators(QCoreApplication::applicationDirPath())
            : QFileInfo(form.OpenLanguageDlg->FileName).absolutePath();
    if (!form.OpenLanguageDlg->Execute()) {
        return;
    }
    const QString path = form.OpenLanguageDlg->FileName;
    if (!QFile::exists(path)) {
        ShowMessageBox(form.MessageTexts[msg::CouldNotLoadLanguage],
                       form.MessageTexts[msg::ErrorLoadingLanguage], MB_OK);
        return;
    }
    WriteRegistryString(settings::Key, settings::LanguageFile, path);
    form.SoftRestart(form.Language);
}

} // namespace vireth
