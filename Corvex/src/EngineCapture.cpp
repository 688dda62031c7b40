#include "EngineCapture.h"

#include <pthread.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "Corvex/AppleLogger.h"
#include "Corvex/CXMainQueue.h"
#include "GifRecorder.h"
#include "PictureCapture.h"
#include "Session.h"
#include "VideoPresenter.h"
#include "orvane/FrameBuffer.h"
#include "orvane/OrvaneEvents.h"
#include "orvane/OrvaneOptions.h"

namespace Corvex {
namespace {

int64_t steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

template <typename T>
T readAt(const uint8_t* data, int size, int offset)
{
    T v{};
    if (data && offset >= 0 && offset + int(sizeof(T)) <= size)
        std::memcpy(&v, data + offset, sizeof(T));
    return v;
}

// An answered thumbnail still in flight after this long is taken as lost (the decoder answers
// nothing for a picture it could not read), so the tag's next request goes out anyway.
constexpr int64_t kLostThumbnailMs = 2000;

CXImagePtr rgbaFrameToImage(zq::md::IVideoFrameBuffer* frame)
{
    int size = 0;
    uint8_t* data = frame->buffer(&size);
    const int w = frame->width(), h = frame->height();
    if (!data || w <= 0 || h <= 0 || size < w * h * 4)
        return nullptr;
    const int pitch = frame->pitch() >= w * 4 ? frame->pitch() : size / h;
    auto image = std::make_shared<CXImage>();
    image->width = w;
    image->height = h;
    image->rgba.resize(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        std::memcpy(&image->rgba[size_t(y) * w * 4], data + size_t(y) * pitch, size_t(w) * 4);
    return image;
}

bool nonEmptyFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

}  // namespace

struct EngineCapture::ThumbnailState {
    struct Tag {
        bool inFlight = false;
        int64_t sentAt = 0;
        std::optional<std::pair<int32_t, int64_t>> pending;  // height, ms: the newest request waiting
    };
    std::mutex mutex;
    int32_t width = 0, height = 0, aspectNum = 0, aspectDen = 0;
    std::map<int32_t, Tag> tags;
    std::map<int32_t, int32_t> serialToTag;
    int32_t nextSerial = 1;
    std::weak_ptr<Session> session;
};

EngineCapture::EngineCapture(Deliver deliver, DeliverFor deliverFor)
    : m_deliver(std::move(deliver)), m_deliverFor(std::move(deliverFor))
{
    m_pictureThread = std::thread([this] {
        pthread_setname_np(pthread_self(), "cx-picture");
        pictureLoop();
    });
}

EngineCapture::~EngineCapture()
{
    std::shared_ptr<GifRecorder> gif;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        gif = std::move(m_gif);
        if (m_presenter)
            m_presenter->setFrameTap(nullptr);
    }
    if (gif)
        gif->finish();
    {
        std::lock_guard<std::mutex> lock(m_jobMutex);
        m_jobsStop = true;
    }
    m_jobCv.notify_all();
    if (m_pictureThread.joinable())
        m_pictureThread.join();
}

std::string EngineCapture::capturePath(const std::string& requested)
{
    const std::string path = expandHome(requested);
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.rfind("screenshot_", 0) == 0 || name.rfind("gif_", 0) == 0)
        return claimCapturePath(path);
    return path;
}

void EngineCapture::attach(const std::shared_ptr<VideoPresenter>& presenter)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_presenter && m_presenter != presenter)
        m_presenter->setFrameTap(nullptr);
    m_presenter = presenter;
    if (m_presenter) {
        m_presenter->setPictureAdjust(m_adjust);
        m_presenter->setRenderOptions(m_options);
    }
}

