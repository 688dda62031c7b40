#include "VideoPresenter.h"

#include <atomic>
#include <chrono>
#include <cstring>

#include "Corvex/AppleLogger.h"
#include "Corvex/CXMainQueue.h"
#include "orvane/FrameColour.h"

namespace Corvex {
namespace {

int64_t steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct FramePixelBuffer {
    ZQPixelBuffer pb;
    zq::md::IVideoFrameBuffer* frame;
};

void retainFramePb(ZQPixelBuffer* b) { __atomic_add_fetch(&b->refcount, 1, __ATOMIC_RELAXED); }
void releaseFramePb(ZQPixelBuffer* b)
{
    if (__atomic_sub_fetch(&b->refcount, 1, __ATOMIC_ACQ_REL) == 0) {
        auto* holder = static_cast<FramePixelBuffer*>(b->opaque);
        holder->frame->release();
        delete holder;
    }
}

}  // namespace

ZQPixelBuffer* wrapFrame(zq::md::IVideoFrameBuffer* frame)
{
    if (!frame)
        return nullptr;
    int size = 0;
    uint8_t* data = frame->buffer(&size);
    if (!data || size <= 0)
        return nullptr;
    if (frame->type() == zq::md::HOT_PIXEL_BUFFER) {
        // The frame's buffer holds the address of its own pixel buffer.
        if (size < int(sizeof(void*)))
            return nullptr;
        ZQPixelBuffer* pb = *reinterpret_cast<ZQPixelBuffer**>(data);
        if (!pb || pb->struct_size < sizeof(ZQPixelBuffer))
            return nullptr;
        zq_pixel_buffer_retain(pb);
        return pb;
    }
    if (frame->type() != zq::md::HOT_CPU_FRAME || frame->bitsPerChannel() > 8)
        return nullptr;
    int w = frame->width(), h = frame->height(), pitch = frame->pitch();
    if (w <= 0 || h <= 0)
        return nullptr;
    int32_t format = 0;
    switch (frame->colorFormat()) {
    case zq::md::VFC_YUV420P: format = ZQ_PIXEL_FORMAT_I420; break;
    case zq::md::VFC_YUV422P: format = ZQ_PIXEL_FORMAT_I422; break;
    case zq::md::VFC_YUV444P: format = ZQ_PIXEL_FORMAT_I444; break;
    case zq::md::VFC_RGB32: format = ZQ_PIXEL_FORMAT_BGRA; break;
    default: return nullptr;
    }
    if (pitch <= 0)
        pitch = format == ZQ_PIXEL_FORMAT_BGRA ? w * 4 : w;
    auto* holder = new FramePixelBuffer{};
    ZQPixelBuffer& pb = holder->pb;
    pb.struct_size = sizeof(ZQPixelBuffer);
    pb.format = format;
    pb.width = w;
    pb.height = h;
    pb.plane_count = zq_pixel_format_plane_count(format);
    pb.refcount = 1;
    size_t offset = 0;
    for (int i = 0; i < pb.plane_count; ++i) {
        int32_t pw = 0, ph = 0;
        zq_pixel_format_plane_size(format, i, w, h, &pw, &ph);
        // The decoder writes chroma rows at half the luma row (4:2:0, 4:2:2) or at its width (4:4:4).
        int32_t stride = i == 0 || format == ZQ_PIXEL_FORMAT_I444 ? pitch : pitch / 2;
        if (offset + size_t(stride) * ph > size_t(size)) {
            delete holder;
            return nullptr;
        }
        pb.data[i] = data + offset;
        pb.stride[i] = stride;
        pb.plane_width[i] = pw;
        pb.plane_height[i] = ph;
        offset += size_t(stride) * ph;
    }
    // The decoder's colour description of this picture; without one the picture is untagged.
    zq::md::FrameColour colour;
    colour.range = 1;
    zq::md::unpackFrameColour(frame->flags(), colour);
    pb.color_space = colour.matrix;
    pb.color_transfer = colour.transfer;
    pb.color_primaries = colour.primaries;
    pb.color_range = colour.range;
    pb.chroma_location = colour.chromaLocation;
    pb.retain = retainFramePb;
    pb.release = releaseFramePb;
    pb.opaque = holder;
    holder->frame = frame;
    frame->addRef();
    return &pb;
}

VideoPresenter::VideoPresenter(std::shared_ptr<CXRenderView> view) : m_view(std::move(view)) {}

VideoPresenter::~VideoPresenter()
{
    stopTimer();
    clearPending();
    if (m_current)
        m_current->release();
}

void VideoPresenter::redrawAfter(int ms)
{
    std::lock_guard<std::mutex> lock(m_timerMutex);
    if (m_timerStop)
        return;
    m_redrawAtNs = steadyNs() + int64_t(ms) * 1000000;
    if (!m_timer.joinable()) {
        // The thread holds only the view, never the presenter.
        m_timer = std::thread([this] {
            std::unique_lock<std::mutex> lock(m_timerMutex);
            while (!m_timerStop) {
                if (m_redrawAtNs == 0) {
                    m_timerCv.wait(lock);
                    continue;
                }
                const int64_t wait = m_redrawAtNs - steadyNs();
                if (wait > 0) {
                    m_timerCv.wait_for(lock, std::chrono::nanoseconds(wait));
                    continue;
                }
                m_redrawAtNs = 0;
                lock.unlock();
                m_view->requestRedraw();
                lock.lock();
            }
        });
    }
    m_timerCv.notify_all();
}

void VideoPresenter::stopTimer()
{
    {
        std::lock_guard<std::mutex> lock(m_timerMutex);
        m_timerStop = true;
    }
    m_timerCv.notify_all();
    if (m_timer.joinable() && m_timer.get_id() != std::this_thread::get_id())
        m_timer.join();
    else if (m_timer.joinable())
        m_timer.detach();
}

void VideoPresenter::setFrameTap(FrameTap tap)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tap = std::move(tap);
}

