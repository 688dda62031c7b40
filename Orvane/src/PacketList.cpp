// Packet queues and the stream-index map of audio queues.
#include "PacketList.h"

#include <vector>

int64_t PacketTimeMs(const AVPacket* packet, AVRational timeBase)
{
    if (!packet || timeBase.den == 0)
        return AV_NOPTS_VALUE;
    const int64_t t = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    if (t == AV_NOPTS_VALUE)
        return AV_NOPTS_VALUE;
    return av_rescale_q(t, timeBase, AVRational{1, 1000});
}

PacketList::PacketList(AVRational timeBase) : m_timeBase(timeBase) {}

PacketList::~PacketList()
{
    clear();
}

void PacketList::setTimeBase(AVRational timeBase)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_timeBase = timeBase;
    updateLocked();
}

AVRational PacketList::timeBase() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_timeBase;
}

void PacketList::updateLocked()
{
    m_count = static_cast<int32_t>(m_packets.size());
    int length = 0;
    if (m_packets.size() >= 2) {
        const int64_t first = PacketTimeMs(m_packets.front(), m_timeBase);
        const int64_t last = PacketTimeMs(m_packets.back(), m_timeBase);
        if (first != AV_NOPTS_VALUE && last != AV_NOPTS_VALUE) {
            const int64_t d = last - first;
            length = d > INT32_MAX ? INT32_MAX : (d < INT32_MIN ? INT32_MIN : static_cast<int>(d));
        }
    }
    m_timeLength = length;
}

void PacketList::push_back(AVPacket* packet)
{
    if (!packet)
        return;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_packets.push_back(packet);
    updateLocked();
}

void PacketList::push_front(AVPacket* packet)
{
    if (!packet)
        return;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_packets.push_front(packet);
    updateLocked();
}

AVPacket* PacketList::getPacket(bool pop)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_packets.empty())
        return nullptr;
    AVPacket* packet = m_packets.front();
    if (pop) {
        m_packets.pop_front();
        updateLocked();
    }
    return packet;
}

AVPacket* PacketList::front()
{
    return getPacket(false);
}

void PacketList::forEach(const Visitor& visit)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const size_t before = m_packets.size();
    for (auto it = m_packets.begin(); it != m_packets.end();) {
        const ForEachResult r = visit(*it);
        if (r == FER_UNLINK_STOP || r == FER_UNLINK_CONTINUE)
            it = m_packets.erase(it);
        else
            ++it;
        if (r == FER_STOP || r == FER_UNLINK_STOP)
            break;
    }
    if (m_packets.size() != before)
        updateLocked();
}

void PacketList::rforEach(const Visitor& visit)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const size_t before = m_packets.size();
    for (auto it = m_packets.rbegin(); it != m_packets.rend();) {
        const ForEachResult r = visit(*it);
        if (r == FER_UNLINK_STOP || r == FER_UNLINK_CONTINUE)
            it = std::make_reverse_iterator(m_packets.erase(std::next(it).base()));
        else
            ++it;
        if (r == FER_STOP || r == FER_UNLINK_STOP)
            break;
    }
    if (m_packets.size() != before)
        updateLocked();
}

void PacketList::remove(int first, int count)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (first < 0)
        first = 0;
    if (count <= 0 || static_cast<size_t>(first) >= m_packets.size())
        return;
    auto it = std::next(m_packets.begin(), first);
    while (count-- > 0 && it != m_packets.end()) {
        AVPacket* packet = *it;
        av_packet_free(&packet);
        it = m_packets.erase(it);
    }
    updateLocked();
}

void PacketList::reverse_push_front(PacketList& other, bool move)
{
    if (&other == this)
        return;
    std::vector<AVPacket*> copies;
    {
        std::lock_guard<std::recursive_mutex> lock(other.m_mutex);
        for (AVPacket* packet : other.m_packets) {
            AVPacket* copy = av_packet_clone(packet);
            if (copy)
                copies.push_back(copy);
        }
        if (move) {
            for (AVPacket* packet : other.m_packets)
                av_packet_free(&packet);
            other.m_packets.clear();
            other.updateLocked();
        }
    }
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_packets.insert(m_packets.begin(), copies.begin(), copies.end());
    updateLocked();
}

void PacketList::clear()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (AVPacket* packet : m_packets)
        av_packet_free(&packet);
    m_packets.clear();
    updateLocked();
}

int PacketList::computeTimeLength(AVRational timeBase)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_packets.size() < 2)
        return 0;
    const int64_t first = PacketTimeMs(m_packets.front(), timeBase);
    const int64_t last = PacketTimeMs(m_packets.back(), timeBase);
    if (first == AV_NOPTS_VALUE || last == AV_NOPTS_VALUE)
        return 0;
    return static_cast<int>(last - first);
}

SafeMap::~SafeMap()
{
    deleteAll();
}

void SafeMap::safeAdd(int index, PacketList* list)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_lists.find(index);
    if (it != m_lists.end() && it->second != list)
        delete it->second;
    m_lists[index] = list;
}

PacketList* SafeMap::find(int index) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_lists.find(index);
    return it == m_lists.end() ? nullptr : it->second;
}

void SafeMap::forEach(const std::function<bool(int, PacketList*)>& visit) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& [index, list] : m_lists)
        if (visit(index, list))
            break;
}

void SafeMap::clearAll()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& entry : m_lists)
        entry.second->clear();
}

void SafeMap::deleteAll()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& entry : m_lists)
        delete entry.second;
    m_lists.clear();
}
