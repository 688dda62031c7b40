// A host of the decoder for playback tests: records events, pulls frames, waits on conditions.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "OrvaneModuleHost.h"
#include "zqtest/MediaTimeline.h"

struct PlaybackEvent {
    int event;
    int size;
    std::vector<uint8_t> data;
    int32_t intValue() const
    {
        int32_t v = 0;
        if (data.size() >= 4)
            std::memcpy(&v, data.data(), 4);
        return v;
    }
};

class PlaybackRecorder {
public:
    static void callback(zq::md::OrvaneEvent event, void* data, int size, void* user)
    {
        auto* self = static_cast<PlaybackRecorder*>(user);
        PlaybackEvent e{event, size, {}};
        if (data && size > 0)
            e.data.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        std::lock_guard<std::mutex> guard(self->m_mutex);
        self->m_events.push_back(std::move(e));
        self->m_changed.notify_all();
    }

    std::vector<PlaybackEvent> events()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_events;
    }
    std::vector<PlaybackEvent> eventsOf(int event)
    {
        std::vector<PlaybackEvent> out;
        for (auto& e : events())
            if (e.event == event)
                out.push_back(e);
        return out;
    }
    size_t count(int event) { return eventsOf(event).size(); }
    // Waits (generously) until an event of that number has arrived.
    bool waitFor(int event, std::chrono::seconds limit = std::chrono::seconds(60))
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, limit, [&] {
            for (auto& e : m_events)
                if (e.event == event)
                    return true;
            return false;
        });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<PlaybackEvent> m_events;
};

// Frame times of a file's first video stream as ffprobe decodes them, in ms.
inline std::vector<int64_t> probeFrameTimes(const std::string& path)
{
    return zqtest::probeVideoFrameTimes(path);
}

// Mean luma of a centred 16x16 box of an 8-bit planar picture.
inline double centreLuma(zq::md::IVideoFrameBuffer* frame)
{
    int size = 0;
    const uint8_t* data = frame->buffer(&size);
    const int w = frame->width(), h = frame->height(), pitch = frame->pitch();
    if (!data || w < 16 || h < 16 || size < pitch * h)
        return -1;
    double sum = 0;
    for (int y = h / 2 - 8; y < h / 2 + 8; ++y)
        for (int x = w / 2 - 8; x < w / 2 + 8; ++x)
            sum += data[y * pitch + x];
    return sum / 256;
}

struct PulledFrame {
    int64_t pts;
    int width;
    int height;
    int colorFormat;
    int bits;
    int pitch;
};

class PlaybackTest : public OrvaneModuleHost {
protected:
    void TearDown() override
    {
        if (decoder)
            decoder->release();
        decoder = nullptr;
        OrvaneModuleHost::TearDown();
    }

    void makeDecoder()
    {
        decoder = create();
        ASSERT_NE(decoder, nullptr);
        decoder->setHardwareDecode(false);
        // The host takes frames as fast as it can: late-packet dropping would tie the frames seen to the
        // machine's load. The option stops only the non-reference drop; whole GOPs far behind the sound go
        // whatever it says, so this host also sets the sound-to-picture offset so far that no picture is late.
        int32_t noDrop = 0;
        ASSERT_TRUE(decoder->setOption(zq::md::MDO_ENABLE_DROP_VIDEO_PACKETS, &noDrop, sizeof(noDrop)));
        setInt(zq::md::MDO_VA_SYNC_DELTA, kNeverLateMs);
    }
    static constexpr int32_t kNeverLateMs = 1 << 30;
    void setInt(zq::md::OrvaneOptions option, int32_t value)
    {
        ASSERT_TRUE(decoder->setOption(option, &value, sizeof(value)));
    }
    void open(const std::string& url)
    {
        ASSERT_TRUE(decoder->open(url.c_str(), &PlaybackRecorder::callback, &recorder));
    }
    int openResult()
    {
        if (!recorder.waitFor(zq::md::MDT_OpenResult))
            return 99;
        return recorder.eventsOf(zq::md::MDT_OpenResult).front().intValue();
    }

    // Takes one frame the way a host does; `before` tells how many seek completions had come before the call.
    bool pullOne(PulledFrame& out)
    {
        zq::md::IFrameBuffer* frame = decoder->getFrameBuffer(true);
        if (!frame)
            return false;
        auto* video = static_cast<zq::md::IVideoFrameBuffer*>(frame);
        out = PulledFrame{frame->pts(), video->width(), video->height(), video->colorFormat(),
                          video->bitsPerChannel(), video->pitch()};
        if (inspectFrame)
            inspectFrame(video);
        decoder->popFrameBuffer(true);
        frame->release();
        return true;
    }

    // Takes the sound behind the picture at videoPts (the decoder's audio clock runs ahead of the sound taken by
    // the frames it keeps ready); one frame at a time regardless when pictures have stalled.
    void takeSound(int64_t videoPts, bool stalled)
    {
        while (zq::md::IFrameBuffer* audio = decoder->getFrameBuffer(false)) {
            const bool due = stalled || audio->pts() <= videoPts - 400;
            if (due)
                decoder->popFrameBuffer(false);
            audio->release();
            if (!due || stalled)
                break;
        }
    }

    // Pulls every frame until `stop` holds, with a generous limit against hangs.
    std::vector<PulledFrame> pullUntil(const std::function<bool()>& stop,
                                       std::chrono::seconds limit = std::chrono::seconds(120))
    {
        std::vector<PulledFrame> frames;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        int64_t lastPts = INT64_MIN / 2;
        auto lastPicture = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() < deadline) {
            // Sound is taken too, as a host plays it. The decoder's audio clock runs ahead of the sound taken by
            // the frames it keeps ready, so sound is taken behind the pictures, or alone when none come.
            takeSound(lastPts, std::chrono::steady_clock::now() - lastPicture > std::chrono::milliseconds(20));
            PulledFrame f{};
            if (pullOne(f)) {
                frames.push_back(f);
                lastPts = f.pts;
                lastPicture = std::chrono::steady_clock::now();
                continue;
            }
            if (stop())
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return frames;
    }
    std::vector<PulledFrame> pullToEnd()
    {
        return pullUntil([&] { return recorder.count(zq::md::MDT_PlayEnded) > 0; });
    }

    zq::md::IOrvaneEx* decoder = nullptr;
    PlaybackRecorder recorder;
    // Sees each picture pullOne takes, before it goes back to the decoder.
    std::function<void(zq::md::IVideoFrameBuffer*)> inspectFrame;
};
