#include "SubtitleTracks.h"

extern "C" {
#include <ass/ass.h>
}

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>

#include "Corvex/AppleCorvex.h"
#include "Corvex/AppleLogger.h"
#include "MediaLibraries.h"
#include "SubtitleText.h"

namespace Corvex {
namespace {

// Every path in here starts at readEmbedded or loadFile, which first make sure the libraries are open.
const MediaLibraries& av() { return *mediaLibraries(); }

// The player's own style until the host sends one: white bold text with a dark outline.
CXSubtitleProperty defaultStyle()
{
    CXSubtitleProperty p;
    p.fontAlign = 9;
    p.fontName = "sans-serif";
    p.fontSize = 20;
    p.fontBlod = true;
    p.fontItalic = false;
    p.fontColor = 0xFFFFFF1A;
    p.outlineColor = 0x0000001B;
    p.fontOutLine = true;
    p.fontShadow = 0.5;
    return p;
}

bool isLocalFile(const std::string& path)
{
    struct stat st {};
    return path.find("://") == std::string::npos && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string streamTitle(const AVStream* stream, int ordinal)
{
    if (const AVDictionaryEntry* t = av().av_dict_get(stream->metadata, "title", nullptr, 0); t && *t->value)
        return t->value;
    if (const AVDictionaryEntry* l = av().av_dict_get(stream->metadata, "language", nullptr, 0); l && *l->value) {
        std::string name = AppleCorvex::englishFullname(l->value);
        return name.empty() ? std::string(l->value) : name;
    }
    return "Subtitle " + std::to_string(ordinal);
}

// Decodes the packets of one subtitle stream into a track.
class StreamDecoder {
public:
    ~StreamDecoder() { av().avcodec_free_context(&m_ctx); }

    bool open(const AVStream* stream, ass_library* library, SubtitleTrack& track)
    {
        const AVCodec* codec = av().avcodec_find_decoder(stream->codecpar->codec_id);
        const AVCodecDescriptor* desc = av().avcodec_descriptor_get(stream->codecpar->codec_id);
        if (!codec || !desc)
            return false;
        m_ctx = av().avcodec_alloc_context3(codec);
        if (!m_ctx || av().avcodec_parameters_to_context(m_ctx, stream->codecpar) < 0)
            return false;
        m_ctx->pkt_timebase = stream->time_base;
        if (av().avcodec_open2(m_ctx, codec, nullptr) < 0)
            return false;
        m_codecId = stream->codecpar->codec_id;
        if (desc->props & AV_CODEC_PROP_BITMAP_SUB) {
            track.bitmap = true;
            return true;
        }
        track.ass = ass_new_track(library);
        if (!track.ass)
            return false;
        if (m_ctx->subtitle_header && m_ctx->subtitle_header_size > 0)
            ass_process_codec_private(track.ass, reinterpret_cast<char*>(m_ctx->subtitle_header), m_ctx->subtitle_header_size);
        return true;
    }

    // Decodes one packet into the track; true when the track changed.
    bool decode(AVPacket* packet, SubtitleTrack& track)
    {
        // A text packet past the cap is not even decoded: converting megabytes of markup takes minutes.
        if (track.ass && size_t(packet->size) > SubtitleTracks::kMaxEventBytes) {
            tooLong(size_t(packet->size));
            return false;
        }
        AVSubtitle sub{};
        int got = 0;
        if (av().avcodec_decode_subtitle2(m_ctx, &sub, &got, packet) < 0 || !got)
            return false;
        bool changed = false;
        const int64_t pts = sub.pts != AV_NOPTS_VALUE ? av().av_rescale_q(sub.pts, AV_TIME_BASE_Q, {1, 1000})
                            : packet->pts != AV_NOPTS_VALUE ? av().av_rescale_q(packet->pts, m_ctx->pkt_timebase, {1, 1000})
                                                            : 0;
        if (track.ass) {
            for (unsigned i = 0; i < sub.num_rects; ++i) {
                const char* line = sub.rects[i]->ass;
                if (!line)
                    continue;
                const size_t length = std::strlen(line);
                if (length > SubtitleTracks::kMaxEventBytes) {
                    tooLong(length);
                    continue;
                }
                int64_t duration = sub.end_display_time;
                if (packet->duration > 0)
                    duration = av().av_rescale_q(packet->duration, m_ctx->pkt_timebase, {1, 1000});
                ass_process_chunk(track.ass, const_cast<char*>(line), int(length), pts + sub.start_display_time,
                                  duration);
                changed = true;
                ++m_events;
            }
        } else if (track.bitmap) {
            changed = addBitmapCue(sub, pts, track);
        }
        av().avsubtitle_free(&sub);
        return changed;
    }

    int events() const { return m_events; }

private:
    void tooLong(size_t bytes)
    {
        if (!m_toldTooLong)
            corvexLog("SubtitleTracks, an event of %zu bytes is not shown (more than %zu); further ones are not logged",
                      bytes, SubtitleTracks::kMaxEventBytes);
        m_toldTooLong = true;
    }

    bool addBitmapCue(const AVSubtitle& sub, int64_t pts, SubtitleTrack& track)
    {
        const int64_t start = pts + sub.start_display_time;
        // A cue without an end, or an empty one, ends the cue before it.
        if (!track.cues.empty() && track.cues.back().endMs == INT64_MAX)
            track.cues.back().endMs = std::max(track.cues.back().startMs, start);
        bool changed = !track.cues.empty();
        if (sub.num_rects == 0)
            return changed;
        SubtitleBitmapCue cue;
        cue.startMs = start;
        cue.endMs = sub.end_display_time > sub.start_display_time && sub.end_display_time < 0x7FFFFFFFu
                        ? pts + sub.end_display_time
                        : INT64_MAX;
        cue.canvasWidth = m_ctx->width > 0 ? m_ctx->width : m_codecId == AV_CODEC_ID_DVB_SUBTITLE ? 720 : 720;
        cue.canvasHeight = m_ctx->height > 0 ? m_ctx->height : m_codecId == AV_CODEC_ID_DVB_SUBTITLE ? 576 : 480;
        for (unsigned i = 0; i < sub.num_rects; ++i) {
            const AVSubtitleRect* r = sub.rects[i];
            if (r->type != SUBTITLE_BITMAP || r->w <= 0 || r->h <= 0 || !r->data[0] || !r->data[1])
                continue;
            SubtitleBitmap image;
            image.x = r->x;
            image.y = r->y;
            image.width = r->w;
            image.height = r->h;
            image.indexes.resize(size_t(r->w) * r->h);
            for (int y = 0; y < r->h; ++y)
                std::memcpy(&image.indexes[size_t(y) * r->w], r->data[0] + size_t(y) * r->linesize[0], size_t(r->w));
            const auto* palette = reinterpret_cast<const uint32_t*>(r->data[1]);
            image.palette.assign(256, 0);
            for (int i = 0; i < std::min(r->nb_colors, 256); ++i)
                image.palette[size_t(i)] = palette[i];
            cue.images.push_back(std::move(image));
        }
        if (cue.images.empty())
            return changed;
        auto at = std::upper_bound(track.cues.begin(), track.cues.end(), cue.startMs,
                                   [](int64_t t, const SubtitleBitmapCue& c) { return t < c.startMs; });
        track.cues.insert(at, std::move(cue));
        ++m_events;
        return true;
    }

    AVCodecContext* m_ctx = nullptr;
    AVCodecID m_codecId = AV_CODEC_ID_NONE;
    int m_events = 0;
    bool m_toldTooLong = false;
};

struct MemoryInput {
    const std::string* data;
    size_t pos = 0;
};

int readMemory(void* opaque, uint8_t* buf, int size)
{
    auto* in = static_cast<MemoryInput*>(opaque);
    const size_t n = std::min(size_t(size), in->data->size() - in->pos);
    if (n == 0)
        return AVERROR_EOF;
    std::memcpy(buf, in->data->data() + in->pos, n);
    in->pos += n;
    return int(n);
}

int64_t seekMemory(void* opaque, int64_t offset, int whence)
{
    auto* in = static_cast<MemoryInput*>(opaque);
    if (whence == AVSEEK_SIZE)
        return int64_t(in->data->size());
    int64_t base = whence == SEEK_CUR ? int64_t(in->pos) : whence == SEEK_END ? int64_t(in->data->size()) : 0;
    const int64_t target = base + offset;
    if (target < 0 || target > int64_t(in->data->size()))
        return -1;
    in->pos = size_t(target);
    return target;
}

void freeTrack(SubtitleTrack& track)
{
    if (track.ass)
        ass_free_track(track.ass);
    track.ass = nullptr;
}

}  // namespace

SubtitleTrack::~SubtitleTrack() { freeTrack(*this); }

AssLibrary::AssLibrary() : m_library(ass_library_init())
{
    // Fonts embedded in a medium's attachments are not extracted; libass' own messages stay quiet.
    if (m_library)
        ass_set_message_cb(m_library, [](int, const char*, va_list, void*) {}, nullptr);
}

AssLibrary::~AssLibrary()
{
    if (m_library)
        ass_library_done(m_library);
}

SubtitleStyle::SubtitleStyle() : values(defaultStyle()) {}

SubtitleTracks::SubtitleTracks() : m_library(std::make_shared<AssLibrary>()) {}

SubtitleTracks::~SubtitleTracks()
{
    close();
    for (ass_renderer* r : m_prepared)
        ass_renderer_done(r);
}

void SubtitleTracks::prepareRenderers()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_preparedEver >= 2)
            return;
    }
    while (true) {
        ass_renderer* r = ass_renderer_init(m_library->get());
        if (!r)
            return;
        // Installed fonts through fontconfig; a missing glyph (CJK among them) falls back to a font that has it.
        ass_set_fonts(r, nullptr, "sans-serif", ASS_FONTPROVIDER_AUTODETECT, nullptr, 1);
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_preparedEver >= 2) {
            ass_renderer_done(r);
            return;
        }
        m_prepared.push_back(r);
        ++m_preparedEver;
    }
}

