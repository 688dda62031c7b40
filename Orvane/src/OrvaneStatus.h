// Status bits of a decoder object, shared by all its threads.
#pragma once
#include <atomic>
#include <cstdint>

enum OrvaneStatus : int32_t {
    MDS_EXIT = 0x1,
    MDS_OPEN_TIMEOUT = 0x2,
    MDS_BUFFERING = 0x4,
    MDS_DEMUX_EOF = 0x8,
    MDS_PLAY_ENDED = 0x10,
    MDS_SEEKING = 0x20,
    MDS_SEEKED = 0x40,
    MDS_HARDWARE_DECODE = 0x80,
    MDS_BEGIN_PLAY_SENT = 0x100,
    MDS_QUERY_FIRST_SEEKED_FRAME = 0x400,
    MDS_NO_AUDIO_RENDER_DEVICE = 0x800,
    MDS_KEYFRAME_TO_CUR = 0x1000,
    MDS_HARDWARE_DECODER_INITED = 0x2000,
    MDS_SEEK_FLUSH_PENDING = 0x4000,
    MDS_AUDIO_SOURCE_EOF = 0x8000,
    MDS_ZEROCOPY_BUFFER_MISSED = 0x10000,
    MDS_VIDEO_FRAME_DECODED = 0x20000,
    MDS_DYNAMIC_ADDED_AUDIO_STREAM = 0x40000,
    MDS_AUDIO_DECODE_FAILED = 0x80000,
    MDS_WAIT_FIRST_KEYFRAME = 0x100000,
    MDS_INTERRUPTED = 0x200000,
    MDS_ZEROCOPY_NOT_SUPPORT = 0x400000,
    MDS_PACKET_DRAIN = 0x1000000,
};

// The status word: every change wakes the decoder's idle threads, since they sleep with no time-out until
// something they wait for changes.
class StatusWord {
public:
    using Wake = void (*)(void* context);

    explicit StatusWord(int32_t initial = 0) : m_bits(initial) {}
    // Set once, before any other thread reads the word.
    void setWakeFunction(Wake wake, void* context)
    {
        m_wake = wake;
        m_context = context;
    }

    void setFlag(int32_t bits)
    {
        if ((m_bits.fetch_or(bits) & bits) != bits)
            wake();
    }
    void setFlag(int32_t bits, bool on) { on ? setFlag(bits) : unsetFlag(bits); }
    // Sets `bits` unless one of `unless` is set, in one step; true when this call set them.
    bool setFlagUnless(int32_t bits, int32_t unless)
    {
        int32_t seen = m_bits.load();
        do {
            if ((seen & unless) || (seen & bits) == bits)
                return false;
        } while (!m_bits.compare_exchange_weak(seen, seen | bits));
        wake();
        return true;
    }
    void unsetFlag(int32_t bits)
    {
        if (m_bits.fetch_and(~bits) & bits)
            wake();
    }
    // One read of the whole word: two tests in a row may see different words.
    int32_t value() const { return m_bits.load(); }
    bool hasFlag(int32_t bits) const { return (value() & bits) != 0; }
    bool hasAllFlags(int32_t bits) const { return (value() & bits) == bits; }

private:
    void wake()
    {
        if (m_wake)
            m_wake(m_context);
    }

    std::atomic<int32_t> m_bits;
    Wake m_wake = nullptr;
    void* m_context = nullptr;
};
