// The activity log names the start list as the system writes paths (on Windows with backslashes, as every
// other line of the log does), whatever form the name came in.

#include "results_sheet/data_file.h"

#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "spreadsheet/f1_book.h"

#include <QDir>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace vireth;
using ::testing::ElementsAre;

namespace {

TEST(DataFileLogNames, OpenSaveAndFailuresNameTheFileAsTheSystemDoes) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString list = dir.filePath("list.xls");      // Qt's form: '/' on every system
    const QString missing = dir.filePath("missing.xls");
    const QString inNoFolder = dir.filePath("gone/list.xls");
    TF1Book book;
    book.SetTextRC(1, 1, "Bib");
    TSaveDialog saveDialog;
    const DataFileTexts texts;
    QStringList log;
    const LogSink sink = [&log](const QString &line) { log << line; };
    MessageBoxRecorder boxes;

    saveDialog.FileName = list;
    ASSERT_TRUE(SaveDataFile(book, saveDialog, dir.path(), texts, sink));
    ASSERT_TRUE(LoadDataFile(book, list, saveDialog, texts, sink));
    EXPECT_FALSE(LoadDataFile(book, missing, saveDialog, texts, sink));
    saveDialog.FileName = inNoFolder;
    EXPECT_FALSE(SaveDataFile(book, saveDialog, dir.path(), texts, sink));

    EXPECT_THAT(log, ElementsAre("File saved: " + QDir::toNativeSeparators(list),
                                 "File opened: " + QDir::toNativeSeparators(list),
                                 "File open error " + QDir::toNativeSeparators(missing),
                                 "File NOT saved: " + QDir::toNativeSeparators(inNoFolder)));
#ifdef Q_OS_WIN
    for (const QString &line : log)
        EXPECT_FALSE(line.contains(QLatin1Char('/'))) << qPrintable(line);
#endif
}

} // namespace