ass_renderer* SubtitleTracks::takePreparedRenderer()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_prepared.empty())
        return nullptr;
    ass_renderer* r = m_prepared.back();
    m_prepared.pop_back();
    return r;
}

void SubtitleTracks::clearLocked()
{
    // A track the worker still renders lives on until that render ends.
    m_tracks.clear();
    m_embeddedCount = 0;
    m_first = m_second = -1;
    m_delay = 0;
    ++m_version;
}

void SubtitleTracks::close()
{
    m_stop = true;
    if (m_reader.joinable())
        m_reader.join();
    std::lock_guard<std::mutex> lock(m_mutex);
    clearLocked();
    m_listing = false;
    m_listed.notify_all();
}

void SubtitleTracks::open(const std::string& mediaPath)
{
    close();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_generation;
        if (!isLocalFile(mediaPath) || !m_library->get())
            return;
        m_listing = true;
    }
    m_stop = false;
    m_reader = std::thread(&SubtitleTracks::readEmbedded, this, mediaPath);
}

void SubtitleTracks::readEmbedded(std::string path)
{
    auto listed = [this] {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_listing = false;
        m_listed.notify_all();
    };
    AVFormatContext* fmt = mediaLibraries() ? av().avformat_alloc_context() : nullptr;
    if (!fmt) {
        listed();
        return;
    }
    fmt->interrupt_callback.callback = [](void* self) { return static_cast<SubtitleTracks*>(self)->m_stop.load() ? 1 : 0; };
    fmt->interrupt_callback.opaque = this;
    // The medium's own streams only: nothing the file names is fetched from elsewhere.
    AVDictionary* options = nullptr;
    av().av_dict_set(&options, "protocol_whitelist", "file", 0);
    const int opened = av().avformat_open_input(&fmt, ("file:" + path).c_str(), nullptr, &options);
    av().av_dict_free(&options);
    if (opened < 0) {
        listed();
        return;
    }
    // Containers whose header names no streams need a look at their packets first.
    if (fmt->nb_streams == 0)
        av().avformat_find_stream_info(fmt, nullptr);

    std::vector<std::unique_ptr<StreamDecoder>> decoders(fmt->nb_streams);
    std::vector<std::shared_ptr<SubtitleTrack>> byStream(fmt->nb_streams);
    bool hasText = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        int ordinal = 0;
        int defaultTrack = -1;
        for (unsigned i = 0; i < fmt->nb_streams; ++i) {
            AVStream* stream = fmt->streams[i];
            if (stream->codecpar->codec_type != AVMEDIA_TYPE_SUBTITLE) {
                stream->discard = AVDISCARD_ALL;
                continue;
            }
            auto track = std::make_shared<SubtitleTrack>();
            track->library = m_library;
            auto decoder = std::make_unique<StreamDecoder>();
            if (!decoder->open(stream, m_library->get(), *track)) {
                corvexLog("SubtitleTracks, stream %u has no usable subtitle decoder", i);
                stream->discard = AVDISCARD_ALL;
                continue;
            }
            track->title = streamTitle(stream, ++ordinal);
            track->streamIndex = int(i);
            if (defaultTrack < 0 && (stream->disposition & AV_DISPOSITION_DEFAULT))
                defaultTrack = int(m_tracks.size());
            byStream[i] = track;
            decoders[i] = std::move(decoder);
            m_tracks.push_back(std::move(track));
        }
        m_embeddedCount = int32_t(m_tracks.size());
        for (const auto& t : m_tracks)
            hasText |= t->ass != nullptr;
        if (!m_tracks.empty() && m_first < 0)
            m_first = defaultTrack >= 0 ? defaultTrack : 0;
        m_listing = false;
        ++m_version;
        m_listed.notify_all();
        corvexLog("SubtitleTracks, %d subtitle streams in the medium", m_embeddedCount);
    }
    if (hasText)
        prepareRenderers();

    AVPacket* packet = av().av_packet_alloc();
    auto lastTell = std::chrono::steady_clock::now();
    bool untold = false;
    while (packet && !m_stop && m_embeddedCount > 0) {
        const int r = av().av_read_frame(fmt, packet);
        if (r == AVERROR(EAGAIN))
            continue;
        if (r < 0)
            break;
        const unsigned index = unsigned(packet->stream_index);
        if (index < decoders.size() && decoders[index]) {
            SubtitleTrack& track = *byStream[index];
            // The worker may be inside a long render of this track: wait for it, but not past a stop.
            bool locked = false;
            while (!m_stop && !(locked = track.lock.try_lock_for(std::chrono::milliseconds(50)))) {
            }
            if (locked) {
                const bool changed = decoders[index]->decode(packet, track);
                track.lock.unlock();
                if (changed) {
                    ++m_version;
                    untold = true;
                }
            }
        }
        av().av_packet_unref(packet);
        if (untold && m_changed && std::chrono::steady_clock::now() - lastTell > std::chrono::milliseconds(250)) {
            m_changed();
            untold = false;
            lastTell = std::chrono::steady_clock::now();
        }
    }
    if (untold && m_changed && !m_stop)
        m_changed();
    av().av_packet_free(&packet);
    decoders.clear();
    av().avformat_close_input(&fmt);
}