zq::md::IVideoFrameBuffer* VideoPresenter::currentFrame()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_current)
        m_current->addRef();
    return m_current;
}

void VideoPresenter::setPictureAdjust(const PictureAdjust& adjust)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_adjust = adjust;
    }
    if (m_view)
        m_view->requestRedraw();
}

void VideoPresenter::setRenderOptions(const RenderOptions& options)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_options = options;
    }
    if (m_view)
        m_view->requestRedraw();
}

void VideoPresenter::setSubtitles(std::shared_ptr<SubtitleTracks> tracks)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_subtitles = std::move(tracks);
    }
    if (m_view)
        m_view->requestRedraw();
}

void VideoPresenter::attach()
{
    if (!m_view)
        return;
    std::weak_ptr<VideoPresenter> weak = weak_from_this();
    m_view->setDrawer([weak] {
        if (auto self = weak.lock())
            self->draw();
    });
    m_view->setImageDrawer([weak](const CXImageTarget& target) {
        auto self = weak.lock();
        return self ? self->drawImage(target) : false;
    });
    m_view->setContextReleaser([weak] {
        if (auto self = weak.lock())
            self->m_renderer.reset();
    });
}

void VideoPresenter::present(zq::md::IVideoFrameBuffer* frame, ShownCallback shown, bool starting)
{
    if (!m_view) {
        // Nothing to draw into: the frame counts as shown when it is handed over.
        int64_t pts = frame->pts();
        FrameTap tap;
        zq::md::IVideoFrameBuffer* old = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            tap = m_tap;
            old = m_current;
            m_current = frame;
        }
        if (tap)
            tap(frame);
        if (old)
            old->release();
        if (shown)
            shown(pts, steadyNs());
        return;
    }
    zq::md::IVideoFrameBuffer* old = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_pending && m_pendingStarting && !starting) {
            old = frame;  // the starting picture still waits for its paint
        } else {
            old = m_pending;
            m_pending = frame;
            m_pendingShown = std::move(shown);
            m_pendingStarting = starting;
        }
    }
    if (old)
        old->release();
    m_view->setHasPicture();
    m_view->requestRedraw();
}

void VideoPresenter::expectPicture()
{
    if (!m_view || m_view->hasPicture())
        return;
    m_view->setHasPicture();
    m_view->requestRedraw();
}

zq::md::IVideoFrameBuffer* VideoPresenter::takePending()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    zq::md::IVideoFrameBuffer* old = m_pending;
    m_pending = nullptr;
    m_pendingShown = nullptr;
    m_pendingStarting = false;
    return old;
}

void VideoPresenter::clearPending()
{
    if (zq::md::IVideoFrameBuffer* old = takePending())
        old->release();
}

void VideoPresenter::clearPicture()
{
    zq::md::IVideoFrameBuffer* pending = nullptr;
    zq::md::IVideoFrameBuffer* current = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        pending = m_pending;
        current = m_current;
        m_pending = m_current = nullptr;
        m_pendingShown = nullptr;
        m_pendingStarting = false;
        m_forgetPicture = true;
    }
    if (pending)
        pending->release();
    if (current)
        current->release();
    if (m_view)
        m_view->requestRedraw();
}

