// The capture side of one engine object: picture adjustments and render options (kept across
// media), pictures of the shown frame, GIF recording and seek-bar thumbnails of the current
// source. Called on the main thread; answers reach the handler on the main queue.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "Corvex/CorvexEventDelegator.h"
#include "FrameRenderer.h"
#include "PictureAdjust.h"

namespace zq::md {
class IVideoFrameBuffer;
}

namespace Corvex {

class GifRecorder;
class Session;
class VideoPresenter;

class EngineCapture : public std::enable_shared_from_this<EngineCapture> {
public:
    // Runs a callback on the main queue for whatever plays then.
    using Deliver = std::function<void(std::function<void(CorvexEventDelegator&)>)>;
    // Runs a callback on the main queue only while that session is still the current one.
    using DeliverFor = std::function<void(std::shared_ptr<Session>, std::function<void(CorvexEventDelegator&)>)>;

    EngineCapture(Deliver deliver, DeliverFor deliverFor);
    ~EngineCapture();

    // A play: the presenter it draws through (null: sound only) and its new session, before start.
    void attach(const std::shared_ptr<VideoPresenter>& presenter);
    void sessionStarting(const std::shared_ptr<Session>& session);
    // The current source stopped (stop or a new play): a recording ends with it.
    void sessionStopped();

    void hue(int32_t hue, int32_t saturation, int32_t value);
    void displayAspect(int32_t numerator, int32_t denominator);
    void rotate(int32_t degrees, int32_t axis);
    void setEnableHDR(bool on);
    void enableFrameInterpolation(bool on, int32_t fps);
    PictureAdjust pictureAdjust() const;
    RenderOptions renderOptions() const;

    void takePicture(const std::string& path);
    void startRecordGIF(const std::string& path, int32_t timeInterval, int32_t imageHeight);
    void stopRecordGIF();
    void requestVideoThumbnail(int32_t height, int32_t position, int32_t bizType, int32_t queue);

    // In-between pictures drawn for frame interpolation (for tools and tests).
    int64_t blendedDraws() const;

    // The path a capture is written to: "~" expanded; a capture name ("screenshot_...",
    // "gif_...") that is taken already gets "_1", "_2", ... before its extension.
    static std::string capturePath(const std::string& requested);

private:
    struct PictureJob {
        zq::md::IVideoFrameBuffer* frame = nullptr;
        PictureAdjust adjust;
        int hdrTransfer = 0;  // tone-mapped as on screen (0: none)
        std::string path;
    };
    struct ThumbnailState;

    void pictureLoop();
    void pushOptions();
    bool onDecoderEvent(int event, const uint8_t* data, int size, const std::weak_ptr<Session>& session);
    void sendThumbnailLocked(ThumbnailState& state, int32_t height, int64_t ms, int32_t tag);

    Deliver m_deliver;
    DeliverFor m_deliverFor;
    mutable std::mutex m_mutex;
    PictureAdjust m_adjust;
    RenderOptions m_options;
    bool m_hdrOn = false;
    std::shared_ptr<VideoPresenter> m_presenter;
    std::weak_ptr<Session> m_session;
    std::shared_ptr<ThumbnailState> m_thumbs;
    std::shared_ptr<GifRecorder> m_gif;

    // Pictures are written one at a time, in the order asked, on this thread.
    std::mutex m_jobMutex;
    std::condition_variable m_jobCv;
    std::deque<PictureJob> m_jobs;
    bool m_jobsStop = false;
    std::thread m_pictureThread;
};

}  // namespace Corvex
