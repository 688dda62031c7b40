#include "util/PictureBufferPool.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

namespace {
// Planes start on this boundary, as wide as the widest vector loads the codec library uses.
constexpr std::size_t kPlaneAlign = 64;
// After each plane, the over-read allowance the codec library's own pool leaves.
constexpr std::size_t kPlanePadding = 16 + kPlaneAlign - 1;
// The picture's bookkeeping sits in front of its first plane, in the same mapping.
constexpr std::size_t kHeaderBytes = 64;

std::size_t alignUp(std::size_t value, std::size_t to)
{
    return (value + to - 1) / to * to;
}

struct Layout {
    int format = -1;
    int codec = 0;
    int width = 0;   // aligned as the decoder asked
    int height = 0;
    int linesize[4] = {0, 0, 0, 0};
    std::size_t offset[4] = {0, 0, 0, 0};
    bool plane[4] = {false, false, false, false};
    std::size_t bytes = 0;  // planes and padding, without the header

    bool same(int f, int c, int w, int h) const { return format == f && codec == c && width == w && height == h; }
};

// The plane layout the codec library's default allocator would give this aligned size: line sizes
// widened until each meets the decoder's alignment, every plane padded.
bool makeLayout(AVPixelFormat format, int width, int height, const int* lineAlign, Layout& out)
{
    int lines[4] = {0, 0, 0, 0};
    int tryWidth = width;
    for (int attempt = 0; attempt < 32; ++attempt) {
        if (av_image_fill_linesizes(lines, format, tryWidth) < 0)
            return false;
        bool unaligned = false;
        for (int i = 0; i < 4; ++i)
            if (lineAlign[i] > 0 && lines[i] % lineAlign[i] != 0)
                unaligned = true;
        if (!unaligned)
            break;
        if (attempt == 31)
            return false;
        tryWidth += tryWidth & ~(tryWidth - 1);
    }
    ptrdiff_t lines64[4];
    for (int i = 0; i < 4; ++i)
        lines64[i] = lines[i];
    size_t sizes[4] = {0, 0, 0, 0};
    if (av_image_fill_plane_sizes(sizes, format, height, lines64) < 0)
        return false;
    std::size_t at = 0;
    for (int i = 0; i < 4; ++i) {
        out.linesize[i] = lines[i];
        out.plane[i] = sizes[i] > 0;
        if (!out.plane[i])
            continue;
        out.offset[i] = at;
        at = alignUp(at + sizes[i] + kPlanePadding, kPlaneAlign);
    }
    out.bytes = at;
    return at > 0;
}
}  // namespace

struct PictureBufferPool::State {
    struct Block {
        State* state;
        std::uint64_t generation;
        std::size_t mappedBytes;
    };
    static_assert(sizeof(Block) <= kHeaderBytes, "the header must fit before the first plane");

    mutable std::mutex mutex;
    std::atomic<int> refs{1};
    bool alive = true;
    Layout layout;
    std::uint64_t generation = 0;
    std::vector<Block*> idle;
    std::size_t pictures = 0;  // of this generation, idle and in use
    std::size_t keep = 0;
    std::size_t mapped = 0;

    static void unmap(Block* block) { munmap(block, block->mappedBytes); }

