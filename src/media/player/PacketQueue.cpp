/*
 * Passes packets from one thread to another through a deque guarded by one mutex. Put, PutFlush
 * and PutEnd all go through Append, and Get pops the front, blocking on the condition variable if
 * asked. Markers carry no packet but still count 72 bytes. Nothing in this class clears the abort
 * flag once Abort has set it.
 */
#include "media/player/PacketQueue.h"

extern "C" {
#include <libavcodec/packet.h>
}

PacketQueue::~PacketQueue() {
    Flush();
}

bool PacketQueue::Append(Entry entry) {
    std::lock_guard lock(m_mutex);
    if (m_abort) {
        av_packet_free(&entry.packet);
        return false;
    }
    m_bytes += entry.bytes;
    m_entries.push_back(entry);
    m_cond.notify_one();
    return true;
}

bool PacketQueue::Put(AVPacket* packet) {
    AVPacket* copy = av_packet_alloc();
    if (!copy)
        return false;
    // The caller's packet is left blank, so it can be filled again by the next read.
    av_packet_move_ref(copy, packet);
    // A 1000-byte packet counts as 1072.
    return Append({copy, Kind::Data, copy->size + kEntryOverhead});
}

bool PacketQueue::PutFlush() {
    return Append({nullptr, Kind::Flush, kEntryOverhead});
}

bool PacketQueue::PutEnd() {
    return Append({nullptr, Kind::End, kEntryOverhead});
}

int PacketQueue::Get(AVPacket* packet, Kind* kind, bool block) {
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_abort)
            return -1;
        if (!m_entries.empty())
            break;
        if (!block)
            return 0;
        m_cond.wait(lock);
    }
    Entry entry = m_entries.front();
    m_entries.pop_front();
    m_bytes -= entry.bytes;
    // The entry was copied out of the deque, so the lock can be released before the packet is
    // moved.
    lock.unlock();
    *kind = entry.kind;
    if (entry.packet) {
        av_packet_move_ref(packet, entry.packet);
        av_packet_free(&entry.packet);
    }
    return 1;
}

void PacketQueue::Flush() {
    std::lock_guard lock(m_mutex);
    for (Entry& e : m_entries)
        av_packet_free(&e.packet);
    m_entries.clear();
    m_bytes = 0;
}

// Example: [Data 1072, Flush 72, End 72] becomes [Flush] with 72 bytes.
void PacketQueue::DropPackets() {
    std::lock_guard lock(m_mutex);
    std::deque<Entry> kept;
    m_bytes = 0;
    for (Entry& e : m_entries) {
        if (e.kind == Kind::Flush) {
            kept.push_back(e);
            m_bytes += e.bytes;
        } else {
            av_packet_free(&e.packet);
        }
    }
    m_entries.swap(kept);
}

void PacketQueue::Abort() {
    std::lock_guard lock(m_mutex);
    m_abort = true;
    m_cond.notify_all();
}

bool PacketQueue::IsAborted() const {
    std::lock_guard lock(m_mutex);
    return m_abort;
}

int PacketQueue::ByteSize() const {
    std::lock_guard lock(m_mutex);
    return m_bytes;
}

int PacketQueue::Count() const {
    std::lock_guard lock(m_mutex);
    return int(m_entries.size());
}
