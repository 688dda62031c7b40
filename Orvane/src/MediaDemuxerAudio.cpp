// The audio decode thread: decoding, conversion, tempo, cutting into frames, pacing and the audio events.
#include <soundtouch/SoundTouch.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <exception>
#include <strings.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include "MediaDemuxer.h"
#include "util/AudioUtil.h"
#include "util/StreamUtil.h"
#include "framemanager/FrameFactories.h"
#include "videocommon/MediaLog.h"
#include "videocommon/TextConvert.h"

namespace {

int64_t steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Media milliseconds at a speed, as wall-clock milliseconds (doubles: no float rounding of long times).
int64_t scaledMs(int64_t ms, float speed)
{
    return static_cast<int64_t>(static_cast<double>(ms) / static_cast<double>(speed));
}

int64_t layoutOf(const AVCodecContext* context)
{
    if (context->ch_layout.order == AV_CHANNEL_ORDER_NATIVE && context->ch_layout.u.mask)
        return static_cast<int64_t>(context->ch_layout.u.mask);
    AVChannelLayout fallback{};
    av_channel_layout_default(&fallback, context->ch_layout.nb_channels);
    const int64_t mask = fallback.order == AV_CHANNEL_ORDER_NATIVE ? static_cast<int64_t>(fallback.u.mask) : 0;
    av_channel_layout_uninit(&fallback);
    return mask;
}

int64_t layoutOf(const AVCodecParameters* par)
{
    if (par->ch_layout.order == AV_CHANNEL_ORDER_NATIVE && par->ch_layout.u.mask)
        return static_cast<int64_t>(par->ch_layout.u.mask);
    AVChannelLayout fallback{};
    av_channel_layout_default(&fallback, par->ch_layout.nb_channels);
    const int64_t mask = fallback.order == AV_CHANNEL_ORDER_NATIVE ? static_cast<int64_t>(fallback.u.mask) : 0;
    av_channel_layout_uninit(&fallback);
    return mask;
}

int channelsOf(int64_t layout)
{
    return __builtin_popcountll(static_cast<uint64_t>(layout));
}

// Copies UTF-8 metadata into a zero-filled UTF-32 field of 255 characters, keeping at most 254.
void copyWide(wchar_t* field, const AVDictionary* metadata, const char* key)
{
    const AVDictionaryEntry* entry = av_dict_get(metadata, key, nullptr, 0);
    if (!entry || !entry->value)
        return;
    const std::wstring text = DuvovArevov::Utf8ToWs(entry->value);
    const size_t n = std::min<size_t>(text.size(), 254);
    for (size_t i = 0; i < n; ++i)
        field[i] = text[i];
}

// The class factory's "AudioFrame" record, reached directly: the module's section table is not needed here.
AudioFrame* createAudioFrame()
{
    void* out = nullptr;
    g_siu_factory_AudioFrame.createObject(nullptr, "IAudioFrameBuffer", &out);
    return out ? static_cast<AudioFrame*>(static_cast<zq::md::IAudioFrameBuffer*>(out)) : nullptr;
}

constexpr size_t kTrackListHead = offsetof(zq::md::AudioTrackList, tracks);

}  // namespace

thread_local int MediaDemuxer::t_idleWaitMs = MediaDemuxer::kUntilWoken;

int64_t MediaDemuxer::adjustTime(int64_t time, AVFormatContext* from, AVFormatContext* to)
{
    if (from == to || !from || !to || from->nb_streams == 0 || to->nb_streams == 0)
        return time;
    return time + FirstStreamStartMs(to) - FirstStreamStartMs(from);
}

void MediaDemuxer::audioDecodeThread()
{
    try {
        if (!m_audio)
            m_audio = std::make_unique<AudioThreadState>();
        m_audio->frame = av_frame_alloc();
        runDecodeLoop(*m_audioTasks, m_stopAudioThread, &MediaDemuxer::decodeAudioOnce);
    } catch (const std::exception& e) {
        MediaLog("%s, exception:%s", "audioDecodeThread", e.what());
    }
    if (m_audio) {
        av_frame_free(&m_audio->frame);
        m_audio->resampler.destroy();
    }
}

