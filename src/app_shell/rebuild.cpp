#include "app_shell/rebuild.h"

#include "app_shell/message_texts.h"
#include "app_shell/results_window.h"
#include "app_shell/settings_store.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "results_sheet/data_file.h"
#include "results_sheet/sort_and_rank.h"
#include "results_sheet/start_list_check.h"
#include "results_sheet/timing_event_host.h"
#include "results_sheet/timing_event_processor.h"
#include "spreadsheet/f1_book.h"
#include "timing_link/KXCom.h"
#include "timing_link/timing_journal.h"

#include <QDir>
#include <QFile>

#include <cstring>

namespace vireth {

namespace {

namespace key = settings;

const char *const kUsage = "usage: torvalo-vireth --rebuild JOURNAL LIST [--from HH:MM[:SS[.mmm]]]\n";

void print(std::FILE *stream, const QString &text) {
    std::fprintf(stream, "%s\n", text.toLocal8Bit().constData());
}

// The window's display-board side without a window: no panel, no watchdog; what the handler logs is what
// the rebuild wrote. The automatic sort runs after each finish as it did live, so that equal keys end in
// the same order; the automatic save is left to the one save at the end.
class RebuildHost : public TimingEventHost {
public:
    RebuildHost(const StoredTimingSettings &settings, const TMessageTexts &texts, TF1Book &sheet,
                std::FILE *out)
        : m_settings(settings), m_texts(texts), m_sheet(sheet), m_out(out) {}

    // The one display text that is kept: applyState needs it later as the start number whose state
    // is written.
    void setStartNumberText(const QString &text) override { m_startNumberText = text; }
    void setRankText(const QString &) override {}
    void setCompetitorText(const QString &) override {}
    void setHorseText(const QString &) override {}
    void setTimeText(const QString &) override {}
    void setPointsText(const QString &) override {}
    void setPanelAlarm(bool) override {}
    void setDataTimeoutEnabled(bool) override {}

    // Before each line: what the line writes is yet to be seen.
    void lineStarts() { m_resultWritten = false; }

    void log(const QString &line) override {
        const QString timeAdded = m_texts[msg::TimeAdded];
        if (!timeAdded.isEmpty() && line.startsWith(timeAdded)) {
            ++finishes;
            m_resultWritten = true;
        } else if (line.startsWith(QLatin1String("Deleted Time+Points")))
            ++deletedResults;
        else if (line.startsWith(QLatin1String("Deleted State")))
            ++deletedStates;
        print(m_out, line);
    }
    void logZiv(const QString &) override {}

    // What the window would read once per line.
    TimingLineSettings lineSettings() const {
        TimingLineSettings s;
        s.columns = m_settings.columns;
        // "App. state at finish" is not stored: every start of the program begins with it on.
        s.applyStateAtFinish = true;
        s.sortAutomatic = m_settings.sortAutomatic;
        s.saveAutomatic = m_settings.saveAutomatic;
        s.texts = TimingTextsOf(m_texts);
        return s;
    }
    // The state list returns to its first item ("OK") after every state applied, and nobody picks another
    // one during a rebuild. A finish the list already held keeps the state it has: the operator may have
    // set it since (a disqualification), and the list was saved with it.
    void applyState() override {
        if (m_resultWritten)
            writeState(m_startNumberText, QStringLiteral("OK"));
    }
    // A state the operator applied, as the journal noted it.
    void replayState(const AppliedState &applied) {
        writeState(QString::number(applied.startNumber), applied.state);
    }
    void sortAndRank() override {
        SortAndRank(m_sheet, m_settings.columns, SortFormats{}, [](const QString &) {});
    }
    void save() override {}

