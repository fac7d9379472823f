#pragma once
// The decoder of the timing line: four independent framers over the bytes that a timing device sends.
//   string mode        carriage-return-terminated lines of 2 to 33 characters, delivered raw;
//   timer backup       fixed-column lines of 26 to 29 characters (the timer's own backup print-out);
//   display board      fixed-column lines of 20 to 23 characters, plain or with a board address in front;
//   packet mode        fixed-size packets, or every chunk as it comes when the packet size is 0.
// The framers keep their state between chunks, so a line may arrive split at any byte. Each framer runs
// only while its event is assigned; bytes that pass while it is unassigned are lost to it.

#include <QByteArray>
#include <QObject>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace vireth {

using TStringReceivedEvent = std::function<void(QObject *Sender, QByteArray &buffer)>;
using TPacketReceivedEvent = std::function<void(QObject *Sender, QByteArray &buffer)>;
// ZIVString: the accepted line, its carriage return included, NUL-terminated; valid during the call only.
using TZIVReceivedEvent = std::function<void(QObject *Sender, char Address, int32_t StartNumber, char Mode,
                                             int32_t Time, int32_t Place, const char *ZIVString)>;
using TDulvikBackupReceivedEvent =
    std::function<void(QObject *Sender, char Info, int32_t StartNumber, int32_t Channel, char Mode,
                       int32_t Time, const char *DulvikString)>;

// The four timing events. A handler must not reassign its own event while it runs.
struct TTimingEvents {
    TStringReceivedEvent OnStringReceived;
    TDulvikBackupReceivedEvent OnDulvikBackupReceived;
    TZIVReceivedEvent OnZIVReceived;
    TPacketReceivedEvent OnPacketReceived;
};

// Time values count 1/10000 s.
struct TZIVLine {
    char Address = ' ';
    int32_t StartNumber = 0;
    char Mode = 0;
    int32_t Time = 0;
    int32_t Place = -1;
};

struct TDulvikLine {
    char Info = 0;
    int32_t StartNumber = 0;
    int32_t Channel = 0;
    char Mode = 0;
    int32_t Time = 0;
};

// Decodes an accepted display-board line of length characters (20 to 23) before its carriage return;
// line[length] is read too (the carriage return, or the NUL that ends the text).
TZIVLine DecodeZIVLine(const char *line, int length);
// Decodes an accepted timer-backup line (26 to 29 characters before the carriage return).
TDulvikLine DecodeDulvikLine(const char *line, int length);

class TTimingDecoder {
public:
    static constexpr int ZIVBufferSize = 25;
    static constexpr int DulvikBufferSize = 31;
    static constexpr int StringLimit = 35;

    TTimingDecoder();

    // Runs the framers whose events are assigned over one chunk, in the order string, timer backup,
    // display board, packet. Events fire from inside each framer's walk; an exception from a handler
    // leaves the framer idle and propagates.
    void Feed(QObject *Sender, const char *data, std::size_t size, const TTimingEvents &events);
    void Feed(QObject *Sender, const QByteArray &chunk, const TTimingEvents &events) {
        Feed(Sender, chunk.constData(), static_cast<std::size_t>(chunk.size()), events);
    }

    int PacketSize() const { return FPacketSize; }
    void SetPacketSize(int size) { FPacketSize = size; }

    // Observers of the framer state.
    int StringCount() const { return FStringCount; }
    const QByteArray &StringBuffer() const { return FStringBuffer; }
    int DulvikCount() const { return FDulvikCount; }
    int ZIVCount() const { return FZIVCount; }
    // The bytes of the packet framer that do not yet make a whole packet.
    QByteArray PendingPacketBytes() const { return FPacketBuffer.mid(FPacketHead); }

private:
    void runString(QObject *Sender, const unsigned char *p, std::size_t n, const TTimingEvents &events);
    void runDulvik(QObject *Sender, const unsigned char *p, std::size_t n, const TTimingEvents &events);
    void runZIV(QObject *Sender, const unsigned char *p, std::size_t n, const TTimingEvents &events);
    void runPacket(QObject *Sender, const char *p, std::size_t n, const TTimingEvents &events);

    QByteArray FStringBuffer;
    int32_t FStringCount = 0;
    char FDulvikBuffer[DulvikBufferSize] = {};
    int32_t FDulvikCount = 0;
    char FZIVBuffer[ZIVBufferSize] = {};
    int32_t FZIVCount = 0;
    // Packets are taken from FPacketHead on; the consumed front is dropped once per chunk, not per packet.
    QByteArray FPacketBuffer;
    qsizetype FPacketHead = 0;
    int32_t FPacketSize = 0;
};

} // namespace vireth