bool MediaDemuxer::openAudioDecoder(AVFormatContext* format, int index)
{
    AudioThreadState& st = *m_audio;
    const int oldCodec = m_audioCodecContext ? static_cast<int>(m_audioCodecContext->codec_id) : 0;
    avcodec_free_context(&m_audioCodecContext);
    st.codecFormat = format;
    st.codecIndex = index;
    int ret = -1;
    AVCodecContext* context = nullptr;
    AVStream* stream = format && index >= 0 && static_cast<unsigned>(index) < format->nb_streams
                           ? format->streams[index]
                           : nullptr;
    if (stream) {
        const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
        context = avcodec_alloc_context3(codec);
        if (context && avcodec_parameters_to_context(context, stream->codecpar) >= 0) {
            context->pkt_timebase = stream->time_base;
            ret = codec ? avcodec_open2(context, codec, nullptr) : AVERROR_DECODER_NOT_FOUND;
        }
    }
    m_audioCodecContext = context;
    m_audioCodecId = context ? static_cast<int>(context->codec_id) : 0;
    st.justOpened = ret >= 0;
    if (context) {
        zq::md::AudioTrackList info{};
        info.count = 1;
        info.defaultIndex = index;
        info.tracks[0].index = index;
        info.tracks[0].codecId = context->codec_id;
        info.tracks[0].sampleRate = context->sample_rate;
        info.tracks[0].channels = context->ch_layout.nb_channels;
        info.tracks[0].bitRate = static_cast<int32_t>(context->bit_rate & 0xffffffff);
        info.tracks[0].channelLayout = static_cast<int32_t>(layoutOf(context));
        if (format->url)
            std::strncpy(info.url, format->url, sizeof(info.url) - 1);
        callbackEvents(zq::md::MDT_AudioTrackInfo, &info, sizeof(info));
    }
    MediaLog("%s, change audio codec:%d to new codec:%d,channels:%d,layout:%d,ret:%d\n", "audioDecodeThread", oldCodec,
             context ? static_cast<int>(context->codec_id) : 0, context ? context->ch_layout.nb_channels : 0,
             context ? static_cast<int>(layoutOf(context)) : 0, ret);
    if (ret < 0)
        MediaLog("%s,avcodec_open2 ret:%d,fail,audio codec id:%d", "audioDecodeThread", ret,
                 stream ? static_cast<int>(stream->codecpar->codec_id) : 0);
    return ret >= 0;
}

