/*
 * Turns events into comparable text. Each hooked event appends its sender and its formatted line
 * in one go, so the two lists keep the same length and equal indices belong to the same event.
 */
#include "support_events.h"

#include "timing_link/timing_event_format.h"

namespace vireth::test {

// The handlers capture this, so the log must stay where it is and still exist whenever a hooked
// event fires. A false flag leaves that event's present handler in place and does not clear it.
void EventLog::hook(TTimingEvents &target, bool string, bool dulvik, bool ziv, bool packet) {
    if (string)
        target.OnStringReceived = [this](QObject *Sender, QByteArray &buffer) {
            senders << Sender;
            lines << FormatStringEvent(buffer);
        };
    if (dulvik)
        target.OnDulvikBackupReceived = [this](QObject *Sender, char Info, int32_t StartNumber,
                                               int32_t Channel, char Mode, int32_t Time,
                                               const char *DulvikString) {
            senders << Sender;
            lines << FormatDulvikEvent(Info, StartNumber, Channel, Mode, Time, DulvikString);
        };
    if (ziv)
        target.OnZIVReceived = [this](QObject *Sender, char Address, int32_t StartNumber, char Mode,
                                      int32_t Time, int32_t Place, const char *ZIVString) {
            // The text is formatted during the call, so the raw pointer is not kept.
            senders << Sender;
            lines << FormatZIVEvent(Address, StartNumber, Mode, Time, Place, ZIVString);
        };
    if (packet)
        target.OnPacketReceived = [this](QObject *Sender, QByteArray &buffer) {
            senders << Sender;
            lines << FormatPacketEvent(buffer);
        };
}

} // namespace vireth::test