    int finishes = 0;
    int deletedResults = 0;
    int deletedStates = 0;
    int statesWritten = 0;

private:
    void writeState(const QString &startNumberText, const QString &state) {
        StateRequest request;
        request.startNumberCaption = startNumberText;
        request.state = state;
        request.startNumberColumn = m_settings.columns.startNumber;
        request.stateColumn = m_settings.columns.state;
        request.dataLoaded = true;
        request.saveAutomatic = m_settings.saveAutomatic;
        request.byOperator = false;
        if (ApplyCompetitorState(
                m_sheet, request, StateTextsOf(m_texts), [] {}, [](const QString &) {})) {
            ++statesWritten;
            print(m_out, QStringLiteral("State written: %1 %2%3")
                             .arg(request.state, m_texts[msg::AtStartNumber], startNumberText));
        }
    }

    QString m_startNumberText;
    bool m_resultWritten = false;
    // References, not copies: settings, texts and sheet must outlive the host. RunRebuild declares
    // them before it for that reason.
    const StoredTimingSettings &m_settings;
    const TMessageTexts &m_texts;
    TF1Book &m_sheet;
    std::FILE *m_out;
};

} // namespace

bool IsRebuildCommand(int argc, char **argv) {
    // The argument count is tested first, so a start without arguments never reads argv[1].
    return argc > 1 && std::strcmp(argv[1], RebuildOption) == 0;
}

StoredTimingSettings ReadStoredTimingSettings() {
    StoredTimingSettings stored;
    // As the window's start-up: the presetting's columns, then two-phase jumping, which fixes the
    // presetting to the first jump-off; the first-phase columns start at their defaults at every start.
    int presetting = ReadRegistryInteger(key::Key, key::Presettings, 0);
    // A stored number outside 0 to kPresettingCount - 1 becomes -1 before it reaches
    // LoadPresetting. Two-phase jumping overrides the result afterwards, whatever was stored.
    if (presetting < 0 || presetting >= kPresettingCount)
        presetting = -1;
    stored.columns.twoPhase = ReadRegistryInteger(key::Key, key::TwoPhases, 0) != 0;
    if (stored.columns.twoPhase)
        presetting = kFirstJumpOffPresetting;
    const MainColumns main = LoadPresetting(PresettingSettings(), presetting);
    stored.columns.startNumber = main.startNumber;
    stored.columns.horse = main.horse;
    stored.columns.rider = main.rider;
    stored.columns.time = main.time;
    stored.columns.points = main.points;
    stored.columns.state = main.state;
    // With nothing stored, automatic saving counts as on and automatic sorting as off, the same
    // defaults StoredTimingSettings declares.
    stored.saveAutomatic = ReadRegistryInteger(key::Key, key::SaveAutomatic, 1) != 0;
    stored.sortAutomatic = ReadRegistryInteger(key::Key, key::SortAutomatic, 0) != 0;
    return stored;
}

int RunRebuild(const QStringList &arguments, std::FILE *out, std::FILE *err) {
    QStringList files;
    int from = 0;
    for (int i = 2; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--from")) {
            from = i + 1 < arguments.size() ? ParseTimeOfDay(arguments[++i]) : -1;
            if (from < 0) {
                std::fprintf(err, "torvalo-vireth: --from takes a time of day such as 14:05 or 14:05:30\n%s",
                             kUsage);
                return 2;
            }
        } else {
            files << arguments[i];
        }
    }
    if (files.size() != 2) {
        std::fputs(kUsage, err);
        return 2;
    }
    const QString journalPath = files[0];
    const QString listPath = files[1];

    QFile journalFile(journalPath);
    if (!journalFile.open(QIODevice::ReadOnly)) {
        print(err, QStringLiteral("torvalo-vireth: cannot read the journal %1: %2")
                       .arg(QDir::toNativeSeparators(journalPath), journalFile.errorString()));
        return 2;
    }
    const QByteArray journalText = journalFile.readAll();
    if (!IsJournal(journalText)) {
        print(err, QStringLiteral("torvalo-vireth: %1 is not a journal of Torvalo Vireth (it does not start "
                                  "with \"%2\")")
                       .arg(QDir::toNativeSeparators(journalPath), QLatin1String(JournalHeaderStart)));
        return 2;
    }
    const JournalContents journal = ReadJournal(journalText);
    const QString damage = JournalDamageText(journal);
    if (!damage.isEmpty())
        print(err, QStringLiteral("torvalo-vireth: journal %1: %2")
                       .arg(QDir::toNativeSeparators(journalPath), damage));