bool MediaDemuxer::decodeAudioOnce()
{
    AudioThreadState& st = *m_audio;
    SafeMap* map = m_audioListsInUse.load();
    const int index = m_audioStreamIndex;
    PacketList* queue = index >= 0 ? map->find(index) : nullptr;
    if (!queue) {
        if (!st.missingLogged) {
            MediaLog("%s,not found audio packets for streamid:%d", "audioDecodeThread", index);
            st.missingLogged = true;
        }
        // Without a queue the other tracks still follow playback, so a later switch starts near it.
        syncAudioPackets(std::max(m_audioClock.load(), m_lastVideoTime.load()));
        if (m_videoStreamIndex < 0 && m_status.hasFlag(MDS_DEMUX_EOF))
            handleBuffering(false);
        return false;
    }
    if (st.missingLogged) {
        MediaLog("%s,found audio packets for streamid:%d", "audioDecodeThread", index);
        st.missingLogged = false;
    }
    const int length = queue->timeLength();
    m_statistic.statAudioPacketLength(length, false);
    {
        std::lock_guard<std::mutex> guard(m_mediaProfileMutex);
        m_mediaProfile.audioQueueDuration = length;
    }
    AVFormatContext* format = m_audioFormatInUse;
    if (st.codecFormat != format || st.codecIndex != index || !m_audioCodecContext) {
        if (!(st.codecFormat == format && st.codecIndex == index && st.openFailed)) {
            // What is held belongs to the old track: it goes out first, as a frame of its own format.
            emitHeldAudio(st.heldTime);
            st.openFailed = !openAudioDecoder(format, index);
        }
    }
    if (queue->empty() && m_status.hasFlag(MDS_DEMUX_EOF) && !st.drained && audioFramesWaiting() <= kMaxWaitingAudioFrames &&
        (m_decodeFlags & zq::md::DECODE_AUDIO))
        drainAudioDecoder(*queue);
    if (!canDecodingAudio(*queue))
        return false;

    AVPacket* packet = queue->getPacket(true);
    if (!packet)
        return true;
    st.drained = false;
    const AVRational tb = queue->timeBase();
    const int64_t raw = PacketTimeMs(packet, tb);
    AVFormatContext* mainFormat = m_formatContext;
    const int64_t t = raw == AV_NOPTS_VALUE ? m_audioClock.load() : adjustTime(raw, format, mainFormat);
    const float speed = m_audioSpeed;
    const int64_t now = steadyMs();
    if (st.origin == 0 || m_audioClock == 0)
        st.origin = now - scaledMs(t, speed);
    if (t > m_audioClock)
        m_audioClock = t;
    if (st.decodeFailed && !st.everDecoded && !st.givenUp && (m_videoStreamIndex < 0 || m_onlyAudio) &&
        now - st.failingSince >= kUndecodableGiveUpMs) {
        // Nothing of a sound-only source decodes: its packets go by at once and the play ends as failed,
        // instead of passing them at the pace of play for the whole length of the source.
        st.givenUp = true;
        MediaLog("%s, no packet of the sound decoded in %lld ms, play failed", "audioDecodeThread",
                 static_cast<long long>(now - st.failingSince));
        if (!m_undecodableReported.exchange(true)) {
            int32_t value = AVERROR_INVALIDDATA;
            callbackEvents(zq::md::MDT_PlayFailed, &value, sizeof(value));
        }
    }
    if (st.decodeFailed && !st.givenUp) {
        int64_t early = st.origin + scaledMs(t, speed) - now;
        if (early > kMaxUndecodableLeadMs) {
            // Broken times would hold the sound (and the end of play) back for as long as they claim.
            st.origin = now - scaledMs(t, speed);
            early = 0;
        }
        if (early > 0) {
            // Undecodable packets pass at the pace of play: sleep until this one is due. The packet goes back
            // without waking anyone, or this thread would wake itself at once and spin.
            queue->push_front(packet);
            t_idleWaitMs = static_cast<int>(std::min<int64_t>(early, kMaxPacedWaitMs));
            return false;
        }
        std::lock_guard<std::mutex> guard(m_mediaProfileMutex);
        ++m_mediaProfile.audioPacketsWhileFailing;
    }
    // The queue has room again: the reader may go on.
    wakeThreads();
    syncAudioPackets(m_audioClock);
    {
        std::lock_guard<std::mutex> guard(m_mediaProfileMutex);
        ++m_mediaProfile.audioPacketsTaken;
        m_mediaProfile.videoTimeAtAudioTake = m_lastVideoTime;
    }
    AVCodecContext* context = m_audioCodecContext;
    if (m_options.audioPassthroughMode && context &&
        IsAudioPassThrough(GetAudioPassthroughSampleFormat(context))) {
        passThroughPacket(packet, format, t);
        av_packet_free(&packet);
        return true;
    }
    decodeAudioPacket(packet, *queue);
    av_packet_free(&packet);
    return true;
}

void MediaDemuxer::passThroughPacket(AVPacket* packet, AVFormatContext* format, int64_t clockTime)
{
    AudioThreadState& st = *m_audio;
    AVCodecContext* context = m_audioCodecContext;
    const int passFormat = GetAudioPassthroughSampleFormat(context);
    const int sampleSize = GetPassThroughSampleSize(passFormat);
    const int layout = static_cast<int>(layoutOf(context));
    if (!st.headerSent) {
        st.headerSent = true;
        notifyAudioHeader();
        zq::md::AudioFormatInfo info{context->sample_rate, layout, passFormat, sampleSize};
        callbackEvents(zq::md::MDT_AudioFormat, &info, sizeof(info));
    }
    AudioFrame* frame = createAudioFrame();
    if (!frame)
        return;
    frame->construct(context->ch_layout.nb_channels, context->sample_rate, sampleSize, layout, passFormat);
    const int64_t time = packet->pts == AV_NOPTS_VALUE
                             ? clockTime
                             : adjustTime(av_rescale_q(packet->pts, format->streams[packet->stream_index]->time_base,
                                                       AVRational{1, 1000}),
                                          format, m_formatContext);
    frame->write(packet->data, packet->size, time);
    if (st.justOpened) {
        frame->m_flags |= 0x1;
        st.justOpened = false;
    }
    {
        std::lock_guard<std::mutex> guard(m_audioFramesMutex);
        m_audioFrames.push_back(frame);
    }
    m_statistic.statDecodeOneAudioFrame();
}

void MediaDemuxer::setAudioDecodeFailed(bool failed, int result, int64_t pts)
{
    AudioThreadState& st = *m_audio;
    if (failed == st.decodeFailed)
        return;
    MediaLog("%s avcodec_decode_audio4 ret:%d,pts:%lld", "audioDecodeThread", result, static_cast<long long>(pts));
    st.decodeFailed = failed;
    if (failed)
        st.failingSince = steadyMs();
    m_status.setFlag(MDS_AUDIO_DECODE_FAILED, failed);
    int32_t value = failed ? 1 : 0;
    callbackEvents(zq::md::MDT_AudioDecodeFail, &value, sizeof(value));
    st.origin = 0;
}