void VideoPresenter::draw()
{
    zq::md::IVideoFrameBuffer* redrawn = nullptr;
    Paint paint;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        paint = takePaintLocked();
        if (m_forgetPicture && m_renderer) {
            m_blendedBefore += m_renderer->blendedDraws();  // the count runs on across renderers
            m_renderer.reset();  // its textures still hold the previous medium's picture
        }
        m_forgetPicture = false;
        // The picture on screen was drawn in memory: the textures do not hold it yet.
        if (!paint.frame && m_drewInMemory && m_current) {
            redrawn = m_current;
            redrawn->addRef();
        }
        m_drewInMemory = false;
    }
    if (!m_renderer)
        m_renderer = std::make_unique<FrameRenderer>();
    m_renderer->setPictureAdjust(paint.adjust);
    m_renderer->setRenderOptions(paint.options);
    m_renderer->setSubtitles(std::move(paint.subtitles));
    CXPixelSize size = m_view->sizeInPixels();
    zq::md::IVideoFrameBuffer* drawn = paint.frame ? paint.frame : redrawn;
    ZQPixelBuffer* picture = drawn ? wrapFrame(drawn) : nullptr;
    int64_t pts = drawn ? drawn->pts() : 0;
    int followUp = 0;
    m_renderer->draw(picture, size.width, size.height, m_view->framebufferObject(), pts, &followUp);
    zq_pixel_buffer_release(picture);
    if (redrawn)
        redrawn->release();
    if (followUp > 0) {
        m_blended = m_blendedBefore + m_renderer->blendedDraws();
        redrawAfter(followUp);
    }
    finishPaint(paint);
}

bool VideoPresenter::drawImage(const CXImageTarget& target)
{
    ZQPixelBuffer* picture = nullptr;
    Paint paint;
    int64_t pts = 0;
    bool inMemory = true;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        zq::md::IVideoFrameBuffer* shownFrame = m_pending ? m_pending : m_current;
        picture = wrapFrame(shownFrame);
        inMemory = shownFrame ? picture && SoftwareFrameRenderer::handles(*picture, m_adjust, m_options) : true;
        if (inMemory) {
            pts = shownFrame ? shownFrame->pts() : 0;
            paint = takePaintLocked();
            m_drewInMemory = true;
        }
    }
    if (!inMemory) {
        zq_pixel_buffer_release(picture);
        if (!m_toldGlPath) {
            corvexLog("VideoPresenter, this picture or its settings need the render system");
            m_toldGlPath = true;
        }
        return false;
    }
    if (!m_imageRenderer) {
        corvexLog("VideoPresenter, pictures are scaled in memory");
        m_imageRenderer = std::make_unique<SoftwareFrameRenderer>();
    }
    m_toldGlPath = false;
    m_imageRenderer->setPictureAdjust(paint.adjust);
    m_imageRenderer->setSubtitles(std::move(paint.subtitles));
    m_imageRenderer->draw(picture, pts, target);
    zq_pixel_buffer_release(picture);
    finishPaint(paint);
    return true;
}

VideoPresenter::Paint VideoPresenter::takePaintLocked()
{
    Paint paint;
    paint.frame = m_pending;
    m_pending = nullptr;
    paint.shown = std::move(m_pendingShown);
    m_pendingShown = nullptr;
    m_pendingStarting = false;
    paint.tap = m_tap;
    paint.adjust = m_adjust;
    paint.options = m_options;
    paint.subtitles = m_subtitles;
    return paint;
}

void VideoPresenter::finishPaint(Paint& paint)
{
    zq::md::IVideoFrameBuffer* frame = paint.frame;
    if (!frame)
        return;
    const int64_t pts = frame->pts();
    if (paint.tap)
        paint.tap(frame);
    zq::md::IVideoFrameBuffer* old = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        old = m_current;
        m_current = frame;  // keeps the reference taken from m_pending
    }
    if (old)
        old->release();
    if (paint.shown)
        paint.shown(pts, steadyNs());
}

void VideoPresenter::shutdown()
{
    stopTimer();
    clearPending();
    if (!m_view)
        return;
    m_view->setDrawer(nullptr);
    m_view->setImageDrawer(nullptr);
    auto self = shared_from_this();
    // The view's releaser stays installed until this has run: a host that destroys the view first
    // frees the renderer in its context then.
    postToMainQueue([self] {
        if (!self->m_renderer)
            return;
        if (self->m_view->makeCurrent()) {
            self->m_renderer.reset();
            self->m_view->doneCurrent();
        } else {
            // Without the context its GL objects cannot be freed; leaving them is the safe choice.
            corvexLog("VideoPresenter, no context to free the renderer in; its GL objects stay");
            (void)self->m_renderer.release();
        }
    });
}

}  // namespace Corvex
