#pragma once
// The window's side of publishing the results: it owns the results feed, the live results server and the
// publish folder, makes a snapshot after each handled line (and shortly after an edit by the operator),
// starts and stops the server as the settings page says, and shows their faults on the alert strip and
// in the activity log. Everything that reads the snapshots runs on threads of its own: making one is all
// the timing path does here.

#include "publishing/results_feed.h"
#include "publishing/snapshot_builder.h"

#include <QObject>

#include <memory>

class TForm1;
class QTimer;

namespace vireth::publishing {
class LiveResultsServer;
class PublishFolder;
} // namespace vireth::publishing

namespace vireth {

// The captions and hints of the class title and of the live results controls, through Qt's translations
// (context "Publishing"), so that they follow the loaded language. Each control carries the property
// "translationContext" with that context.
void SetPublishingCaptions(TForm1 &form);

class ResultsPublishing : public QObject {
    Q_OBJECT
public:
    explicit ResultsPublishing(TForm1 &form);
    ~ResultsPublishing() override;

    // After each handled display-board line: a snapshot when anything changed.
    void LineHandled();
    // A list was opened (or the layout changed): the next snapshot is made whatever changed.
    void ListChanged();
    // The settings page's controls as they stand: server on or off, port, local only, folder.
    void ApplySettings();

    publishing::ResultsFeed &Feed() { return FFeed; }

private:
    publishing::LiveResultsServer &Server();
    publishing::PublishFolder &Folder();
    void Publish();
    void ServerListening(quint16 port);
    void ServerFailed(const QString &reason);
    void FolderFailed(const QString &reason);
    void FolderRecovered();

    TForm1 &FForm;
    publishing::ResultsFeed FFeed;
    publishing::SnapshotBuilder FBuilder;
    std::unique_ptr<publishing::LiveResultsServer> FServer;
    std::unique_ptr<publishing::PublishFolder> FFolder;
    // Edits by the operator come in bursts (a paste, a sort): one snapshot after them.
    QTimer *FEdited = nullptr;
    QString FServerSetting;
    QString FFolderSetting;
    QString FServerFailure;
};

} // namespace vireth
