#include "AudioOutput.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "Corvex/AppleLogger.h"
#include "SoundTap.h"

namespace Corvex {
namespace {

std::mutex g_sdlMutex;
int g_openDevices = 0;
bool g_sdlReady = false;
bool g_dummyForced = false;

int64_t steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Audio subsystem for the process; on failure the dummy driver takes over, with a log line.
bool ensureSdlAudio()
{
    if (g_sdlReady)
        return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        g_sdlReady = true;
        corvexLog("AudioOutput, SDL audio driver:%s", SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?");
        return true;
    }
    corvexLog("AudioOutput, SDL audio init failed (%s), falling back to the dummy driver", SDL_GetError());
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        g_sdlReady = true;
        g_dummyForced = true;
        return true;
    }
    corvexLog("AudioOutput, SDL dummy audio driver failed too: %s", SDL_GetError());
    return false;
}

}  // namespace

std::string AudioOutput::driverName()
{
    std::lock_guard<std::mutex> lock(g_sdlMutex);
    const char* name = g_sdlReady ? SDL_GetCurrentAudioDriver() : nullptr;
    return name ? name : "";
}

AudioOutput::~AudioOutput() { close(); }

bool AudioOutput::isOpen() const
{
    std::lock_guard<std::mutex> lock(m_deviceMutex);
    return m_device != 0 || m_suspended;
}

bool AudioOutput::configure(int sampleRate, int channels, int sampleFormat)
{
    std::lock_guard<std::mutex> lock(m_deviceMutex);
    bool same = sampleRate == m_rate && channels == m_channels && sampleFormat == m_format;
    if ((m_device || m_suspended) && same)
        return true;
    bool paused;
    {
        std::lock_guard<std::mutex> pcm(m_mutex);
        paused = m_paused;
    }
    if ((m_suspended || (paused && !m_device)) && sampleRate > 0 && channels > 0 &&
        (sampleFormat == 1 || sampleFormat == 4)) {
        // Paused: the device opens for this format at resume.
        closeLocked();
        m_suspended = true;
        m_rate = sampleRate;
        m_channels = channels;
        m_format = sampleFormat;
        m_bytesPerFrame = channels * (sampleFormat == 1 ? 2 : 4);
        return true;
    }
    closeLocked();
    return openLocked(sampleRate, channels, sampleFormat);
}

bool AudioOutput::openLocked(int sampleRate, int channels, int sampleFormat)
{
    if (sampleRate <= 0 || channels <= 0 || (sampleFormat != 1 && sampleFormat != 4))
        return false;

    std::lock_guard<std::mutex> sdl(g_sdlMutex);
    if (!ensureSdlAudio())
        return false;
    SDL_AudioSpec want{};
    want.freq = sampleRate;
    want.format = sampleFormat == 1 ? AUDIO_S16SYS : AUDIO_F32SYS;
    want.channels = static_cast<Uint8>(channels);
    want.samples = 1024;
    want.callback = &AudioOutput::sdlCallback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // The decoder already converts to what we ask; SDL must not change the format.
    SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!dev && !g_dummyForced && g_openDevices == 0) {
        corvexLog("AudioOutput, no audio device opens (%s), falling back to the dummy driver", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        g_sdlReady = false;
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
            g_sdlReady = true;
            g_dummyForced = true;
            dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        }
    }
    if (!dev) {
        // No device for this engine (none on the machine, or a driver that opens only one at a time while
        // another engine still holds it): the sound is timed by the clock without being heard, so that it
        // still lasts as long as the medium.
        corvexLog("AudioOutput, cannot open an audio device: %s; the sound is timed without being heard", SDL_GetError());
        return openSilentLocked(sampleRate, channels, sampleFormat);
    }
    ++g_openDevices;
    m_device = dev;
    m_rate = sampleRate;
    m_channels = channels;
    m_format = sampleFormat;
    m_bytesPerFrame = channels * (sampleFormat == 1 ? 2 : 4);
    m_latencyMs = have.samples > 0 ? have.samples * 1000.0 / have.freq : 0;
    corvexLog("AudioOutput, opened %d Hz, %d channels, format:%d, buffer:%d samples, driver:%s", have.freq, have.channels,
              sampleFormat, have.samples, SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?");
    SDL_PauseAudioDevice(m_device, 0);
    return true;
}

void AudioOutput::close()
{
    std::lock_guard<std::mutex> lock(m_deviceMutex);
    closeLocked();
    m_suspended = false;
}

bool AudioOutput::openSilentLocked(int sampleRate, int channels, int sampleFormat)
{
    m_rate = sampleRate;
    m_channels = channels;
    m_format = sampleFormat;
    m_bytesPerFrame = channels * (sampleFormat == 1 ? 2 : 4);
    constexpr int kSamples = 1024;
    m_latencyMs = kSamples * 1000.0 / sampleRate;
    m_silentRun = true;
    m_device = kSilentDevice;
    const int bytes = kSamples * m_bytesPerFrame;
    const auto period = std::chrono::nanoseconds(static_cast<int64_t>(kSamples * 1e9 / sampleRate));
    m_silentThread = std::thread([this, bytes, period] {
        std::vector<uint8_t> buffer(static_cast<size_t>(bytes));
        auto next = std::chrono::steady_clock::now();
        while (m_silentRun.load()) {
            fill(buffer.data(), bytes);
            next += period;
            // After a long stall the clock is not made up for in a burst.
            const auto now = std::chrono::steady_clock::now();
            if (next < now - 4 * period)
                next = now;
            std::unique_lock<std::mutex> lock(m_silentMutex);
            m_silentWake.wait_until(lock, next, [this] { return !m_silentRun.load(); });
        }
    });
    return true;
}

