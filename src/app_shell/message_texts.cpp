/*
 * Holds the program's message texts in one array, filled with built-in English wording that can
 * then be replaced slot by slot. Callers count slots from 1, while the array counts from 0.
 */
#include "app_shell/message_texts.h"

namespace {
// The wording is the program's own and is compared by users of the logs; keep it exactly, spelling and
// trailing blanks included.
const char *const DefaultTexts[30] = {
    "Could not open serial port",
    "Port open error",
    "Could not open data file!",
    "File open error",
    "File opened:",
    "File saved:",
    "File NOT saved:",
    "Could not save data file!",
    "File save error",
    "Data receive timeout",
    "No Competitor name loaded",
    "No Horse name loaded",
    "Time added:",
    "Points added:",
    "@Start number:",
    "Start number changed",
    "State saved: ",
    "Data changed. Save?",
    "Save Data?",
    "Wrong Language File, not completely loaded",
    "Could not load Language File",
    "Error Loading Language File",
    "Please Restart Program to load Language File",
    "Restart Program",
    "Program loaded:",
    "Language loaded:",
    "Settings:",
    "Comport sucessfully opend",
    "Baudrate set to: ",
    "None",
};
} // namespace

// Overwrites every slot, so texts set earlier are lost. Index 29 holds "None", which callers read
// as slot 30.
void TMessageTexts::SetDefaults() {
    for (int i = 0; i < Count; ++i)
        FTexts[i] = i < 30 ? QString::fromLatin1(DefaultTexts[i]) : QString();
}

const QString &TMessageTexts::operator[](int slot) const {
    // Static, because the caller receives a reference that must outlive the call.
    static const QString empty;
    if (slot < 1 || slot > Count)
        return empty;
    // Refers to the slot itself: a later Set shows through it.
    return FTexts[slot - 1];
}

void TMessageTexts::Set(int slot, const QString &text) {
    if (slot >= 1 && slot <= Count)
        FTexts[slot - 1] = text;
}
