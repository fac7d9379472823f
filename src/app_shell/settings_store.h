#pragma once
// The per-user settings of the program. Every read names its default and writes it back when the value
// is missing or unusable, so after the first start the store holds every setting the program reads;
// every write that changes a value happens at once (one that stores the value already there costs
// nothing). Outside a batch each call opens the store and closes it again.
//
// Where the settings live: on Windows the registry of the current user under the key the caller names
// (integers as DWORD); elsewhere an INI file per key, "<config>/<Org>/<App>.conf" for a key
// "Software\<Org>\<App>\<Group>", in the folder $XDG_CONFIG_HOME (else ~/.config), read at each call.

#include <QString>

#include <cstdint>

namespace vireth::settings {
inline const QString Key = QStringLiteral("Software\\TORVALO\\Vireth\\Settings");
inline const QString ShellFoldersKey =
    QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders");

inline const QString ComPort = QStringLiteral("Com Port");
inline const QString Baud = QStringLiteral("Baud");
// The timer over the network: 1 while the port list's "Network" entry is chosen; the converter's address.
inline const QString TimerNetwork = QStringLiteral("Timer Network");
inline const QString TimerHost = QStringLiteral("Timer Host");
inline const QString TimerTcpPort = QStringLiteral("Timer TCP Port");
inline const QString SaveAutomatic = QStringLiteral("Save Automatic");
inline const QString SortAutomatic = QStringLiteral("Sort Automatic");
inline const QString Presettings = QStringLiteral("Presettings");
inline const QString TwoPhases = QStringLiteral("Two Phases");
inline const QString WindowTop = QStringLiteral("Window Top");
inline const QString WindowLeft = QStringLiteral("Window Left");
inline const QString WindowWidth = QStringLiteral("Window Width");
inline const QString WindowHeight = QStringLiteral("Window Height");
inline const QString WindowState = QStringLiteral("Window State");
inline const QString LanguageFile = QStringLiteral("Language File");
inline const QString DebugEnable = QStringLiteral("Debug enable");
inline const QString FontSizeOfHeader = QStringLiteral("Font Size of Header");
// The result list's PDF after every save of the list (0/1, default 0).
inline const QString PdfAutomatic = QStringLiteral("PDF Automatic");
// The screen the arena screen last opened on (1-based, in the order the system lists them).
inline const QString ArenaScreenNumber = QStringLiteral("Arena Screen Number");
// How many of the best the arena screen shows below the competitor on course (default 5).
inline const QString ArenaTop = QStringLiteral("Arena Top");
inline const QString Personal = QStringLiteral("Personal");

// The name of a column value of a presetting: "Presettings" + index + word ("Startnumber", "Horsename",
// "Ridername", "Time", "Points", "State"); the index is -1 when no presetting is selected.
QString PresettingValueName(int index, const QString &word);

// Where the INI file of a key lives on platforms without a registry (empty on Windows).
QString StoreFilePath(const QString &key);

// While a batch lives, the store is read once and kept in memory: reads and writes of the thread that
// made the batch use the copy, and what changed reaches the disk in one write when the
// outermost batch ends. A start-up that reads some thirty values and stores a few of them again thus
// touches the disk at most once, and not at all when nothing changed. Batches nest.
class Batch {
public:
    Batch();
    ~Batch();
    Batch(const Batch &) = delete;
    Batch &operator=(const Batch &) = delete;
};
} // namespace vireth::settings

// The stored text, or the default; a missing value with a non-empty default is written back.
QString ReadRegistryString(const QString &key, const QString &name, const QString &defaultValue);
// The stored 32-bit integer, or the default, which is written back when the value is missing or is not
// a number.
int32_t ReadRegistryInteger(const QString &key, const QString &name, int32_t defaultValue);
void WriteRegistryString(const QString &key, const QString &name, const QString &value);
void WriteRegistryInteger(const QString &key, const QString &name, int32_t value);

// The user's documents folder without a trailing separator; empty when unknown. On Windows the
// "Personal" shell folder; elsewhere $XDG_DOCUMENTS_DIR if set, else the desktop's documents folder.
QString GetUserDocumentsDir();