void MediaDemuxer::decodeAudioPacket(AVPacket* packet, PacketList& queue)
{
    AVCodecContext* context = m_audioCodecContext;
    int ret = (context && avcodec_is_open(context)) ? avcodec_send_packet(context, packet) : -1;
    if (ret == AVERROR(EAGAIN)) {
        // The decoder wants its frames taken before it accepts more.
        receiveAudioFrames(packet, queue);
        ret = avcodec_send_packet(context, packet);
    }
    setAudioDecodeFailed(ret < 0, ret, packet->pts);
    if (ret < 0)
        return;
    m_audio->everDecoded = true;
    receiveAudioFrames(packet, queue);
}

void MediaDemuxer::drainAudioDecoder(PacketList& queue)
{
    AudioThreadState& st = *m_audio;
    st.drained = true;
    AVCodecContext* context = m_audioCodecContext;
    if (context && avcodec_is_open(context) && !st.decodeFailed && avcodec_send_packet(context, nullptr) >= 0)
        receiveAudioFrames(nullptr, queue);
    if (context && avcodec_is_open(context))
        avcodec_flush_buffers(context);
    // Whatever the tempo changer and the staging still hold is the end of the stream.
    finishHeldAudio();
}

void MediaDemuxer::receiveAudioFrames(const AVPacket* packet, PacketList& queue)
{
    AudioThreadState& st = *m_audio;
    AVCodecContext* context = m_audioCodecContext;
    AVFrame* frame = st.frame;
    while (avcodec_receive_frame(context, frame) == 0) {
        handleDecodedAudioFrame(frame, packet, queue);
        av_frame_unref(frame);
    }
}

void MediaDemuxer::skipLeadingSamples(AVFrame* frame, int count)
{
    if (count <= 0)
        return;
    const int channels = frame->ch_layout.nb_channels;
    const int bytes = av_get_bytes_per_sample(static_cast<AVSampleFormat>(frame->format));
    const bool planar = av_sample_fmt_is_planar(static_cast<AVSampleFormat>(frame->format)) != 0;
    const int step = count * bytes * (planar ? 1 : channels);
    const int planes = planar ? channels : 1;
    // The buffers stay referenced through frame->buf: only the views onto them move.
    for (int i = 0; i < planes; ++i) {
        if (frame->extended_data && frame->extended_data != frame->data)
            frame->extended_data[i] += step;
        if (i < AV_NUM_DATA_POINTERS && frame->data[i])
            frame->data[i] += step;
    }
    frame->nb_samples -= count;
}