void AudioOutput::closeLocked()
{
    if (!m_device)
        return;
    if (m_device == kSilentDevice) {
        {
            std::lock_guard<std::mutex> lock(m_silentMutex);
            m_silentRun = false;
        }
        m_silentWake.notify_all();
        if (m_silentThread.joinable())
            m_silentThread.join();
        m_device = 0;
        return;
    }
    SDL_CloseAudioDevice(m_device);  // waits for the callback to end
    m_device = 0;
    std::lock_guard<std::mutex> sdl(g_sdlMutex);
    --g_openDevices;
}

void AudioOutput::push(const uint8_t* data, int bytes, int64_t ptsMs, float speed)
{
    if (!data || bytes <= 0 || !m_bytesPerFrame)
        return;
    Chunk c;
    c.pcm.assign(data, data + bytes);
    c.ptsMs = ptsMs;
    c.msPerByte = (speed > 0 ? speed : 1.0) * 1000.0 / (static_cast<double>(m_rate) * m_bytesPerFrame);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queuedMs += bytes * c.msPerByte;
    m_chunks.push_back(std::move(c));
}

int64_t AudioOutput::queuedMs() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int64_t>(m_queuedMs);
}

bool AudioOutput::queueEmpty() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_chunks.empty();
}

void AudioOutput::flush()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_chunks.clear();
    m_queuedMs = 0;
    m_anchored = false;
    m_awaitAnchor = false;
    m_heard.reset();
}

void AudioOutput::setPaused(bool paused)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (paused == m_paused)
            return;
        // Paused, the position holds where it was heard (or where an earlier pause left it).
        if (paused && m_anchored && !m_awaitAnchor)
            m_frozenMs = m_heard.position(steadyNs());
        m_paused = paused;
        // After a resume the position stays where it was until the device asks for samples again.
        m_awaitAnchor = m_anchored;
    }
    std::lock_guard<std::mutex> lock(m_deviceMutex);
    if (paused) {
        if (!m_device)
            return;
        // A paused SDL device still wakes its thread for every buffer of silence: close it.
        if (m_device != kSilentDevice)
            SDL_PauseAudioDevice(m_device, 1);
        closeLocked();
        m_suspended = true;
    } else if (m_suspended) {
        m_suspended = false;
        if (!openLocked(m_rate, m_channels, m_format))
            corvexLog("AudioOutput, the device did not reopen after the pause");
    }
}

void AudioOutput::setVolume(int volume) { m_volume = std::clamp(volume, 0, 200); }

bool AudioOutput::flowing(int64_t nowNs) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_device.load() && !m_paused)
        return false;
    if (!m_anchored)
        return false;
    if (m_paused || m_awaitAnchor)
        return true;
    return nowNs - m_lastRealNs < 250'000'000;
}

bool AudioOutput::playedPosition(int64_t nowNs, int64_t& positionMs) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_anchored)
        return false;
    double pos = (m_paused || m_awaitAnchor) ? m_frozenMs : m_heard.position(nowNs);
    positionMs = static_cast<int64_t>(pos);
    return true;
}

void AudioOutput::sdlCallback(void* user, uint8_t* stream, int len) { static_cast<AudioOutput*>(user)->fill(stream, len); }

void AudioOutput::fill(uint8_t* stream, int len)
{
    int64_t now = steadyNs();
    int written = 0;
    bool first = true;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        double span = 0, firstMs = 0, speed = 1;
        while (written < len && !m_chunks.empty()) {
            Chunk& c = m_chunks.front();
            size_t take = std::min<size_t>(len - written, c.pcm.size() - c.offset);
            if (first) {
                firstMs = c.ptsMs + c.offset * c.msPerByte;
                speed = c.msPerByte * m_bytesPerFrame * m_rate / 1000.0;
                first = false;
            }
            std::memcpy(stream + written, c.pcm.data() + c.offset, take);
            span += take * c.msPerByte;
            m_queuedMs -= take * c.msPerByte;
            c.offset += take;
            written += static_cast<int>(take);
            if (c.offset >= c.pcm.size())
                m_chunks.pop_front();
        }
        if (written > 0) {
            if (m_awaitAnchor)
                m_heard.restart();
            m_heard.handed(now, firstMs, span, speed, m_latencyMs);
            m_lastRealNs = now;
            m_anchored = true;
            m_awaitAnchor = false;
        }
        if (m_chunks.empty())
            m_queuedMs = 0;
    }
    if (written < len)
        std::memset(stream + written, 0, len - written);

    int volume = m_volume.load();
    if (volume != 100 && written > 0) {
        if (m_format == 1) {
            auto* s = reinterpret_cast<int16_t*>(stream);
            int n = written / 2;
            for (int i = 0; i < n; ++i) {
                int v = s[i] * volume / 100;
                s[i] = static_cast<int16_t>(std::clamp(v, -32768, 32767));
            }
        } else {
            auto* s = reinterpret_cast<float*>(stream);
            int n = written / 4;
            float g = volume / 100.f;
            for (int i = 0; i < n; ++i)
                s[i] = std::clamp(s[i] * g, -1.f, 1.f);
        }
    }
    m_bytesPlayed += written;
    // What the device plays from this buffer is heard one device buffer after the hand-over.
    passToSoundTap(CXSoundBuffer{stream, len, m_rate, m_channels, m_format,
                                 now + static_cast<int64_t>(m_latencyMs * 1e6)});
}

}  // namespace Corvex
