#pragma once
// Open and save dialogs with the properties the program's handlers use: FileName, InitialDir, Filter
// ("Description|*.ext|Description|*.*"), DefaultExt, Title and a modal Execute. They go through one seam
// so that tests answer them without a person at the screen (FileDialogRecorder).

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vireth {

class TFileDialog : public QObject {
    Q_OBJECT
public:
    enum class Kind { Open, Save };

    QString FileName;
    QString InitialDir;
    QString Filter;
    QString DefaultExt; // with or without the leading dot
    QString Title;

    Kind kind() const { return FKind; }
    // Shows the dialog; true and FileName set when the user chose a file, false on cancel.
    bool Execute();

    // "Excel Files|*.xls|All Files|*.*" as Qt's name filters: "Excel Files (*.xls)", "All Files (*)".
    static QStringList NameFilters(const QString &filter);
    // The chosen name with DefaultExt appended when it has no extension of its own.
    QString WithDefaultExt(const QString &path) const;

protected:
    TFileDialog(Kind kind, QObject *parent);

private:
    Kind FKind;
};

class TOpenDialog : public TFileDialog {
    Q_OBJECT
public:
    explicit TOpenDialog(QObject *parent = nullptr) : TFileDialog(Kind::Open, parent) {}
};

class TSaveDialog : public TFileDialog {
    Q_OBJECT
public:
    explicit TSaveDialog(QObject *parent = nullptr) : TFileDialog(Kind::Save, parent) {}
};

// Test seam: while a recorder exists, no dialog is shown; each Execute is recorded and answered from the
// queue (a path, or std::nullopt for cancel; cancel when the queue is empty).
struct ShownFileDialog {
    TFileDialog::Kind kind;
    QString objectName;
    QString fileName;
    QString initialDir;
    QString filter;
    QString defaultExt;
};

class FileDialogRecorder {
public:
    FileDialogRecorder();
    ~FileDialogRecorder();
    FileDialogRecorder(const FileDialogRecorder &) = delete;
    FileDialogRecorder &operator=(const FileDialogRecorder &) = delete;

    void queueAnswer(std::optional<QString> path);
    const QList<ShownFileDialog> &shown() const { return m_shown; }

    std::optional<QString> answer(const ShownFileDialog &dialog);

private:
    QList<ShownFileDialog> m_shown;
    QList<std::optional<QString>> m_answers;
};

} // namespace vireth

using vireth::TOpenDialog;
using vireth::TSaveDialog;