void MediaDemuxer::handleDecodedAudioFrame(AVFrame* frame, const AVPacket* packet, PacketList& queue)
{
    AudioThreadState& st = *m_audio;
    AVCodecContext* context = m_audioCodecContext;
    int64_t time = 0;
    if (packet && packet->dts == AV_NOPTS_VALUE) {
        if (frame->sample_rate <= 0)
            return;
        st.sampleCount += frame->nb_samples;
        time = m_audioClock + st.sampleCount * 1000 / frame->sample_rate;
    } else {
        if (frame->best_effort_timestamp != AV_NOPTS_VALUE)
            time = av_rescale_q(frame->best_effort_timestamp, queue.timeBase(), AVRational{1, 1000});
        else
            time = st.lastFrameTime +
                   (context->sample_rate > 0 ? static_cast<int64_t>(frame->nb_samples) * 1000 / context->sample_rate : 0);
        st.lastFrameTime = time;
        time = adjustTime(time, m_audioFormatInUse, m_formatContext);
        st.sampleCount = 0;
        if (frame->sample_rate <= 0)
            return;
    }
    // Accurate seeking plays nothing before the time the host asked for (not the re-seek position): the frame
    // across it keeps only its samples from there on.
    if (m_options.enableAccurateSeek && time < m_seekStartTime) {
        const int64_t skip = (m_seekStartTime - time) * frame->sample_rate / 1000;
        if (skip >= frame->nb_samples)
            return;
        skipLeadingSamples(frame, static_cast<int>(skip));
        time = m_seekStartTime;
    }
    const int64_t sourceLayout = layoutOf(context);
    if (m_options.followSourceChannelLayout || m_options.audioOutputChannelLayout == 0)
        m_options.audioOutputChannelLayout = static_cast<int32_t>(sourceLayout);
    const int layout = m_options.audioOutputChannelLayout;
    const int optionRate = m_options.audioOutputSampleRate;
    const int rate = optionRate > 0 ? optionRate : frame->sample_rate;
    if (!st.headerSent) {
        st.headerSent = true;
        notifyAudioHeader();
        if (rate > 96000 && m_options.audioOutputFrameSize < 2048)
            m_options.audioOutputFrameSize = 2048;
        const int optionFormat = m_options.audioOutputFormat;
        const int outFormat = optionFormat == -1 ? GetAudioSampleFormat(context->sample_fmt) : optionFormat;
        zq::md::AudioFormatInfo info{rate, layout, outFormat, m_options.audioOutputFrameSize};
        callbackEvents(zq::md::MDT_AudioFormat, &info, sizeof(info));
    }
    if (rate != st.stretchRate || layout != st.stretchLayout) {
        try {
            m_soundTouch->clear();
            m_soundTouch->setChannels(static_cast<unsigned>(std::max(1, channelsOf(layout))));
            m_soundTouch->setSampleRate(static_cast<unsigned>(rate));
        } catch (const std::exception& e) {
            MediaLog("%s exception:%s", "audioDecodeThread", e.what());
        }
        st.stretchRate = rate;
        st.stretchLayout = layout;
    }
    const bool final = m_status.hasFlag(MDS_DEMUX_EOF) && queue.empty();
    appendAudioFrame(frame, time, layout, rate, final, [this](AudioFrame* out) {
        if (m_audio->justOpened) {
            out->m_flags |= 0x1;
            m_audio->justOpened = false;
        }
        m_mediaPlugins->onDecodedFrameBuffer(out);
    });
    m_statistic.statDecodeOneAudioFrame();
}

void MediaDemuxer::appendAudioFrame(AVFrame* frame, int64_t time, int channelLayout, int sampleRate, bool final,
                                    const std::function<void(AudioFrame*)>& onFrame)
{
    AudioThreadState& st = *m_audio;
    AVCodecContext* context = m_audioCodecContext;
    const int optionFormat = m_options.audioOutputFormat;
    const int libFormat = optionFormat == -1 ? GetAudioSampleFormat(context->sample_fmt) : optionFormat;
    const AudioSampleDesc src{layoutOf(context), frame->sample_rate, context->sample_fmt};
    const AudioSampleDesc dst{channelLayout, sampleRate, GetAVSampleFormat(libFormat)};
    if (dst.sampleFormat < 0 || channelLayout == 0)
        return;
    // Bytes held in another format (a new track) leave as their own frame before these join.
    if (st.bytes.GetSize() > 0 &&
        (st.heldLayout != channelLayout || st.heldRate != sampleRate || st.heldFormat != libFormat))
        emitHeldAudio(st.heldTime);
    const uint8_t* samples = nullptr;
    int count = 0;
    if (src == dst) {
        samples = frame->data[0];
        count = frame->nb_samples;
    } else {
        uint8_t* out = nullptr;
        count = st.resampler.resample(src, dst, frame, &out);
        samples = out;
    }
    if (count <= 0 || !samples)
        return;
    const int channels = channelsOf(channelLayout);
    const int bytes = av_get_bytes_per_sample(static_cast<AVSampleFormat>(dst.sampleFormat));
    st.heldLayout = channelLayout;
    st.heldRate = sampleRate;
    st.heldFormat = libFormat;
    st.heldTime = time;
    // Output frames carry the time of their first sample: the oldest held one.
    if (st.bytes.GetSize() == 0)
        st.heldStart = static_cast<double>(time);
    const float speed = m_audioSpeed;
    if (std::fabs(speed - 1.0f) <= 0.005f) {
        st.bytes.AddBuffer(samples, count * channels * bytes);
    } else if (libFormat == zq::md::ASF_S16) {
        stretchS16(reinterpret_cast<const int16_t*>(samples), count, channels, final);
    }
    cutAudioFrames(time, final, onFrame);
}

