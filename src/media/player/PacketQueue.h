#pragma once
// A bounded-by-caller queue of compressed packets between the demultiplexer thread and
// one decoder. Besides data packets it carries two markers: the flush packet put after a
// seek, and the empty end packet put at the end of the input to drain the decoder.
#include <condition_variable>
#include <deque>
#include <mutex>

struct AVPacket;

class PacketQueue {
public:
    enum class Kind { Data, Flush, End };

    PacketQueue() = default;
    ~PacketQueue();
    PacketQueue(const PacketQueue&) = delete;
    PacketQueue& operator=(const PacketQueue&) = delete;

    // Takes over the packet's data (the caller's packet is left empty). False when aborted.
    bool Put(AVPacket* packet);
    bool PutFlush();
    bool PutEnd();

    // 1 with a packet (moved into `packet`, which must be empty; nothing is moved for the
    // markers), 0 when empty and not blocking, -1 when aborted.
    int Get(AVPacket* packet, Kind* kind, bool block);

    // Frees all packets.
    void Flush();
    // For a seek: frees the data packets and end marks, but keeps the flush marks of earlier
    // seeks that the decoder has not taken yet, so that it still counts every seek.
    void DropPackets();
    // Makes every waiting and later Get return -1.
    void Abort();
    bool IsAborted() const;

    // Bytes held: each packet counts its size plus 72 bytes of bookkeeping.
    int ByteSize() const;
    int Count() const;

    static constexpr int kEntryOverhead = 72;

private:
    struct Entry {
        AVPacket* packet = nullptr; // only for Data
        Kind kind = Kind::Data;
        int bytes = 0;
    };
    bool Append(Entry entry);

    mutable std::mutex m_mutex;
    std::condition_variable m_cond;
    std::deque<Entry> m_entries;
    int m_bytes = 0;
    bool m_abort = false;
};