std::vector<std::string> SubtitleTracks::titles(int32_t& first, int32_t& second)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_listed.wait_for(lock, std::chrono::milliseconds(2000), [this] { return !m_listing; });
    std::vector<std::string> out;
    for (const auto& t : m_tracks)
        out.push_back(t->title);
    first = m_first;
    second = m_second;
    return out;
}

namespace {

// Subtitle files are opened only by the subtitle formats, and reach no other file or address:
// a file's content never makes the engine fetch anything.
const char* kSubtitleFormats = "aqtitle,ass,jacosub,lrc,microdvd,mpl2,pjs,realtext,sami,scc,srt,stl,subviewer,"
                               "subviewer1,tedcaptions,vplayer,webvtt";
const char* kSubtitleContainers = "matroska,webm,sup,vobsub";

std::string extensionOf(const std::string& path)
{
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string ext = path.substr(dot + 1);
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// Decodes the first subtitle stream of an opened file into the track.
bool decodeFirstStream(AVFormatContext* fmt, ass_library* library, SubtitleTrack& track, std::string& error)
{
    int index = -1;
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
        if (index < 0 && fmt->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_SUBTITLE)
            index = int(i);
        else
            fmt->streams[i]->discard = AVDISCARD_ALL;
    }
    StreamDecoder decoder;
    if (index < 0 || !decoder.open(fmt->streams[index], library, track)) {
        error = "holds no subtitle";
        return false;
    }
    AVPacket* packet = av().av_packet_alloc();
    while (packet && av().av_read_frame(fmt, packet) >= 0) {
        if (packet->stream_index == index)
            decoder.decode(packet, track);
        av().av_packet_unref(packet);
    }
    av().av_packet_free(&packet);
    if (decoder.events() == 0) {
        error = "holds no subtitle";
        return false;
    }
    return true;
}

// Options of every subtitle file open: only the listed formats, only local files.
AVDictionary* openOptions(const char* formats)
{
    AVDictionary* options = nullptr;
    av().av_dict_set(&options, "format_whitelist", formats, 0);
    av().av_dict_set(&options, "protocol_whitelist", "file", 0);
    return options;
}

}  // namespace

