#pragma once
// The main window offscreen for the results-sheet handlers: its own settings, documents and port folders,
// boxes and dialogs answered by the test, start lists written to disk, saved files read back by xlrd.

#include "app_shell/Unit1.h"
#include "app_shell/settings_store.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "shell_test_support.h"
#include "spreadsheet/f1_book.h"

#include <QPlainTextEdit>
#include <QProcess>

#include <memory>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *out) {
    *out << '"' << text.toStdString() << '"';
}

namespace results_test {

class Window : public shell_test::Isolated {
protected:
    void SetUp() override {
        Isolated::SetUp();
        // No language file and no serial port: the start-up shows no box of its own.
        Store(vireth::settings::LanguageFile, QString());
        Store(vireth::settings::ComPort, 0);
        boxes = std::make_unique<vireth::MessageBoxRecorder>();
        dialogs = std::make_unique<vireth::FileDialogRecorder>();
    }
    void TearDown() override {
        form.reset();
        dialogs.reset();
        boxes.reset();
        Isolated::TearDown();
    }
    TForm1 &Start() {
        form.reset();
        form = std::make_unique<TForm1>();
        return *form;
    }
    QStringList LogLines() const { return TForm1::MemoLines(form->LogMemo); }
    QString LastLog() const { return LogLines().isEmpty() ? QString() : LogLines().last(); }

    std::unique_ptr<vireth::MessageBoxRecorder> boxes;
    std::unique_ptr<vireth::FileDialogRecorder> dialogs;
    std::unique_ptr<TForm1> form;
};

// Writes a start list with our own writer; `fill` puts the cells.
template <typename Fill> QString WriteStartList(const QString &path, Fill fill) {
    TF1Book book;
    fill(book);
    return book.Write(path) ? path : QString();
}

// One cell of the first sheet as xlrd reads it: "type\tvalue", or empty.
inline QString XlrdCell(const QString &path, int row, int column) {
    QProcess dump;
    dump.start(QStringLiteral("python3"), {QStringLiteral(VIRETH_SHARED_DIR "/tools/xls_dump.py"), path});
    dump.waitForFinished(60000);
    const QString prefix = QStringLiteral("%1\t%2\t").arg(row).arg(column);
    int sheet = 0;
    for (const QString &line : QString::fromUtf8(dump.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("sheet\t")))
            sheet = line.section(QLatin1Char('\t'), 1, 1).toInt();
        else if (sheet == 1 && line.startsWith(prefix))
            return line.mid(prefix.size());
    }
    return {};
}

} // namespace results_test