void EngineCapture::sessionStarting(const std::shared_ptr<Session>& session)
{
    auto thumbs = std::make_shared<ThumbnailState>();
    thumbs->session = session;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_session = session;
        m_thumbs = thumbs;
        // A new source starts as SDR until its header says otherwise.
        m_options.hdrTransfer = 0;
    }
    pushOptions();
    std::weak_ptr<EngineCapture> weak = weak_from_this();
    std::weak_ptr<Session> weakSession = session;
    session->setEventTap([weak, weakSession](zq::md::OrvaneEvent event, const uint8_t* data, int size) {
        auto self = weak.lock();
        return self ? self->onDecoderEvent(event, data, size, weakSession) : false;
    });
}

void EngineCapture::sessionStopped()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_session.reset();
    m_thumbs.reset();
    if (m_gif) {
        if (m_presenter)
            m_presenter->setFrameTap(nullptr);
        auto gif = std::move(m_gif);
        m_gif.reset();
        // Finishing writes what is queued; off the caller's thread.
        std::thread([gif] { gif->finish(); }).detach();
    }
}

void EngineCapture::pushOptions()
{
    std::shared_ptr<VideoPresenter> presenter;
    PictureAdjust adjust;
    RenderOptions options;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        presenter = m_presenter;
        adjust = m_adjust;
        options = m_options;
    }
    if (presenter) {
        presenter->setPictureAdjust(adjust);
        presenter->setRenderOptions(options);
    }
}

void EngineCapture::hue(int32_t hue, int32_t saturation, int32_t value)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_adjust.hue = std::clamp(hue, 0, 100);
        m_adjust.saturation = std::clamp(saturation, 0, 100);
        m_adjust.value = std::clamp(value, 0, 100);
    }
    corvexLog("AppleCorvex, hue %d saturation %d value %d", hue, saturation, value);
    pushOptions();
}

void EngineCapture::displayAspect(int32_t numerator, int32_t denominator)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const bool valid = numerator > 0 && denominator > 0;
        m_adjust.aspectNum = valid ? numerator : 0;
        m_adjust.aspectDen = valid ? denominator : 0;
    }
    corvexLog("AppleCorvex, displayAspect %d:%d", numerator, denominator);
    pushOptions();
}

void EngineCapture::rotate(int32_t degrees, int32_t axis)
{
    bool applied;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        applied = m_adjust.applyRotate(degrees, axis);
    }
    corvexLog("AppleCorvex, rotate %d axis %d%s", degrees, axis, applied ? "" : " ignored");
    if (applied)
        pushOptions();
}

void EngineCapture::setEnableHDR(bool on)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_options.hdrOutput = on;
    }
    corvexLog("AppleCorvex, setEnableHDR:%d (%s)", on ? 1 : 0,
              on ? "HDR pictures are handed on without tone mapping" : "HDR pictures are tone-mapped to SDR");
    pushOptions();
}

void EngineCapture::enableFrameInterpolation(bool on, int32_t fps)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_options.interpolate = on;
    }
    corvexLog("AppleCorvex, enableFrameInterpolation:%d fps:%d", on ? 1 : 0, fps);
    pushOptions();
}

PictureAdjust EngineCapture::pictureAdjust() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_adjust;
}

RenderOptions EngineCapture::renderOptions() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_options;
}

int64_t EngineCapture::blendedDraws() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_presenter ? m_presenter->blendedDraws() : 0;
}

// ------------------------------------------------------------------ pictures

void EngineCapture::takePicture(const std::string& path)
{
    PictureJob job;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The picture is the frame on screen when it is asked for.
        job.frame = m_presenter ? m_presenter->currentFrame() : nullptr;
        job.adjust = m_adjust;
        job.hdrTransfer = m_options.hdrOutput ? 0 : m_options.hdrTransfer;
    }
    job.path = path;
    corvexLog("AppleCorvex, takePicture %s%s", path.c_str(), job.frame ? "" : " (no picture on screen)");
    {
        std::lock_guard<std::mutex> lock(m_jobMutex);
        m_jobs.push_back(std::move(job));
    }
    m_jobCv.notify_all();
}

