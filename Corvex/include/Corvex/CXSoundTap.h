// A look at the sound as the audio device receives it, for measuring tools: every buffer the
// engine hands to a device (volume applied), with the moment its first sample is heard (the
// hand-over plus the device's latency), on the steady clock. Process-wide; costs nothing unset.
#pragma once
#include <cstdint>
#include <functional>

namespace Corvex {

struct CXSoundBuffer {
    const uint8_t* pcm = nullptr;  // interleaved samples
    int bytes = 0;
    int sampleRate = 0;
    int channels = 0;
    int sampleFormat = 0;  // 1: signed 16-bit, 4: 32-bit float
    int64_t heardAtNs = 0; // steady clock, first sample of the buffer
};

// Called on the device's thread, so it must be quick; an empty function removes the tap.
void setSoundTap(std::function<void(const CXSoundBuffer&)> tap);

}  // namespace Corvex