bool SubtitleTracks::loadFile(const std::string& path, bool changeSub, std::string& error)
{
    uint64_t generation = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        generation = m_generation;
    }
    if (!mediaLibraries()) {
        error = "cannot be read";
        return false;
    }
    SubtitleText text = readSubtitleText(path);
    const std::string ext = extensionOf(path);
    // Picture subtitles and subtitle containers (.mks, .sup, .idx with its .sub) are read from the file itself.
    const bool container = text.binary || ext == "idx" || ext == "mks" || ext == "sup";
    if (!text.ok && !container) {
        error = text.error;
        return false;
    }
    auto track = std::make_shared<SubtitleTrack>();
    track->library = m_library;
    track->title = path;
    track->path = path;
    bool ok = false;

    if (container) {
        AVFormatContext* fmt = nullptr;
        AVDictionary* options = openOptions(kSubtitleContainers);
        if (av().avformat_open_input(&fmt, ("file:" + path).c_str(), nullptr, &options) < 0) {
            error = text.ok ? "is not a subtitle format" : text.error;
        } else {
            ok = decodeFirstStream(fmt, m_library->get(), *track, error);
            av().avformat_close_input(&fmt);
        }
        av().av_dict_free(&options);
        text.charset = "its container";
    } else {
        MemoryInput input{&text.utf8, 0};
        constexpr int kBuffer = 64 * 1024;
        auto* buffer = static_cast<uint8_t*>(av().av_malloc(kBuffer));
        AVIOContext* io = buffer ? av().avio_alloc_context(buffer, kBuffer, 0, &input, readMemory, nullptr, seekMemory) : nullptr;
        if (!io)
            av().av_free(buffer);
        AVFormatContext* fmt = io ? av().avformat_alloc_context() : nullptr;
        if (!fmt) {
            error = "cannot be read";
        } else {
            fmt->pb = io;
            fmt->flags |= AVFMT_FLAG_CUSTOM_IO;
            AVDictionary* options = openOptions(kSubtitleFormats);
            // The name only hints the format; the bytes come from the converted text.
            if (av().avformat_open_input(&fmt, path.c_str(), nullptr, &options) < 0) {
                error = "is not a subtitle format";
            } else {
                ok = decodeFirstStream(fmt, m_library->get(), *track, error);
                av().avformat_close_input(&fmt);
            }
            av().av_dict_free(&options);
        }
        if (io)
            av().av_freep(&io->buffer);
        av().avio_context_free(&io);
    }
    if (!ok)
        return false;
    prepareRenderers();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (generation != m_generation) {
        // Another medium started while the file was read: it does not belong to that one.
        error = "was read for the medium before";
        return false;
    }
    m_tracks.push_back(std::move(track));
    if (changeSub)
        m_first = int32_t(m_tracks.size()) - 1;
    ++m_version;
    corvexLog("SubtitleTracks, loaded %s as %s", path.c_str(), text.charset.c_str());
    return true;
}

