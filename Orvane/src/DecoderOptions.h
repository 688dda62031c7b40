// Values of the decoder options with their defaults; filled by setOption.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "orvane/OrvaneOptions.h"

struct DecoderOptions {
    std::vector<uint8_t> device;                 // MDO_DEVICE
    bool hardwareDeviceChanged = false;          // set by MDO_DEVICE and a new adaptor index
    int32_t audioOutputFrameSize = 2048;         // MDO_AUDIO_OUTPUT_FRAMESIZE
    int32_t audioOutputChannelLayout = 3;        // MDO_AUDIO_OUTPUT_CHANNEL_LAYOUT
    bool followSourceChannelLayout = false;      //   set when the layout option is 0
    int32_t maxVideoFramePoolSize = 10;          // MDO_MAX_VIDEO_FRAME_POOL_SIZE
    int32_t maxDecodedVideoFrameSize = 2;        // MDO_MAX_DECODED_VIDEO_FRAME_SIZE
    int32_t enableDropVideoPackets = 1;          // MDO_ENABLE_DROP_VIDEO_PACKETS
    int32_t outputDebugLog = 0;                  // MDO_OUTPUT_DEBUG_LOG
    int32_t videoDecodeThreadNum = 1;            // MDO_VIDEO_DECODE_THREAD_NUM
    int32_t enableAutoAdaptVideoThreadNum = 1;   // MDO_ENABLE_AUTO_ADAPT_VIDEO_THREAD_NUM
    int32_t maxVideoDecodeThreadNum = 6;         // MDO_MAX_VIDEO_DECODE_THREAD_NUM
    int32_t enableZeroCopyVideoFrame = 0;        // MDO_ENABLE_ZERO_COPY_VIDEO_FRAME
    zq::md::VideoFrameAllocator frameAllocator{static_cast<int32_t>(sizeof(zq::md::VideoFrameAllocator)),
                                               nullptr, nullptr, nullptr, nullptr};  // MDO_VIDEO_FRAME_ALLOCATOR
    int32_t hardwareDecoderType = 1;             // MDO_SET_HARDWARE_DECODER_TYPE
    int32_t graphicAdaptorIndex = 0;             // MDO_SET_GRAPHIC_ADAPTOR_INDEX
    int32_t enableAccurateSeek = 1;              // MDO_ENABLE_ACCURATE_SEEK
    int32_t maxBufferingTime = 4000;             // MDO_VIDEO_JITTER_BUFFER_LENGTH, setMaxBufferingTime
    int32_t switchAudioTrackImmediately = 1;     // MDO_SWITCH_AUDIO_TRACK_IMMEDIATELY
    int32_t demuxPluginFirst = 1;                // MDO_DEMUX_PLUGIN_FIRST
    std::wstring pluginDirectory;                // MDO_PLUGIN_LOADING_DIRECTORY
    int32_t persistentHardwareDecoder = 1;       // MDO_PERSISTENT_HARDWARE_DECODER
    float audioVolumeEnhanceWeight = 1.0f;       // MDO_AUDIO_VOLUME_ENHANCE_WEIGHT
    int32_t dxvaBugWalkaround = 0;               // MDO_DXVA_BUG_WALKAROUND
    int32_t videoProcessing = 1;                 // MDO_USE_VIDEO_PROCESSING_FOR_COLOR_CONVERSION (video thread)
    int32_t selectChapter = -1;                  // MDO_SELECT_CHAPTER
    int64_t startPlayTime = -1;                  // MDO_START_PLAY_TIME
    int32_t vaSyncDelta = 0;                     // MDO_VA_SYNC_DELTA
    int32_t accurateFrameTypeConstraint = 0;     // MDO_ACCURATE_FRAME_TYPE_CONTRAINT
    int32_t noDxvaVideoSizeCrop = 0;             // MDO_NO_DXVA_VIDEO_SIZE_CROP
    int32_t noIntrinsicDeinterlace = 0;          // MDO_NO_INTRINSIC_DEINTERLACE
    int32_t drainDelayedVideoFrames = 0;         // MDO_DRAIN_DELAYED_VIDEO_FRAMES
    zq::md::HDOutputImage hdOutputSize{0, 0, 0}; // MDO_HD_OUTPUT_IMAGE_SIZE (video thread)
    int32_t audioOutputSampleRate = 0;           // MDO_AUDIO_OUTPUT_SAMPLE_RATE
    int32_t initHardwareDecoderOnPlay = 1;       // MDO_INIT_HARDWARE_DECODER_ON_PLAY
    int32_t streamOpenTimeoutTime = 8000;        // MDO_STREAM_OPEN_TIMEOUT_TIME
    int32_t audioOutputFormat = 1;               // MDO_AUDIO_OUTPUT_FORMAT (audio thread)
    int32_t enableStreamOpenTimeout = 1;         // MDO_ENABLE_STREAM_OPEN_TIMEOUT
    int32_t enableFastSeek = 0;                  // MDO_ENABLE_FAST_SEEK
    bool audioPassthroughMode = false;           // MDO_AUDIO_PASSTHROUG_MODE
    std::string thumbnailFilePath;               // MDO_THUMBNAIL_FILE_PATH
    bool videoRenderStart = false;               // MDO_VIDEO_RENDER_START
    std::map<std::string, std::string> avDict;   // MDO_AV_DICT_STRING, applied in key order when opening
};
