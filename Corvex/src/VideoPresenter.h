// The video output of an engine: the frame due now waits here until the host paints, and the
// paint draws it through FrameRenderer, or into the host's image through SoftwareFrameRenderer. The one place where a frame becomes pixels.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <thread>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "Corvex/CXRenderView.h"
#include "FrameRenderer.h"
#include "PictureAdjust.h"
#include "SoftwareFrameRenderer.h"
#include "orvane/FrameBuffer.h"

namespace Corvex {

class VideoPresenter : public std::enable_shared_from_this<VideoPresenter> {
public:
    // Called on the painting thread when a frame reached the screen: its time and the moment.
    using ShownCallback = std::function<void(int64_t ptsMs, int64_t shownNs)>;

    explicit VideoPresenter(std::shared_ptr<CXRenderView> view);
    ~VideoPresenter();

    const std::shared_ptr<CXRenderView>& view() const { return m_view; }
    void attach();  // installs the drawer in the view
    // Takes over one reference of frame; a frame not yet painted is replaced (and not shown).
    // A starting picture (the first after play or a seek) is kept until drawn: a later picture
    // handed over before the paint is dropped instead, so the first picture seen is the first one.
    void present(zq::md::IVideoFrameBuffer* frame, ShownCallback shown, bool starting = false);
    // Drops the waiting frame (stop, seek); the last picture stays on screen until the next.
    // Takes the picture waiting to be drawn (and forgets its callback); the caller releases it.
    zq::md::IVideoFrameBuffer* takePending();
    void clearPending();
    // The medium has a picture coming: the view makes what it draws with now, before the first one.
    void expectPicture();
    // A new medium: the previous picture leaves the screen at once, not when the next one comes.
    void clearPicture();
    // Frees GL objects on the main queue, with the view's context current.
    void shutdown();

    void draw();  // host paint, context current
    // Host paint without a context: draws into target in memory; false, taking nothing, when the
    // picture needs draw().
    bool drawImage(const CXImageTarget& target);

    // Sees every frame as it reaches the screen, on the painting thread; empty removes it.
    using FrameTap = std::function<void(zq::md::IVideoFrameBuffer*)>;
    void setFrameTap(FrameTap tap);
    // The frame on screen now, with a reference for the caller; null before the first.
    zq::md::IVideoFrameBuffer* currentFrame();
    // Colour, aspect, rotation and mirroring of the drawn picture; redraws.
    void setPictureAdjust(const PictureAdjust& adjust);
    // Render options of the picture path (see FrameRenderer); redraws.
    void setRenderOptions(const RenderOptions& options);

    // The subtitles drawn over the pictures; redraws.
    void setSubtitles(std::shared_ptr<SubtitleTracks> tracks);

    // In-between pictures drawn so far (frame interpolation).
    int64_t blendedDraws() const { return m_blended.load(); }

private:
    // What one paint draws: the frame handed over since the last paint (null: none new), its callback, and
    // the settings of the moment.
    struct Paint {
        zq::md::IVideoFrameBuffer* frame = nullptr;
        ShownCallback shown;
        FrameTap tap;
        PictureAdjust adjust;
        RenderOptions options;
        std::shared_ptr<SubtitleTracks> subtitles;
    };
    // m_mutex held: takes the waiting frame and the settings for a paint.
    Paint takePaintLocked();
    // After a paint: the new frame is the one on screen; the tap sees it and its callback runs.
    void finishPaint(Paint& paint);
    void redrawAfter(int ms);
    void stopTimer();

    std::shared_ptr<CXRenderView> m_view;
    std::mutex m_mutex;
    zq::md::IVideoFrameBuffer* m_pending = nullptr;
    ShownCallback m_pendingShown;
    bool m_pendingStarting = false;
    bool m_forgetPicture = false;  // the next paint starts from an empty renderer
    std::unique_ptr<FrameRenderer> m_renderer;
    std::unique_ptr<SoftwareFrameRenderer> m_imageRenderer;  // paints without a context
    bool m_drewInMemory = false;  // the last paint went through m_imageRenderer
    bool m_toldGlPath = false;    // the log says the pictures went back to the render system
    zq::md::IVideoFrameBuffer* m_current = nullptr;  // the frame last drawn, one reference held
    FrameTap m_tap;
    PictureAdjust m_adjust;
    RenderOptions m_options;
    std::shared_ptr<SubtitleTracks> m_subtitles;
    std::atomic<int64_t> m_blended{0};
    int64_t m_blendedBefore = 0;  // blended draws of the renderers let go of for a new medium
    // The second picture of an interpolated pair is asked for by this timer.
    std::mutex m_timerMutex;
    std::condition_variable m_timerCv;
    std::thread m_timer;
    int64_t m_redrawAtNs = 0;  // 0: nothing due
    bool m_timerStop = false;
};

// Describes a decoded CPU frame as a pixel buffer over the frame's own memory; the buffer holds
// a reference on the frame. Null for layouts we cannot describe.
ZQPixelBuffer* wrapFrame(zq::md::IVideoFrameBuffer* frame);

}  // namespace Corvex