    void release()
    {
        if (refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

    // Lock held.
    void trimIdle()
    {
        while (pictures > keep && !idle.empty()) {
            unmap(idle.back());
            idle.pop_back();
            --pictures;
        }
    }

    static void returned(void* opaque, uint8_t*)
    {
        auto* block = static_cast<Block*>(opaque);
        State* state = block->state;
        {
            std::lock_guard<std::mutex> guard(state->mutex);
            const bool current = block->generation == state->generation;
            if (current && state->alive && state->pictures <= state->keep) {
                state->idle.push_back(block);
            } else {
                if (current)
                    --state->pictures;
                unmap(block);
            }
        }
        state->release();
    }
};

PictureBufferPool::PictureBufferPool() : m_state(new State) {}

PictureBufferPool::~PictureBufferPool()
{
    {
        std::lock_guard<std::mutex> guard(m_state->mutex);
        m_state->alive = false;
        for (State::Block* block : m_state->idle)
            State::unmap(block);
        m_state->idle.clear();
    }
    m_state->release();
}

int PictureBufferPool::getBuffer(AVCodecContext* context, AVFrame* frame, int flags)
{
    const auto format = static_cast<AVPixelFormat>(frame->format);
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
    if (!context->codec || !(context->codec->capabilities & AV_CODEC_CAP_DR1) || !desc ||
        (desc->flags & AV_PIX_FMT_FLAG_HWACCEL) || frame->width <= 0 || frame->height <= 0)
        return avcodec_default_get_buffer2(context, frame, flags);
    int width = frame->width;
    int height = frame->height;
    int lineAlign[AV_NUM_DATA_POINTERS] = {0};
    avcodec_align_dimensions2(context, &width, &height, lineAlign);

    State& s = *m_state;
    State::Block* block = nullptr;
    Layout layout;
    std::uint64_t generation = 0;
    {
        std::lock_guard<std::mutex> guard(s.mutex);
        if (!s.layout.same(format, context->codec_id, width, height)) {
            Layout next;
            if (!makeLayout(format, width, height, lineAlign, next))
                return avcodec_default_get_buffer2(context, frame, flags);
            next.format = format;
            next.codec = context->codec_id;
            next.width = width;
            next.height = height;
            // Pictures of the old size still in use are unmapped as they come back.
            for (State::Block* old : s.idle)
                State::unmap(old);
            s.idle.clear();
            s.layout = next;
            ++s.generation;
            s.pictures = 0;
            s.keep = 0;
        }
        layout = s.layout;
        generation = s.generation;
        if (!s.idle.empty()) {
            block = s.idle.back();
            s.idle.pop_back();
        }
    }
    if (!block) {
        const std::size_t bytes = kHeaderBytes + layout.bytes;
        void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            return AVERROR(ENOMEM);
        block = static_cast<State::Block*>(memory);
        block->state = &s;
        block->mappedBytes = bytes;
        std::lock_guard<std::mutex> guard(s.mutex);
        // A size change while mapping makes this one already stale: it goes back unmapped.
        block->generation = generation;
        if (generation == s.generation) {
            ++s.pictures;
            if (s.keep < s.pictures)
                s.keep = s.pictures;
        }
        ++s.mapped;
    }
    uint8_t* base = reinterpret_cast<uint8_t*>(block) + kHeaderBytes;
    AVBufferRef* ref = av_buffer_create(base, static_cast<int>(layout.bytes), &State::returned, block, 0);
    s.refs.fetch_add(1, std::memory_order_relaxed);
    if (!ref) {
        State::returned(block, base);
        return AVERROR(ENOMEM);
    }
    for (int i = 0; i < AV_NUM_DATA_POINTERS; ++i) {
        frame->data[i] = nullptr;
        frame->linesize[i] = 0;
        frame->buf[i] = nullptr;
    }
    for (int i = 0; i < 4; ++i) {
        frame->linesize[i] = layout.linesize[i];
        if (layout.plane[i])
            frame->data[i] = base + layout.offset[i];
    }
    frame->buf[0] = ref;
    frame->extended_data = frame->data;
    return 0;
}

void PictureBufferPool::install(AVCodecContext* context, int (*getBuffer)(AVCodecContext*, AVFrame*, int), void* opaque)
{
    context->opaque = opaque;
    context->get_buffer2 = getBuffer;
    setCallbacksThreadSafe(context, true);
}

void PictureBufferPool::setCallbacksThreadSafe(AVCodecContext* context, bool safe)
{
#if FF_API_THREAD_SAFE_CALLBACKS
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    context->thread_safe_callbacks = safe ? 1 : 0;
#pragma GCC diagnostic pop
#else
    (void)context;
    (void)safe;
#endif
}

void PictureBufferPool::shrinkTo(std::size_t pictures)
{
    std::lock_guard<std::mutex> guard(m_state->mutex);
    m_state->keep = pictures;
    m_state->trimIdle();
}

PictureBufferPool::Counts PictureBufferPool::counts() const
{
    std::lock_guard<std::mutex> guard(m_state->mutex);
    Counts c;
    c.pictures = m_state->pictures;
    c.idle = m_state->idle.size();
    c.mapped = m_state->mapped;
    return c;
}