void MediaDemuxer::stretchS16(const int16_t* samples, int count, int channels, bool flush)
{
    AudioThreadState& st = *m_audio;
    // SoundTouch works on floats here: convert in, and back to 16 bits on the way out.
    const size_t total = static_cast<size_t>(count) * channels;
    st.floatIn.resize(total);
    for (size_t i = 0; i < total; ++i)
        st.floatIn[i] = samples ? samples[i] * (1.0f / 32768.0f) : 0.0f;
    try {
        if (count > 0) {
            m_soundTouch->putSamples(st.floatIn.data(), static_cast<unsigned>(count));
            st.stretchFlushed = false;
        }
        // A second flush would only add more padding after the end.
        if (flush && !st.stretchFlushed) {
            m_soundTouch->flush();
            st.stretchFlushed = true;
        }
    } catch (const std::exception& e) {
        MediaLog("%s,putSamples exception:%s", "appendAudioFrame", e.what());
    }
    const unsigned chunk = 4096;
    st.floatOut.resize(static_cast<size_t>(chunk) * channels);
    st.shortOut.resize(static_cast<size_t>(chunk) * channels);
    for (;;) {
        const unsigned got = m_soundTouch->receiveSamples(st.floatOut.data(), chunk);
        if (got == 0)
            break;
        const size_t n = static_cast<size_t>(got) * channels;
        for (size_t i = 0; i < n; ++i) {
            const float v = std::lrint(st.floatOut[i] * 32768.0f);
            st.shortOut[i] = static_cast<int16_t>(std::clamp(v, -32768.0f, 32767.0f));
        }
        st.bytes.AddBuffer(reinterpret_cast<const uint8_t*>(st.shortOut.data()), static_cast<int>(n * sizeof(int16_t)));
    }
}

void MediaDemuxer::cutAudioFrames(int64_t time, bool final, const std::function<void(AudioFrame*)>& onFrame)
{
    AudioThreadState& st = *m_audio;
    const int channels = channelsOf(st.heldLayout);
    const int bytes = av_get_bytes_per_sample(static_cast<AVSampleFormat>(GetAVSampleFormat(st.heldFormat)));
    const int frameBytes = channels * bytes;
    if (frameBytes <= 0)
        return;
    const int frameSize = m_options.audioOutputFrameSize;
    int need = frameSize * frameBytes;
    if (final) {
        need = st.bytes.GetSize() / frameBytes * frameBytes;
        MediaLog("%s,final audio frame,buf size:%d", "appendAudioFrame", st.bytes.GetSize());
    }
    if (need <= 0 || st.bytes.GetSize() < need)
        return;
    while (st.bytes.GetSize() >= need && need > 0) {
        AudioFrame* frame = createAudioFrame();
        if (!frame)
            return;
        // A short last frame says how many samples it really holds, and only those are amplified.
        const int samples = need / frameBytes;
        frame->construct(channels, st.heldRate, samples, st.heldLayout, st.heldFormat);
        if (st.heldFormat == zq::md::ASF_S16)
            EnhanceAudioVolume(reinterpret_cast<int16_t*>(st.bytes.GetBuffer()), samples, channels,
                               m_options.audioVolumeEnhanceWeight);
        frame->write(st.bytes.GetBuffer(), need, static_cast<int64_t>(st.heldStart));
        st.bytes.PopBuffer(need);
        st.heldStart += samples * 1000.0 * m_audioSpeed.load() / st.heldRate;
        if (onFrame)
            onFrame(frame);
        {
            std::lock_guard<std::mutex> guard(m_audioFramesMutex);
            m_audioFrames.push_back(frame);
            frame->addRef();
        }
        // Media plug-ins get decoded frames once their host exists; the final one is never theirs.
        frame->release();
        if (final)
            break;
        need = frameSize * frameBytes;
    }
}

void MediaDemuxer::emitHeldAudio(int64_t time)
{
    AudioThreadState& st = *m_audio;
    if (st.bytes.GetSize() <= 0)
        return;
    cutAudioFrames(time, true, nullptr);
    st.bytes.Reset();
}

void MediaDemuxer::finishHeldAudio()
{
    AudioThreadState& st = *m_audio;
    if (std::fabs(m_audioSpeed - 1.0f) > 0.005f && st.heldFormat == zq::md::ASF_S16 && st.heldLayout)
        stretchS16(nullptr, 0, channelsOf(st.heldLayout), true);
    emitHeldAudio(st.heldTime);
}

int64_t MediaDemuxer::audioClockTaken()
{
    const int64_t decoded = m_audioClock;
    std::lock_guard<std::mutex> guard(m_audioFramesMutex);
    if (m_audioFrames.empty())
        return decoded;
    return std::min(decoded, m_audioFrames.front()->pts());
}

int MediaDemuxer::audioFramesWaiting()
{
    std::lock_guard<std::mutex> guard(m_audioFramesMutex);
    return static_cast<int>(m_audioFrames.size());
}

