// Values of the decoder options with their defaults; filled by setOption.
// Scalars are atomics: the host stores them while the decoder threads read them.
#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "orvane/OrvaneOptions.h"

struct DecoderOptions {
    std::vector<uint8_t> device;                 // MDO_DEVICE
    std::atomic<bool> hardwareDeviceChanged{false};          // set by MDO_DEVICE and a new adaptor index
    std::atomic<int32_t> audioOutputFrameSize{2048};         // MDO_AUDIO_OUTPUT_FRAMESIZE
    std::atomic<int32_t> audioOutputChannelLayout{3};        // MDO_AUDIO_OUTPUT_CHANNEL_LAYOUT
    std::atomic<bool> followSourceChannelLayout{false};      //   set when the layout option is 0
    std::atomic<int32_t> maxVideoFramePoolSize{10};          // MDO_MAX_VIDEO_FRAME_POOL_SIZE
    std::atomic<int32_t> maxDecodedVideoFrameSize{2};        // MDO_MAX_DECODED_VIDEO_FRAME_SIZE
    std::atomic<int32_t> enableDropVideoPackets{1};          // MDO_ENABLE_DROP_VIDEO_PACKETS
    std::atomic<int32_t> outputDebugLog{0};                  // MDO_OUTPUT_DEBUG_LOG
    std::atomic<int32_t> videoDecodeThreadNum{1};            // MDO_VIDEO_DECODE_THREAD_NUM
    std::atomic<int32_t> enableAutoAdaptVideoThreadNum{1};   // MDO_ENABLE_AUTO_ADAPT_VIDEO_THREAD_NUM
    std::atomic<int32_t> maxVideoDecodeThreadNum{6};         // MDO_MAX_VIDEO_DECODE_THREAD_NUM
    std::atomic<int32_t> enableZeroCopyVideoFrame{0};        // MDO_ENABLE_ZERO_COPY_VIDEO_FRAME
    zq::md::VideoFrameAllocator frameAllocator{static_cast<int32_t>(sizeof(zq::md::VideoFrameAllocator)),
                                               nullptr, nullptr, nullptr, nullptr};  // MDO_VIDEO_FRAME_ALLOCATOR
    std::atomic<int32_t> hardwareDecoderType{1};             // MDO_SET_HARDWARE_DECODER_TYPE
    std::atomic<int32_t> graphicAdaptorIndex{0};             // MDO_SET_GRAPHIC_ADAPTOR_INDEX
    std::atomic<int32_t> enableAccurateSeek{1};              // MDO_ENABLE_ACCURATE_SEEK
    std::atomic<int32_t> maxBufferingTime{4000};             // MDO_VIDEO_JITTER_BUFFER_LENGTH, setMaxBufferingTime
    std::atomic<int32_t> switchAudioTrackImmediately{1};     // MDO_SWITCH_AUDIO_TRACK_IMMEDIATELY
    std::atomic<int32_t> demuxPluginFirst{1};                // MDO_DEMUX_PLUGIN_FIRST
    std::wstring pluginDirectory;                // MDO_PLUGIN_LOADING_DIRECTORY
    std::atomic<int32_t> persistentHardwareDecoder{1};       // MDO_PERSISTENT_HARDWARE_DECODER
    std::atomic<float> audioVolumeEnhanceWeight{1.0f};       // MDO_AUDIO_VOLUME_ENHANCE_WEIGHT
    std::atomic<int32_t> dxvaBugWalkaround{0};               // MDO_DXVA_BUG_WALKAROUND
    std::atomic<int32_t> videoProcessing{1};                 // MDO_USE_VIDEO_PROCESSING_FOR_COLOR_CONVERSION (video thread)
    std::atomic<int32_t> selectChapter{-1};                  // MDO_SELECT_CHAPTER
    std::atomic<int64_t> startPlayTime{-1};                  // MDO_START_PLAY_TIME
    std::atomic<int32_t> vaSyncDelta{0};                     // MDO_VA_SYNC_DELTA
    std::atomic<int32_t> accurateFrameTypeConstraint{0};     // MDO_ACCURATE_FRAME_TYPE_CONTRAINT
    std::atomic<int32_t> noDxvaVideoSizeCrop{0};             // MDO_NO_DXVA_VIDEO_SIZE_CROP
    std::atomic<int32_t> noIntrinsicDeinterlace{0};          // MDO_NO_INTRINSIC_DEINTERLACE
    std::atomic<int32_t> drainDelayedVideoFrames{0};         // MDO_DRAIN_DELAYED_VIDEO_FRAMES
    zq::md::HDOutputImage hdOutputSize{0, 0, 0}; // MDO_HD_OUTPUT_IMAGE_SIZE (video thread)
    std::atomic<int32_t> audioOutputSampleRate{0};           // MDO_AUDIO_OUTPUT_SAMPLE_RATE
    std::atomic<int32_t> initHardwareDecoderOnPlay{1};       // MDO_INIT_HARDWARE_DECODER_ON_PLAY
    std::atomic<int32_t> streamOpenTimeoutTime{8000};        // MDO_STREAM_OPEN_TIMEOUT_TIME
    std::atomic<int32_t> audioOutputFormat{1};               // MDO_AUDIO_OUTPUT_FORMAT (audio thread)
    std::atomic<int32_t> enableStreamOpenTimeout{1};         // MDO_ENABLE_STREAM_OPEN_TIMEOUT
    std::atomic<int32_t> enableFastSeek{0};                  // MDO_ENABLE_FAST_SEEK
    std::atomic<bool> audioPassthroughMode{false};           // MDO_AUDIO_PASSTHROUG_MODE
    std::string thumbnailFilePath;               // MDO_THUMBNAIL_FILE_PATH
    std::atomic<bool> videoRenderStart{false};               // MDO_VIDEO_RENDER_START
    std::map<std::string, std::string> avDict;   // MDO_AV_DICT_STRING, applied in key order when opening
};
