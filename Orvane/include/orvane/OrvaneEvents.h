// Event numbers raised on the callback given to IOrvaneEx::open, and the media profile record.
#pragma once
#include <cstdint>

namespace zq::md {

enum OrvaneEvent : int32_t {
    MDT_OpenResult = 0,
    MDT_BeginPlay = 1,
    MDT_BufferingStart = 2,
    MDT_BufferingEnd = 3,
    MDT_ReadBytes = 4,
    MDT_DemuxEof = 5,
    MDT_VideoStreamHeader = 6,
    MDT_AudioStreamHeader = 7,
    MDT_VideoFrame = 8,  // no data: a picture entered the empty ready list
    MDT_VideoInfo = 9,
    MDT_AudioHeader = 10,
    MDT_ServiceDisconnected = 11,
    MDT_VideoDecodeFps = 12,
    MDT_AudioDeviceOpened = 13,
    MDT_AudioError = 14,
    MDT_AudioDeviceRecovered = 15,
    MDT_PlayEnded = 16,
    MDT_DownloadedRanges = 17,
    MDT_StreamFullyCached = 18,
    MDT_ResolutionChanged = 19,
    MDT_HardwareDeviceName = 20,
    MDT_AudioClock = 21,
    MDT_AudioTracks = 22,
    MDT_AudioInit = 23,
    MDT_OnlyAudioMode = 24,
    MDT_HardwareDecoding = 25,
    MDT_VideoThumbnail = 26,
    MDT_AudioTrackInfo = 27,
    MDT_AudioFormat = 28,
    MDT_PluginMessage = 29,
    MDT_SeekCompleted = 30,
    MDT_Bookmarks = 32,
    MDT_AudioSourceEof = 33,
    MDT_Chapters = 34,
    MDT_VideoFramePoolExhausted = 35,
    MDT_AudioDecodeFail = 36,
    MDT_PlayFailed = 37,  // int32 ffmpeg error: reading kept failing where the source had not ended
    MDT_VideoRenderWait = 38,
    MDT_VideoRenderResume = 39,
    MDT_MediaProfile = 40,
    MDT_AttachedPicture = 41,
};

// Results carried by MDT_OpenResult.
enum OpenResult : int32_t {
    OPEN_ABORTED = -2,
    OPEN_TIMEOUT = -1,
    OPEN_FAILED = 0,
    OPEN_OK = 1,
};

// Name length kept in an MDT_PluginMessage block (127 characters and a zero byte).
constexpr int kPluginMessageNameBytes = 128;

#pragma pack(push, 1)
// Data of MDT_MediaProfile.
struct MediaProfile {
    int64_t videoPacketsSent;
    int64_t videoPacketsDropped;
    int64_t lastVideoPacketTime;
    int64_t reserved0;
    int64_t hardwareDecodeFailures;
    int64_t videoFramesDropped;
    int32_t videoQueueDuration;
    int64_t audioPacketsTaken;
    int64_t audioPacketsDropped;
    int64_t videoTimeAtAudioTake;
    int64_t reserved1;
    int64_t audioPacketsWhileFailing;
    int64_t audioFramesDropped;
    int32_t audioQueueDuration;
    int32_t reserved2;
};
#pragma pack(pop)
static_assert(sizeof(MediaProfile) == 108);

#pragma pack(push, 1)
// Data of MDT_AudioHeader.
struct AudioHeaderInfo {
    int32_t sampleRate;
    int32_t channels;
    int64_t duration;
    int32_t codecId;
    int32_t channelLayout;
};
// Data of MDT_AudioFormat: what the audio frames will carry.
struct AudioFormatInfo {
    int32_t sampleRate;
    int32_t channelLayout;
    int32_t sampleFormat;
    int32_t samplesPerFrame;
};
// One audio stream in MDT_AudioTracks and MDT_AudioTrackInfo; texts are zero-filled UTF-32.
struct AudioTrack {
    int32_t index;
    int32_t codecId;
    int32_t sampleRate;
    int32_t channels;
    int32_t bitRate;
    wchar_t title[255];
    wchar_t language[255];
    int32_t channelLayout;
};
// Head of MDT_AudioTracks / MDT_AudioTrackInfo; `count` AudioTrack records follow (count -1: the file failed).
struct AudioTrackList {
    char url[1024];
    int32_t count;
    int32_t defaultIndex;
    AudioTrack tracks[1];
};
#pragma pack(pop)
static_assert(sizeof(AudioHeaderInfo) == 24);
static_assert(sizeof(AudioFormatInfo) == 16);
static_assert(sizeof(AudioTrack) == 2064);
static_assert(sizeof(AudioTrackList) == 3096);

}  // namespace zq::md
