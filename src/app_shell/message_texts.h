#pragma once
// The 40 texts of message boxes, log-line leading words and two panel labels. A language file replaces
// them slot by slot; every user reads the slot's current value, exactly as it stands (some end in a
// blank). Slots are numbered 1 to 40, as the lines of a language file are.

#include <QString>

#include <array>

class TMessageTexts {
public:
    static constexpr int Count = 40;

    TMessageTexts() { SetDefaults(); }

    // Slots 1 to 30 to the built-in English texts, 31 to 40 empty.
    void SetDefaults();

    // Slot 1 to 40; any other number reads an empty text and writes nothing.
    const QString &operator[](int slot) const;
    void Set(int slot, const QString &text);

private:
    std::array<QString, Count> FTexts;
};

// Slot numbers by their use.
namespace msg {
inline constexpr int CouldNotOpenSerialPort = 1; // "Could not open serial port"
inline constexpr int PortOpenError = 2;          // "Port open error"
inline constexpr int CouldNotOpenDataFile = 3;   // "Could not open data file!"
inline constexpr int FileOpenError = 4;          // "File open error"
inline constexpr int FileOpened = 5;             // "File opened:"
inline constexpr int FileSaved = 6;              // "File saved:"
inline constexpr int FileNotSaved = 7;           // "File NOT saved:"
inline constexpr int CouldNotSaveDataFile = 8;   // "Could not save data file!"
inline constexpr int FileSaveError = 9;          // "File save error"
inline constexpr int DataReceiveTimeout = 10;    // "Data receive timeout"
inline constexpr int NoCompetitorName = 11;      // "No Competitor name loaded"
inline constexpr int NoHorseName = 12;           // "No Horse name loaded"
inline constexpr int TimeAdded = 13;             // "Time added:"
inline constexpr int PointsAdded = 14;           // "Points added:"
inline constexpr int AtStartNumber = 15;         // "@Start number:"
inline constexpr int StartNumberChanged = 16;    // "Start number changed"
inline constexpr int StateSaved = 17;            // "State saved: "
inline constexpr int DataChangedSave = 18;       // "Data changed. Save?"
inline constexpr int SaveData = 19;              // "Save Data?"
inline constexpr int WrongLanguageFile = 20;     // "Wrong Language File, not completely loaded"
inline constexpr int CouldNotLoadLanguage = 21;  // "Could not load Language File"
inline constexpr int ErrorLoadingLanguage = 22;  // "Error Loading Language File"
inline constexpr int PleaseRestart = 23;         // "Please Restart Program to load Language File"
inline constexpr int RestartProgram = 24;        // "Restart Program"
inline constexpr int ProgramLoaded = 25;         // "Program loaded:"
inline constexpr int LanguageLoaded = 26;        // "Language loaded:"
inline constexpr int Settings = 27;              // "Settings:"
inline constexpr int ComportOpened = 28;         // "Comport sucessfully opend"
inline constexpr int BaudrateSetTo = 29;         // "Baudrate set to: "
inline constexpr int None = 30;                  // "None"
} // namespace msg