    // Nobody is there to answer a box: its text goes to err.
    MessageBoxRecorder boxes;
    boxes.setWhileShown(
        [err](const ShownMessage &m) { print(err, m.caption + QStringLiteral(": ") + m.text); });

    const TMessageTexts texts;
    const DataFileTexts fileTexts = DataFileTextsOf(texts);
    const auto log = [out](const QString &line) { print(out, line); };
    TF1Book sheet;
    TSaveDialog saveDialog;
    if (!LoadDataFile(sheet, listPath, saveDialog, fileTexts, log)) {
        print(err, QStringLiteral("torvalo-vireth: cannot open the start list %1: %2")
                       .arg(QDir::toNativeSeparators(listPath), sheet.LastError()));
        return 2;
    }

    const StoredTimingSettings settings = ReadStoredTimingSettings();
    // What in the list keeps results from their riders, as the program tells it at an open.
    for (const QString &line : StartListCheckLines(CheckStartList(sheet, settings.columns.startNumber)))
        print(out, line);
    RebuildHost host(settings, texts, sheet, out);
    const TimingLineSettings lineSettings = host.lineSettings();
    TimingEventProcessor processor;
    processor.state().windowCreated(false);
    processor.state().startListOpened();

    // The decoder of the timing port, set up as the window sets it up, fed record by record as it was read.
    TKXComThread port(nullptr);
    port.SetPacketSize(1);
    port.OnZIVReceived = [&](QObject *, char address, int32_t startNumber, char mode, int32_t, int32_t place,
                             const char *text) {
        ZivEvent event;
        event.address = address;
        event.startNumber = startNumber;
        event.mode = mode;
        event.place = place;
        event.text = text ? QByteArray(text) : QByteArray();
        host.lineStarts();
        processor.lineReceived(host, sheet, lineSettings, event);
    };
    // The records in order, and each state the operator applied at its place among them.
    qsizetype fed = 0;
    qsizetype nextNote = 0;
    const auto replayNotesBefore = [&](qsizetype record) {
        for (; nextNote < journal.notes.size() && journal.notes[nextNote].recordsBefore <= record;
             ++nextNote) {
            const JournalNote &note = journal.notes[nextNote];
            if (note.msOfDay < from)
                continue;
            if (const std::optional<AppliedState> applied = ParseStateAppliedNote(note.text))
                host.replayState(*applied);
        }
    };
    for (qsizetype i = 0; i < journal.records.size(); ++i) {
        replayNotesBefore(i);
        const JournalRecord &record = journal.records[i];
        if (record.msOfDay < from)
            continue;
        port.ProcessChunk(&port, record.bytes);
        fed += record.bytes.size();
    }
    replayNotesBefore(journal.records.size());

    const QString summary =
        QStringLiteral("Rebuilt from %1 bytes of %2%3: %4 finishes, %5 states written, %6 results deleted, "
                       "%7 states deleted")
            .arg(fed)
            .arg(QDir::toNativeSeparators(journalPath))
            .arg(from > 0 ? QStringLiteral(" from ") + QString::fromLatin1(FormatTimeOfDay(from)) : QString())
            .arg(host.finishes)
            .arg(host.statesWritten)
            .arg(host.deletedResults)
            .arg(host.deletedStates);
    if (!sheet.Modified()) {
        print(out, summary + QStringLiteral("; nothing changed, the list is left as it was"));
        return 0;
    }
    if (!SaveDataFile(sheet, saveDialog, GetUserDocumentsDir(), fileTexts, log)) {
        print(err, QStringLiteral("torvalo-vireth: the list %1 was not saved; it is as it was before")
                       .arg(QDir::toNativeSeparators(listPath)));
        return 2;
    }
    print(out, summary);
    return 0;
}

} // namespace vireth
