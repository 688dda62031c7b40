// Option numbers passed to IOrvaneEx::setOption and the records some of them carry.
#pragma once
#include <cstdint>

namespace zq::md {

enum OrvaneOptions : int32_t {
    MDO_DEVICE = 0,
    MDO_AUDIO_OUTPUT_FRAMESIZE = 1,
    MDO_AUDIO_OUTPUT_CHANNEL_LAYOUT = 2,
    MDO_MAX_VIDEO_FRAME_POOL_SIZE = 3,
    MDO_MAX_DECODED_VIDEO_FRAME_SIZE = 4,
    MDO_ENABLE_DROP_VIDEO_PACKETS = 5,
    MDO_OUTPUT_DEBUG_LOG = 6,
    MDO_VIDEO_DECODE_THREAD_NUM = 7,
    MDO_ENABLE_AUTO_ADAPT_VIDEO_THREAD_NUM = 8,
    MDO_MAX_VIDEO_DECODE_THREAD_NUM = 9,
    MDO_ENABLE_ZERO_COPY_VIDEO_FRAME = 10,
    MDO_VIDEO_FRAME_ALLOCATOR = 11,
    MDO_SET_HARDWARE_DECODER_TYPE = 12,
    MDO_SET_GRAPHIC_ADAPTOR_INDEX = 13,
    MDO_ENABLE_ACCURATE_SEEK = 14,
    MDO_SET_AUDIO_RENDER_DEVICE = 15,
    MDO_SELECT_AUDIO_TRACK = 16,
    MDO_VIDEO_JITTER_BUFFER_LENGTH = 17,
    MDO_SWITCH_AUDIO_TRACK_IMMEDIATELY = 18,
    MDO_DEMUX_PLUGIN_FIRST = 19,
    MDO_PLUGIN_LOADING_DIRECTORY = 20,
    MDO_REQUEST_VIDEO_THUMBNAIL = 21,
    MDO_NO_AUDIO_RENDER_DEVICE = 22,
    MDO_REVERT_TO_LAST_KEYFRAME = 23,
    MDO_PERSISTENT_HARDWARE_DECODER = 24,
    MDO_AUDIO_VOLUME_ENHANCE_WEIGHT = 25,
    MDO_DXVA_BUG_WALKAROUND = 26,
    MDO_USE_VIDEO_PROCESSING_FOR_COLOR_CONVERSION = 27,
    MDO_SELECT_AUDIO_TRACK_SOURCE = 28,
    MDO_OPEN_AUDIO_TRACK_FILE = 29,
    MDO_SELECT_CHAPTER = 30,
    MDO_SHOW_NEXT_FRAME = 31,
    MDO_START_PLAY_TIME = 32,
    MDO_ENABLE_VA_SYNC = 33,
    MDO_VA_SYNC_DELTA = 34,
    MDO_PAUSE_AUDIO_PLAY = 35,
    MDO_ACCURATE_FRAME_TYPE_CONTRAINT = 36,
    MDO_NO_DXVA_VIDEO_SIZE_CROP = 37,
    MDO_NO_INTRINSIC_DEINTERLACE = 38,
    MDO_DRAIN_DELAYED_VIDEO_FRAMES = 39,
    MDO_HD_OUTPUT_IMAGE_SIZE = 40,
    MDO_AUDIO_OUTPUT_SAMPLE_RATE = 41,
    MDO_SET_AUDIO_EQ_VALUE = 42,
    MDO_INIT_HARDWARE_DECODER_ON_PLAY = 43,
    MDO_STREAM_OPEN_TIMEOUT_TIME = 44,
    MDO_AUDIO_OUTPUT_FORMAT = 45,
    MDO_VIDEO_RENDER_FEEDBACK = 46,
    MDO_ENABLE_DYNAMIC_VA_SYNC_ADJUST = 47,
    MDO_ENABLE_STREAM_OPEN_TIMEOUT = 48,
    MDO_ENABLE_FAST_SEEK = 49,
    MDO_AUDIO_PASSTHROUG_MODE = 50,
    MDO_RESET_AUDIO_DEVICE = 51,
    MDO_CHANGE_AUDIO_PLAYER_TYPE = 52,
    MDO_AUDIO_PLAYER_OPTION = 53,
    MDO_THUMBNAIL_FILE_PATH = 54,
    MDO_VIDEO_RENDER_START = 55,
    MDO_AV_DICT_STRING = 56,
};

enum HardwareDecoderType : int32_t {
    HDT_NONE = 0,
    HDT_DEFAULT = 1,
};

#pragma pack(push, 1)
// Data of MDO_VIDEO_FRAME_ALLOCATOR: the host allocates the pictures of the software decoder.
struct VideoFrameAllocator {
    int32_t size;  // bytes of this record the decoder may copy (36)
    void* user;
    // Returns 0 when it served the request, 1 when zero copy cannot be used.
    int (*alloc)(int bufferSize, int width, int height, int lineSize, int format, void* user,
                 void** descriptor);
    void (*free)(void* user, void* descriptor);
    void (*reset)(void* user);
};

// Data of MDO_REQUEST_VIDEO_THUMBNAIL.
struct RequestVideoThumbnail {
    int32_t width;   // 0: the decoded frame's width
    int32_t height;  // 0: the decoded frame's height
    int64_t pts;     // ms
    int32_t exact;   // non-zero: first frame at or after pts
    int32_t keep;    // non-zero: queue behind the others; 0: newest only
    int32_t userValue;  // handed back as the picture's read position
    uint8_t spare[4];
};

// Data of MDO_HD_OUTPUT_IMAGE_SIZE.
struct HDOutputImage {
    int32_t width;
    int32_t height;
    int32_t third;
};
#pragma pack(pop)
static_assert(sizeof(VideoFrameAllocator) == 36);
static_assert(sizeof(RequestVideoThumbnail) == 32);
static_assert(sizeof(HDOutputImage) == 12);

}  // namespace zq::md