void EngineCapture::pictureLoop()
{
    for (;;) {
        PictureJob job;
        {
            std::unique_lock<std::mutex> lock(m_jobMutex);
            m_jobCv.wait(lock, [&] { return m_jobsStop || !m_jobs.empty(); });
            if (m_jobs.empty())
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        bool saved = false;
        std::string path;
        if (job.frame) {
            path = capturePath(job.path);
            saved = !path.empty() && writeFramePng(job.frame, job.adjust, path, job.hdrTransfer);
            if (!saved && !path.empty() && !nonEmptyFile(path))
                std::remove(path.c_str());
            job.frame->release();
        }
        corvexLog("AppleCorvex, picture %s %s", saved ? "saved" : "not saved", saved ? path.c_str() : job.path.c_str());
        // Every request is answered once, in the order asked, whether or not a file came of it.
        m_deliver([](CorvexEventDelegator& h) { h.didTokenPicture(); });
    }
}

// ------------------------------------------------------------------ GIF

void EngineCapture::startRecordGIF(const std::string& path, int32_t timeInterval, int32_t imageHeight)
{
    stopRecordGIF();
    const std::string target = capturePath(path);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (target.empty() || !m_presenter) {
        corvexLog("AppleCorvex, startRecordGIF %s: %s", path.c_str(), target.empty() ? "no file" : "no video");
        if (!target.empty() && !nonEmptyFile(target))
            std::remove(target.c_str());
        return;
    }
    corvexLog("AppleCorvex, startRecordGIF %s interval %d height %d", target.c_str(), timeInterval, imageHeight);
    m_gif = std::make_shared<GifRecorder>(target, timeInterval > 0 ? timeInterval : 100,
                                          imageHeight > 0 ? imageHeight : 240, m_adjust,
                                          m_options.hdrOutput ? 0 : m_options.hdrTransfer);
    std::weak_ptr<GifRecorder> weak = m_gif;
    m_presenter->setFrameTap([weak](zq::md::IVideoFrameBuffer* frame) {
        if (auto gif = weak.lock())
            gif->offer(frame);
    });
}

void EngineCapture::stopRecordGIF()
{
    std::shared_ptr<GifRecorder> gif;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        gif = std::move(m_gif);
        m_gif.reset();
        if (gif && m_presenter)
            m_presenter->setFrameTap(nullptr);
    }
    // The file is complete when this returns.
    if (gif)
        gif->finish();
}

// ------------------------------------------------------------------ thumbnails

void EngineCapture::sendThumbnailLocked(ThumbnailState& state, int32_t height, int64_t ms, int32_t tag)
{
    auto session = state.session.lock();
    if (!session)
        return;
    zq::md::RequestVideoThumbnail request{};
    // The width keeps the picture's display aspect; unknown yet: the decoded width.
    if (state.aspectNum > 0 && state.aspectDen > 0)
        request.width = std::max(2, int(std::lround(double(height) * state.aspectNum / state.aspectDen)));
    else if (state.width > 0 && state.height > 0)
        request.width = std::max(2, int(std::lround(double(height) * state.width / state.height)));
    request.height = height;
    request.pts = ms;
    request.exact = 0;  // the keyframe nearest before the position
    request.keep = 1;   // the newest-per-tag choice is made here
    request.userValue = state.nextSerial++;
    state.serialToTag[request.userValue] = tag;
    auto& t = state.tags[tag];
    t.inFlight = true;
    t.sentAt = steadyMs();
    session->setOptionData(zq::md::MDO_REQUEST_VIDEO_THUMBNAIL, &request, sizeof request);
}

