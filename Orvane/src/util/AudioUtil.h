// Sample-format mapping between ffmpeg and the library, pass-through sizes, volume gain.
#pragma once
#include <cstdint>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/samplefmt.h>
}

int GetAudioSampleFormat(AVSampleFormat format);
int GetAVSampleFormat(int format);
int GetAudioPassthroughSampleFormat(const AVCodecContext* context);
bool IsAudioPassThrough(int format);
int GetPassThroughSampleSize(int format);
// Multiplies frames × channels interleaved samples by gain, clamped to 16 bits.
void EnhanceAudioVolume(int16_t* samples, int frames, int channels, float gain);
