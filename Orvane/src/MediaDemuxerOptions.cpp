// setOption: every option number this decoder handles, with the size of its data checked.
#include <cstring>
#include <string>

#include "MediaDemuxer.h"
#include "videocommon/MediaLog.h"
#include "videocommon/TextConvert.h"

namespace {

const char* const kSetOption = "setOption";

template <class T>
bool readValue(const void* data, int size, T& out)
{
    if (!data || size < static_cast<int>(sizeof(T)))
        return false;
    std::memcpy(&out, data, sizeof(T));
    return true;
}

// Text of at most `size` bytes, ending at the first zero byte if there is one.
bool readText(const void* data, int size, std::string& out)
{
    if (!data || size <= 0)
        return false;
    auto* text = static_cast<const char*>(data);
    out.assign(text, strnlen(text, static_cast<size_t>(size)));
    return true;
}

bool readWideText(const void* data, int size, std::wstring& out)
{
    if (!data || size < static_cast<int>(sizeof(wchar_t)))
        return false;
    auto* text = static_cast<const wchar_t*>(data);
    const size_t most = static_cast<size_t>(size) / sizeof(wchar_t);
    size_t length = 0;
    while (length < most && text[length] != L'\0')
        ++length;
    out.assign(text, length);
    return true;
}

std::string trimSpaces(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

}  // namespace

bool MediaDemuxer::setAvDictString(const std::string& text)
{
    const size_t colon = text.find(':');
    if (colon == std::string::npos)
        return true;
    const std::string key = trimSpaces(text.substr(0, colon));
    const std::string value = trimSpaces(text.substr(colon + 1));
    m_options.avDict[key] = value;
    MediaLog("%s,MDO_AV_DICT_STRING,%s:%s", kSetOption, key.c_str(), value.c_str());
    return true;
}

bool MediaDemuxer::setOption(zq::md::OrvaneOptions option, void* data, int size)
{
    using namespace zq::md;
    // Idle threads sleep until woken: whatever this option changes, they look at it again.
    struct WakeOnReturn {
        MediaDemuxer* self;
        ~WakeOnReturn() { self->wakeThreads(); }
    } wake{this};
    const auto refuse = [option] {
        MediaLog("%s, invalid data for option:%d", kSetOption, static_cast<int>(option));
        return false;
    };
    // Plain int32 options: stored at once and logged with the option's name.
    const auto storeInt = [&](std::atomic<int32_t>& field, const char* name) {
        int32_t value = 0;
        if (!readValue(data, size, value))
            return refuse();
        field = value;
        MediaLog("%s, %s, value:%d", kSetOption, name, value);
        return true;
    };

    int32_t value = 0;
    switch (option) {
    case MDO_DEVICE: {
        if (size < 0 || (size > 0 && !data))
            return refuse();
        auto* bytes = static_cast<const uint8_t*>(data);
        m_options.device.assign(bytes, bytes + size);
        // Read as a device path text: it always ends, whatever the caller gave.
        if (!m_options.device.empty())
            m_options.device.push_back(0);
        m_options.hardwareDeviceChanged = true;
        MediaLog("%s, MDO_DEVICE, value:%p", kSetOption, data);
        return true;
    }
    case MDO_AUDIO_OUTPUT_FRAMESIZE:
        return storeInt(m_options.audioOutputFrameSize, "MDO_AUDIO_OUTPUT_FRAMESIZE");
    case MDO_AUDIO_OUTPUT_CHANNEL_LAYOUT:
        if (!storeInt(m_options.audioOutputChannelLayout, "MDO_AUDIO_OUTPUT_CHANNEL_LAYOUT"))
            return false;
        if (m_options.audioOutputChannelLayout.load() == 0)
            m_options.followSourceChannelLayout = true;
        return true;
    case MDO_MAX_VIDEO_FRAME_POOL_SIZE:
        return storeInt(m_options.maxVideoFramePoolSize, "MDO_MAX_VIDEO_FRAME_POOL_SIZE");
    case MDO_MAX_DECODED_VIDEO_FRAME_SIZE:
        return storeInt(m_options.maxDecodedVideoFrameSize, "MDO_MAX_DECODED_VIDEO_FRAME_SIZE");
    case MDO_ENABLE_DROP_VIDEO_PACKETS:
        return storeInt(m_options.enableDropVideoPackets, "MDO_ENABLE_DROP_VIDEO_PACKETS");
    case MDO_OUTPUT_DEBUG_LOG:
        return storeInt(m_options.outputDebugLog, "MDO_OUTPUT_DEBUG_LOG");
    case MDO_VIDEO_DECODE_THREAD_NUM:
        return storeInt(m_options.videoDecodeThreadNum, "MDO_VIDEO_DECODE_THREAD_NUM");
    case MDO_ENABLE_AUTO_ADAPT_VIDEO_THREAD_NUM:
        return storeInt(m_options.enableAutoAdaptVideoThreadNum, "MDO_ENABLE_AUTO_ADAPT_VIDEO_THREAD_NUM");
    case MDO_MAX_VIDEO_DECODE_THREAD_NUM:
        return storeInt(m_options.maxVideoDecodeThreadNum, "MDO_MAX_VIDEO_DECODE_THREAD_NUM");
    case MDO_ENABLE_ZERO_COPY_VIDEO_FRAME:
        return storeInt(m_options.enableZeroCopyVideoFrame, "m_enableZeroCopyVideoFrame");
    case MDO_VIDEO_FRAME_ALLOCATOR: {
        if (!data || size <= 0)
            return refuse();
        // The stored record's own size field bounds the copy, and so may a caller's smaller record.
        int bound = m_options.frameAllocator.size;
        if (bound < 0)
            bound = 0;
        int count = size < bound ? size : bound;
        if (count > static_cast<int>(sizeof(VideoFrameAllocator)))
            count = sizeof(VideoFrameAllocator);
        std::memcpy(&m_options.frameAllocator, data, static_cast<size_t>(count));
        return true;
    }
    case MDO_SET_HARDWARE_DECODER_TYPE:
        return storeInt(m_options.hardwareDecoderType, "MDO_SET_HARDWARE_DECODER_TYPE");
    case MDO_SET_GRAPHIC_ADAPTOR_INDEX: {
        const int32_t old = m_options.graphicAdaptorIndex;
        if (!storeInt(m_options.graphicAdaptorIndex, "MDO_SET_GRAPHIC_ADAPTOR_INDEX"))
            return false;
        if (old != m_options.graphicAdaptorIndex)
            m_options.hardwareDeviceChanged = true;
        return true;
    }
    case MDO_ENABLE_ACCURATE_SEEK:
        return storeInt(m_options.enableAccurateSeek, "MDO_ENABLE_ACCURATE_SEEK");
    case MDO_SELECT_AUDIO_TRACK:
        if (!readValue(data, size, value))
            return refuse();
        MediaLog("%s, MDO_SELECT_AUDIO_TRACK, value:%d", kSetOption, value);
        m_demuxTasks->queueTask([this, value] { selectAudioTrack(value); });
        return true;
    case MDO_VIDEO_JITTER_BUFFER_LENGTH:
        return storeInt(m_options.maxBufferingTime, "MDO_VIDEO_JITTER_BUFFER_LENGTH");
    case MDO_SWITCH_AUDIO_TRACK_IMMEDIATELY:
        return storeInt(m_options.switchAudioTrackImmediately, "MDO_SWITCH_AUDIO_TRACK_IMMEDIATELY");
    case MDO_DEMUX_PLUGIN_FIRST:
        return storeInt(m_options.demuxPluginFirst, "MDO_DEMUX_PLUGIN_FIRST");
    case MDO_PLUGIN_LOADING_DIRECTORY: {
        std::wstring directory;
        if (!readWideText(data, size, directory))
            return refuse();
        m_options.pluginDirectory = directory;
        MediaLog("%s, MDO_PLUGIN_LOADING_DIRECTORY, value:%s", kSetOption,
                 DuvovArevov::WsToUtf8(directory).c_str());
        return true;
    }
    case MDO_REQUEST_VIDEO_THUMBNAIL: {
        RequestVideoThumbnail request{};
        if (!readValue(data, size, request))
            return refuse();
        MediaLog("%s, MDO_REQUEST_VIDEO_THUMBNAIL, pts:%lldms,width:%d,height:%d", kSetOption,
                 static_cast<long long>(request.pts), request.width, request.height);
        requestThumbnail(request);
        return true;
    }
    case MDO_NO_AUDIO_RENDER_DEVICE:
        if (!readValue(data, size, value))
            return refuse();
        m_status.setFlag(MDS_NO_AUDIO_RENDER_DEVICE, value != 0);
        MediaLog("%s, MDO_NO_AUDIO_RENDER_DEVICE, value:%d", kSetOption, value);
        return true;
    case MDO_REVERT_TO_LAST_KEYFRAME:
        m_status.setFlag(MDS_KEYFRAME_TO_CUR);
        MediaLog("%s, MDO_REVERT_TO_LAST_KEYFRAME", kSetOption);
        return true;
    case MDO_PERSISTENT_HARDWARE_DECODER:
        return storeInt(m_options.persistentHardwareDecoder, "MDO_PERSISTENT_HARDWARE_DECODER");
    case MDO_AUDIO_VOLUME_ENHANCE_WEIGHT: {
        float weight = 1.0f;
        if (!readValue(data, size, weight))
            return refuse();
        m_options.audioVolumeEnhanceWeight = weight;
        MediaLog("%s, MDO_AUDIO_VOLUME_ENHANCE_WEIGHT, value:%.2f", kSetOption, weight);
        return true;
    }
    case MDO_DXVA_BUG_WALKAROUND:
        return storeInt(m_options.dxvaBugWalkaround, "MDO_DXVA_BUG_WALKAROUND");
    case MDO_USE_VIDEO_PROCESSING_FOR_COLOR_CONVERSION:
        if (!readValue(data, size, value))
            return refuse();
        MediaLog("%s, MDO_USE_VIDEO_PROCESSING_FOR_COLOR_CONVERSION, value:%d", kSetOption, value);
        m_videoTasks->queueTask([this, value] {
            if (value == m_options.videoProcessing.load())
                return;
            m_options.videoProcessing = value;
            destroyVideoFrames(false);
        });
        return true;
    case MDO_SELECT_AUDIO_TRACK_SOURCE:
    case MDO_OPEN_AUDIO_TRACK_FILE: {
        std::string path;
        if (!readValue(data, size, value) || !readText(static_cast<const char*>(data) + sizeof(int32_t),
                                                       size - static_cast<int>(sizeof(int32_t)), path))
            return refuse();
        if (option == MDO_OPEN_AUDIO_TRACK_FILE) {
            MediaLog("%s,MDO_OPEN_AUDIO_TRACK_FILE, file:%s,switch:%d", kSetOption, path.c_str(), value);
            m_demuxTasks->queueTask([this, path, value] { openAudioTrackFile(path, value != 0); });
        } else {
            MediaLog("%s, MDO_SELECT_AUDIO_TRACK_SOURCE, value:%d,file:%s", kSetOption, value, path.c_str());
            m_demuxTasks->queueTask([this, path, value] { selectAudioTrackSource(value, path); });
        }
        return true;
    }
    case MDO_SELECT_CHAPTER:
        if (!readValue(data, size, value))
            return refuse();
        m_options.selectChapter = value;
        m_thumbnail.setChapter(value);
        MediaLog("%s,MDO_SELECT_CHAPTER,val:%d", kSetOption, value);
        return true;
    case MDO_START_PLAY_TIME: {
        int64_t start = -1;
        if (!readValue(data, size, start))
            return refuse();
        m_options.startPlayTime = start;
        MediaLog("%s,MDO_START_PLAY_TIME,val:%lld", kSetOption, static_cast<long long>(start));
        return true;
    }
    case MDO_VA_SYNC_DELTA:
        return storeInt(m_options.vaSyncDelta, "MDO_VA_SYNC_DELTA");
    case MDO_ACCURATE_FRAME_TYPE_CONTRAINT:
        return storeInt(m_options.accurateFrameTypeConstraint, "MDO_ACCURATE_FRAME_TYPE_CONTRAINT");
    case MDO_NO_DXVA_VIDEO_SIZE_CROP:
        return storeInt(m_options.noDxvaVideoSizeCrop, "MDO_NO_DXVA_VIDEO_SIZE_CROP");
    case MDO_NO_INTRINSIC_DEINTERLACE:
        return storeInt(m_options.noIntrinsicDeinterlace, "MDO_NO_INTRINSIC_DEINTERLACE");
    case MDO_DRAIN_DELAYED_VIDEO_FRAMES:
        return storeInt(m_options.drainDelayedVideoFrames, "MDO_DRAIN_DELAYED_VIDEO_FRAMES");
    case MDO_HD_OUTPUT_IMAGE_SIZE: {
        HDOutputImage image{};
        if (!readValue(data, size, image))
            return refuse();
        MediaLog("%s, MDO_HD_OUTPUT_IMAGE_SIZE, width:%d,height:%d", kSetOption, image.width, image.height);
        m_videoTasks->queueTask([this, image] {
            if (m_options.noIntrinsicDeinterlace && m_sawInterlaced) {
                MediaLog("%s can not change output size in no intrinsic deinterlace mode", "changeHDOutputSize");
                return;
            }
            m_options.hdOutputSize = image;
        });
        return true;
    }
    case MDO_AUDIO_OUTPUT_SAMPLE_RATE:
        return storeInt(m_options.audioOutputSampleRate, "MDO_AUDIO_OUTPUT_SAMPLE_RATE");
    case MDO_INIT_HARDWARE_DECODER_ON_PLAY:
        return storeInt(m_options.initHardwareDecoderOnPlay, "MDO_INIT_HARDWARE_DECODER_ON_PLAY");
    case MDO_STREAM_OPEN_TIMEOUT_TIME:
        return storeInt(m_options.streamOpenTimeoutTime, "MDO_STREAM_OPEN_TIMEOUT_TIME");
    case MDO_AUDIO_OUTPUT_FORMAT:
        if (!readValue(data, size, value))
            return refuse();
        m_audioTasks->queueTask([this, value] {
            m_options.audioOutputFormat = value;
            MediaLog("%s, MD0_AUDIO_OUTPUT_FORMAT, value:%d", kSetOption, value);
        });
        return true;
    case MDO_ENABLE_STREAM_OPEN_TIMEOUT:
        return storeInt(m_options.enableStreamOpenTimeout, "MDO_ENABLE_STREAM_OPEN_TIMEOUT");
    case MDO_ENABLE_FAST_SEEK:
        return storeInt(m_options.enableFastSeek, "MDO_ENABLE_FAST_SEEK");
    case MDO_AUDIO_PASSTHROUG_MODE:
        if (!readValue(data, size, value))
            return refuse();
        m_options.audioPassthroughMode = value != 0;
        MediaLog("%s, MDO_AUDIO_PASSTHROUG_MODE, value:%d", kSetOption, value);
        return true;
    case MDO_THUMBNAIL_FILE_PATH: {
        std::string path;
        if (!readText(data, size, path))
            return refuse();
        m_options.thumbnailFilePath = path;
        MediaLog("%s,MDO_THUMBNAIL_FILE_PATH,data:%s", kSetOption, path.c_str());
        return true;
    }
    case MDO_VIDEO_RENDER_START:
        m_options.videoRenderStart = true;
        MediaLog("%s,MDO_VIDEO_RENDER_START", kSetOption);
        return true;
    case MDO_AV_DICT_STRING: {
        std::string text;
        if (!readText(data, size, text))
            return refuse();
        return setAvDictString(text);
    }
    default:
        MediaLog("%s, unknown option:%d", kSetOption, static_cast<int>(option));
        return false;
    }
}
