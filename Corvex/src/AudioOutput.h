// Sound of one engine through an SDL2 audio device: a short PCM queue fed by the engine, the
// volume applied in the device callback, and the played position (the media time being heard,
// i.e. the time of the samples handed over minus the device latency).
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "HeardClock.h"

namespace Corvex {

class AudioOutput {
public:
    AudioOutput() = default;
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Opens (or reopens for another format) a device; sampleFormat: 1 S16, 4 float. Where no device
    // opens, not even on the dummy driver, a silent sink takes the samples at their rate; false only
    // for a format it cannot take.
    bool configure(int sampleRate, int channels, int sampleFormat);
    // True while a device is open, or set aside by a pause and reopened at resume.
    bool isOpen() const;
    void close();

    // Queues PCM whose first sample is at media time ptsMs; `speed` media ms pass per wall ms.
    void push(const uint8_t* data, int bytes, int64_t ptsMs, float speed);
    // Media ms held in the queue (not yet handed to the device).
    int64_t queuedMs() const;
    bool queueEmpty() const;
    // Forgets queued PCM and the position (after a seek); the clock waits for the next samples.
    void flush();

    // Pausing closes the device, so that its thread costs nothing while paused; the queued PCM
    // and the position stay, and resuming opens it again for the same format.
    void setPaused(bool paused);
    void setVolume(int volume);  // 0 to 200; 100 leaves the samples as they are

    // Played position in ms; false when the device is not playing real samples.
    bool playedPosition(int64_t nowNs, int64_t& positionMs) const;
    // True while the device has been fed real samples recently.
    bool flowing(int64_t nowNs) const;
    int64_t bytesPlayed() const { return m_bytesPlayed.load(); }
    // One device buffer in wall ms: samples handed over now are heard about that much later (0: no device yet).
    double bufferMs() const
    {
        std::lock_guard<std::mutex> lock(m_deviceMutex);
        return m_latencyMs;
    }

    static std::string driverName();

private:
    static void sdlCallback(void* user, uint8_t* stream, int len);
    // With m_deviceMutex held.
    bool openLocked(int sampleRate, int channels, int sampleFormat);
    // A sink that takes the samples at their rate and plays them nowhere.
    bool openSilentLocked(int sampleRate, int channels, int sampleFormat);
    void closeLocked();
    void fill(uint8_t* stream, int len);

    struct Chunk {
        std::vector<uint8_t> pcm;
        size_t offset = 0;
        int64_t ptsMs = 0;
        double msPerByte = 0;  // media ms per byte
    };

    // Guards the device and its format; never taken by the device callback, so that closing
    // (which waits for the callback) cannot deadlock with it.
    mutable std::mutex m_deviceMutex;
    std::atomic<uint32_t> m_device{0};
    static constexpr uint32_t kSilentDevice = 0xFFFFFFFFu;  // SDL never hands out this id
    std::atomic<bool> m_silentRun{false};
    std::thread m_silentThread;
    std::mutex m_silentMutex;
    std::condition_variable m_silentWake;
    bool m_suspended = false;  // closed by a pause; m_rate, m_channels, m_format say what to reopen
    int m_rate = 0;
    int m_channels = 0;
    int m_format = 0;
    int m_bytesPerFrame = 0;
    double m_latencyMs = 0;  // one device buffer, wall ms

    mutable std::mutex m_mutex;
    std::deque<Chunk> m_chunks;
    double m_queuedMs = 0;
    bool m_paused = false;
    bool m_anchored = false;
    bool m_awaitAnchor = false;
    mutable HeardClock m_heard;
    int64_t m_lastRealNs = 0;
    double m_frozenMs = 0;
    std::atomic<int> m_volume{100};
    std::atomic<int64_t> m_bytesPlayed{0};
};

}  // namespace Corvex