SubtitleSelection SubtitleTracks::selection()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    SubtitleSelection s;
    if (m_first >= 0 && m_first < int32_t(m_tracks.size()))
        s.first = m_tracks[size_t(m_first)];
    if (m_second >= 0 && m_second != m_first && m_second < int32_t(m_tracks.size()))
        s.second = m_tracks[size_t(m_second)];
    s.delay = m_delay;
    s.style = m_style;
    s.marginBottom = m_marginBottom;
    s.marginRight = m_marginRight;
    s.version = m_version;
    return s;
}

void SubtitleTracks::tellChanged()
{
    if (m_changed)
        m_changed();
}

void SubtitleTracks::noteOnScreen(uint64_t version, bool current)
{
    m_onScreenVersion = version;
    m_onScreen = current;
}

bool SubtitleTracks::subtitlesOnScreen() const { return m_onScreen.load() && m_onScreenVersion.load() == m_version.load(); }

bool SubtitleTracks::select(int32_t index, bool second)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (index < -1 || index >= int32_t(m_tracks.size()))
        return false;
    (second ? m_second : m_first) = index;
    ++m_version;
    return true;
}

void SubtitleTracks::setDelay(int32_t ms)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_delay = ms;
    ++m_version;
}

bool SubtitleTracks::setMargins(int32_t bottom, int32_t right)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    bottom = std::max(0, bottom);
    right = std::max(0, right);
    if (bottom == m_marginBottom && right == m_marginRight)
        return false;
    m_marginBottom = bottom;
    m_marginRight = right;
    ++m_version;
    return true;
}

void SubtitleTracks::setStyle(const CXSubtitleProperty& p, uint32_t mask)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    CXSubtitleProperty& v = m_style.values;
    if (mask & CXSubtitleMaskFontName)
        v.fontName = p.fontName;
    if (mask & CXSubtitleMaskFontSize)
        v.fontSize = p.fontSize;
    if (mask & CXSubtitleMaskFontColor)
        v.fontColor = p.fontColor;
    if (mask & CXSubtitleMaskOutlineColor)
        v.outlineColor = p.outlineColor;
    if (mask & CXSubtitleMaskFontBlod)
        v.fontBlod = p.fontBlod;
    if (mask & CXSubtitleMaskFontItalic)
        v.fontItalic = p.fontItalic;
    if (mask & CXSubtitleMaskFontOutLine)
        v.fontOutLine = p.fontOutLine;
    if (mask & CXSubtitleMaskFontAlign)
        v.fontAlign = p.fontAlign;
    if (mask & CXSubtitleMaskFontShadow)
        v.fontShadow = p.fontShadow;
    m_style.setMask |= mask & 0x1FF;
    ++m_version;
}

}  // namespace Corvex