bool MediaDemuxer::canDecodingAudio(PacketList& queue)
{
    const int32_t status = m_status.value();
    const bool audioOn = (m_decodeFlags & zq::md::DECODE_AUDIO) != 0;
    if (!(status & MDS_BUFFERING) && !queue.empty() && audioFramesWaiting() <= kMaxWaitingAudioFrames && audioOn)
        return true;
    if (queue.empty())
        handleBuffering(false);
    if ((status & MDS_NO_AUDIO_RENDER_DEVICE) && audioOn && !(status & MDS_BUFFERING)) {
        const int dropped = dropAudioPacketsByTick(queue, m_audioTickBase);
        {
            std::lock_guard<std::mutex> guard(m_mediaProfileMutex);
            m_mediaProfile.audioPacketsDropped += dropped;
        }
        dropAudioFramesByTick(m_audioTickBase);
        // Consumption follows the wall clock: look again soon.
        t_idleWaitMs = 1;
    } else {
        m_audioTickBase = 0;
    }
    // Not decoded, the track still follows the pictures, so its queue does not grow for the whole source.
    if (!audioOn && m_videoStreamIndex >= 0)
        dropAudioPackets(queue, m_lastVideoTime, m_audioFormatInUse);
    if (status & MDS_AUDIO_SOURCE_EOF)
        syncAudioPackets(m_lastVideoTime);
    return false;
}

int MediaDemuxer::dropAudioPacketsByTick(PacketList& queue, int64_t& tickBase)
{
    const float speed = m_audioSpeed;
    const int64_t now = steadyMs();
    AVFormatContext* format = m_audioFormatInUse;
    const AVRational tb = queue.timeBase();
    auto timeOf = [&](AVPacket* packet) {
        const int64_t raw = PacketTimeMs(packet, tb);
        return raw == AV_NOPTS_VALUE ? int64_t(0) : adjustTime(raw, format, m_formatContext);
    };
    if (tickBase == 0) {
        if (AVPacket* head = queue.front()) {
            const int64_t t = timeOf(head);
            if (t != 0)
                tickBase = now - scaledMs(t, speed);
        }
    }
    if (tickBase == 0)
        return 0;
    int count = 0;
    int64_t last = m_audioClock;
    const bool sendClock = m_onlyAudio || isPreferredOperation(zq::md::PREFER_AUDIO_CLOCK_EVENT);
    queue.forEach([&](AVPacket* packet) {
        const int64_t t = timeOf(packet);
        last = t;
        if (now - scaledMs(t, speed) < tickBase)
            return FER_STOP;
        AVPacket* drop = packet;
        av_packet_free(&drop);
        ++count;
        if (sendClock) {
            int64_t value = t;
            callbackEvents(zq::md::MDT_AudioClock, &value, sizeof(value));
        }
        if (t > m_audioClock)
            m_audioClock = t;
        return FER_UNLINK_CONTINUE;
    });
    if (count)
        wakeThreads();
    syncAudioPackets(last);
    return count;
}

void MediaDemuxer::dropAudioFramesByTick(int64_t tickBase)
{
    if (tickBase == 0)
        return;
    const float speed = m_audioSpeed;
    AudioFrame* frame = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_audioFramesMutex);
        if (m_audioFrames.empty())
            return;
        frame = m_audioFrames.front();
        frame->addRef();
    }
    if (steadyMs() - scaledMs(frame->pts(), speed) >= tickBase) {
        bool popped = false;
        {
            std::lock_guard<std::mutex> guard(m_audioFramesMutex);
            if (!m_audioFrames.empty() && m_audioFrames.front() == frame) {
                m_audioFrames.pop_front();
                frame->release();
                popped = true;
            }
        }
        if (popped) {
            std::lock_guard<std::mutex> guard(m_mediaProfileMutex);
            ++m_mediaProfile.audioFramesDropped;
        }
    }
    frame->release();
}

void MediaDemuxer::syncAudioPackets(int64_t time)
{
    SafeMap* map = m_audioListsInUse.load();
    const int current = m_audioStreamIndex;
    AVFormatContext* format = m_audioFormatInUse;
    map->forEach([&](int index, PacketList* queue) {
        if (index != current)
            dropAudioPackets(*queue, time, format);
        return false;
    });
    if (map != &m_audioPacketLists) {
        m_audioPacketLists.forEach([&](int, PacketList* queue) {
            dropAudioPackets(*queue, time, m_formatContext);
            return false;
        });
    }
}

