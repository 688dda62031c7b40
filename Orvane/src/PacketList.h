// Packet queues that know how many milliseconds of media they hold.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
}

// Answer of a visiting callback; an unlinked packet belongs to the callback from then on.
enum ForEachResult : int32_t {
    FER_CONTINUE = 0,
    FER_STOP = 1,
    FER_UNLINK_STOP = 2,
    FER_UNLINK_CONTINUE = 3,
};

// Milliseconds of a packet: its pts, or its dts when the pts is unknown; AV_NOPTS_VALUE when neither.
int64_t PacketTimeMs(const AVPacket* packet, AVRational timeBase);

class PacketList {
public:
    using Visitor = std::function<ForEachResult(AVPacket*)>;

    explicit PacketList(AVRational timeBase = AVRational{1, 1000});
    ~PacketList();
    PacketList(const PacketList&) = delete;
    PacketList& operator=(const PacketList&) = delete;

    void setTimeBase(AVRational timeBase);
    AVRational timeBase() const;

    void push_back(AVPacket* packet);
    void push_front(AVPacket* packet);
    AVPacket* getPacket(bool pop);
    AVPacket* front();
    void forEach(const Visitor& visit);
    void rforEach(const Visitor& visit);
    void remove(int first, int count);
    // Copies of other's packets, in their order, go in front of this queue's; move frees the originals.
    void reverse_push_front(PacketList& other, bool move);
    void clear();
    int computeTimeLength(AVRational timeBase);

    // Kept up to date on every change, so readers never walk the queue.
    int count() const { return m_count.load(); }
    int timeLength() const { return m_timeLength.load(); }
    bool empty() const { return m_count.load() == 0; }

private:
    void updateLocked();

    mutable std::recursive_mutex m_mutex;
    std::list<AVPacket*> m_packets;
    AVRational m_timeBase;
    std::atomic<int32_t> m_count{0};
    std::atomic<int32_t> m_timeLength{0};
};

// Stream index -> queue, under one mutex; the map owns its queues.
class SafeMap {
public:
    SafeMap() = default;
    ~SafeMap();
    SafeMap(const SafeMap&) = delete;
    SafeMap& operator=(const SafeMap&) = delete;

    void safeAdd(int index, PacketList* list);
    PacketList* find(int index) const;
    bool contains(int index) const { return find(index) != nullptr; }
    // Visits the queues in index order; a true answer stops the walk.
    void forEach(const std::function<bool(int, PacketList*)>& visit) const;
    void clearAll();
    void deleteAll();

private:
    mutable std::mutex m_mutex;
    std::map<int, PacketList*> m_lists;
};