void EngineCapture::requestVideoThumbnail(int32_t height, int32_t position, int32_t bizType, int32_t queue)
{
    (void)queue;
    std::shared_ptr<ThumbnailState> thumbs;
    std::shared_ptr<Session> session;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        thumbs = m_thumbs;
        session = m_session.lock();
    }
    if (!thumbs || !session) {
        corvexLog("AppleCorvex, requestVideoThumbnail without a source: kind %d", bizType);
        return;
    }
    const int64_t duration = session->durationMs();
    const int64_t ms = duration > 0 ? duration * std::clamp(position, 0, 1000) / 1000 : 0;
    const int32_t h = height > 0 ? height : 106;
    std::lock_guard<std::mutex> lock(thumbs->mutex);
    auto& tag = thumbs->tags[bizType];
    if (tag.inFlight && steadyMs() - tag.sentAt < kLostThumbnailMs) {
        tag.pending = std::make_pair(h, ms);  // replaces an older waiting request: newest wins
        return;
    }
    tag.pending.reset();
    sendThumbnailLocked(*thumbs, h, ms, bizType);
}

bool EngineCapture::onDecoderEvent(int event, const uint8_t* data, int size, const std::weak_ptr<Session>& weakSession)
{
    if (event == zq::md::MDT_VideoInfo && size >= 68) {
        std::shared_ptr<ThumbnailState> thumbs;
        bool hdr = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            thumbs = m_thumbs;
            const int32_t transfer = readAt<int32_t>(data, size, 56);
            m_options.hdrTransfer = transfer == 6 ? 1 : transfer == 8 ? 2 : 0;
            hdr = m_options.hdrTransfer != 0;
        }
        if (thumbs && thumbs->session.lock() == weakSession.lock()) {
            std::lock_guard<std::mutex> lock(thumbs->mutex);
            thumbs->width = readAt<int32_t>(data, size, 0);
            thumbs->height = readAt<int32_t>(data, size, 4);
            thumbs->aspectNum = readAt<int32_t>(data, size, 60);
            thumbs->aspectDen = readAt<int32_t>(data, size, 64);
        }
        pushOptions();
        if (hdr) {
            if (auto s = weakSession.lock())
                m_deliverFor(s, [](CorvexEventDelegator& h) { h.onHDRSupport(); });
        }
        return false;
    }
    if (event == zq::md::MDT_VideoThumbnail) {
        if (size != 8 || !data)
            return true;
        auto* frame = reinterpret_cast<zq::md::IVideoFrameBuffer*>(const_cast<uint8_t*>(data));
        std::shared_ptr<ThumbnailState> thumbs;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            thumbs = m_thumbs;
        }
        auto session = weakSession.lock();
        if (!thumbs || !session || thumbs->session.lock() != session)
            return true;
        CXImagePtr image = rgbaFrameToImage(frame);
        int32_t tag = 0;
        {
            std::lock_guard<std::mutex> lock(thumbs->mutex);
            auto it = thumbs->serialToTag.find(frame->getReadPos());
            if (it == thumbs->serialToTag.end())
                return true;
            tag = it->second;
            thumbs->serialToTag.erase(it);
            auto& t = thumbs->tags[tag];
            t.inFlight = false;
            if (t.pending) {
                auto [h, ms] = *t.pending;
                t.pending.reset();
                sendThumbnailLocked(*thumbs, h, ms, tag);
            }
        }
        if (image)
            m_deliverFor(session, [image, tag](CorvexEventDelegator& h) { h.didRequestVideoThumbnail(image, tag); });
        return true;
    }
    if (event == zq::md::MDT_PlayEnded) {
        // A recording ends with the medium.
        std::weak_ptr<EngineCapture> weak = weak_from_this();
        postToMainQueue([weak, weakSession] {
            auto self = weak.lock();
            if (!self)
                return;
            {
                std::lock_guard<std::mutex> lock(self->m_mutex);
                if (self->m_session.lock() != weakSession.lock() || !self->m_gif)
                    return;
            }
            self->stopRecordGIF();
        });
        return false;
    }
    return false;
}

}  // namespace Corvex