void MediaDemuxer::notifyAudioHeader()
{
    AVCodecContext* context = m_audioCodecContext;
    AVFormatContext* main = m_formatContext;
    zq::md::AudioHeaderInfo info{};
    if (context) {
        info.sampleRate = context->sample_rate;
        info.channels = context->ch_layout.nb_channels;
        info.codecId = context->codec_id;
        info.channelLayout = static_cast<int32_t>(layoutOf(context));
    }
    const int index = m_audioStreamIndex;
    if (main->duration > 0)
        info.duration = main->duration / 1000;
    else if (index >= 0 && static_cast<unsigned>(index) < main->nb_streams &&
             main->streams[index]->duration != AV_NOPTS_VALUE)
        info.duration = av_rescale_q(main->streams[index]->duration, main->streams[index]->time_base,
                                     AVRational{1, 1000});
    callbackEvents(zq::md::MDT_AudioHeader, &info, sizeof(info));
    judgeOnlyAudioMode();
}

void MediaDemuxer::judgeOnlyAudioMode()
{
    const AVFormatContext* main = m_formatContext;
    const bool mp3 = main->iformat && main->iformat->name && strcasecmp(main->iformat->name, "mp3") == 0;
    if (m_videoStreamIndex >= 0 && !mp3 && !m_noVideo)
        return;
    m_onlyAudio = true;
    int32_t value = 1;
    callbackEvents(zq::md::MDT_OnlyAudioMode, &value, sizeof(value));
    MediaLog("%s, MDT_OnlyAudioMode true", "judgeOnlyAudioMode");
}

void MediaDemuxer::flushAudioForSeek()
{
    SafeMap* map = m_audioListsInUse.load();
    map->clearAll();
    if (map != &m_audioPacketLists)
        m_audioPacketLists.clearAll();
    if (m_audioCodecContext && avcodec_is_open(m_audioCodecContext))
        avcodec_flush_buffers(m_audioCodecContext);
    m_soundTouch->clear();
    if (m_audio) {
        m_audio->bytes.Reset();
        m_audio->drained = false;
        m_audio->origin = 0;
        m_audio->sampleCount = 0;
    }
    {
        std::lock_guard<std::mutex> guard(m_audioFramesMutex);
        for (AudioFrame* frame : m_audioFrames)
            frame->release();
        m_audioFrames.clear();
    }
    m_audioTickBase = 0;
    m_audioClock = 0;
    --m_audioFlushPending;
    wakeThreads();
}

void MediaDemuxer::enumAudioTracks(AVFormatContext* format)
{
    if (!format)
        return;
    std::vector<const AVStream*> streams;
    for (unsigned i = 0; i < format->nb_streams; ++i)
        if (format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            streams.push_back(format->streams[i]);
    const size_t size = sizeof(zq::md::AudioTrackList) + streams.size() * sizeof(zq::md::AudioTrack);
    std::vector<uint8_t> block(size, 0);
    auto* list = reinterpret_cast<zq::md::AudioTrackList*>(block.data());
    if (format->url)
        std::strncpy(list->url, format->url, sizeof(list->url) - 1);
    list->count = static_cast<int32_t>(streams.size());
    list->defaultIndex = GetDefaultAudioStream(m_formatContext);
    auto* tracks = reinterpret_cast<zq::md::AudioTrack*>(block.data() + kTrackListHead);
    for (size_t i = 0; i < streams.size(); ++i) {
        const AVStream* stream = streams[i];
        const AVCodecParameters* par = stream->codecpar;
        zq::md::AudioTrack& track = tracks[i];
        track.index = stream->index;
        track.codecId = par->codec_id;
        track.sampleRate = par->sample_rate;
        track.channels = par->ch_layout.nb_channels;
        track.bitRate = static_cast<int32_t>(par->bit_rate & 0xffffffff);
        copyWide(track.title, stream->metadata, "title");
        copyWide(track.language, stream->metadata, "language");
        track.channelLayout = static_cast<int32_t>(layoutOf(par));
    }
    callbackEvents(zq::md::MDT_AudioTracks, block.data(), static_cast<int>(block.size()));
}

void MediaDemuxer::notifyAudioTrackFileFailed(const std::string& path)
{
    zq::md::AudioTrackList list{};
    std::strncpy(list.url, path.c_str(), sizeof(list.url) - 1);
    list.count = -1;
    callbackEvents(zq::md::MDT_AudioTracks, &list, sizeof(list));
}
