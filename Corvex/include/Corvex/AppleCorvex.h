// The playback engine object: one per player window. It opens a source with the decoder module,
// plays its sound through SDL2, shows its video in a CXRenderView and reports through a
// CorvexEventDelegator on the main thread. Every operation is called on the main thread unless
// its comment says otherwise; none blocks on the decoder.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Corvex/CXRenderView.h"
#include "Corvex/CXTypes.h"
#include "Corvex/CorvexEventDelegator.h"

namespace Corvex {

class AppleQuillet;
struct CXPlaybackStats;

class AppleCorvex : public std::enable_shared_from_this<AppleCorvex> {
public:
    // Makes an engine through the installed factory (the real engine unless a test installed one).
    static std::shared_ptr<AppleCorvex> create();
    using Factory = std::function<std::shared_ptr<AppleCorvex>()>;
    // Replaces the factory used by create(); an empty factory restores the real engine.
    static void setFactory(Factory factory);

    AppleCorvex();
    virtual ~AppleCorvex();
    AppleCorvex(const AppleCorvex&) = delete;
    AppleCorvex& operator=(const AppleCorvex&) = delete;

    virtual void setEventHandler(std::weak_ptr<CorvexEventDelegator> handler);

    // Used by the next play; zero copy and threads also while playing.
    virtual void setHardwareDecode(bool on);
    virtual void setEnableZeroCopy(bool on);
    // Held to 0 (automatic) .. kMaxDecodingThreads.
    virtual void setDecodingThreads(int32_t threads);
    static constexpr int32_t kMaxDecodingThreads = 16;

    // Opens asynchronously and draws into renderView (null: sound only).
    virtual void play(const std::string& pathOrUrl, std::shared_ptr<CXRenderView> renderView);
    virtual void stop();
    virtual void pausePlay(bool pause);
    virtual void seek(int64_t ms, bool accurate);
    virtual int64_t getVideoTimeLength();  // ms, 0 when live or unknown
    virtual int32_t volume();              // 0 to 200
    virtual void setVolume(int32_t volume);
    virtual void setPlaySpeed(float speed);
    virtual float playSpeed();             // exactly 1.0f at normal speed
    virtual void resize(int32_t width, int32_t height);  // render size in pixels

    // Subtitles: the medium's own subtitle streams first, then loaded files (titled by their
    // path), drawn over the picture at the shown picture's time. File loads may run on any
    // thread; each file's outcome comes back once through onLoadSubtitle. A directory, an empty,
    // binary or unreadable file fails its load and leaves the subtitles as they were.
    // downloadSubtitle answers with an empty list (no service). An index that is not in the
    // list changes nothing. The delay (ms) shows subtitles later; the property applies only
    // the fields its mask names.
    virtual void loadSubtitleFromFile(const std::string& path, bool changeSub);
    virtual void loadMultSubtitleFile(const std::vector<std::string>& paths);
    virtual void downloadSubtitle(const std::string& directory);
    virtual std::vector<std::string> getSubtitleList(int32_t& index, int32_t& secondindex);
    virtual void switchSubtitleTrack(int32_t index, bool forSecondSubtitle);
    virtual void setSubtitleDelay(int32_t ms);
    virtual void setSubtitleProperty(const CXSubtitleProperty& property, uint32_t setmask);
    // The render view's strips, in its pixels, that controls cover (bottom: the control bar;
    // right: a side panel): the subtitles keep out of them; 0, 0 lets them use the whole picture.
    virtual void setSubtitleMargins(int32_t bottom, int32_t right);

    virtual void switchAudioTrack(int32_t streamIdx, const std::string& externalAudioFile = {});
    virtual void setAudioDelay(int32_t ms);
    // 4 both channels, 1 left only, 2 right only.
    virtual void setAudioChannelLayout(int32_t layout);

    // A PNG of the picture on screen at the source's size, adjustments applied; didTokenPicture
    // follows once per call, in order, whether or not a file was written. A capture name
    // ("screenshot_...") that is taken gets "_1", "_2", ... before its extension; "~" is the home.
    virtual void takePicture(const std::string& path);
    // Records the shown pictures, one every timeInterval ms of the medium, imageHeight rows high,
    // until stopRecordGIF, stop, a new play or the medium's end. The file is complete when
    // stopRecordGIF returns; a recording without a picture leaves no file.
    virtual void startRecordGIF(const std::string& path, int32_t timeInterval, int32_t imageHeight);
    virtual void stopRecordGIF();
    // A picture of position (thousandths of the length) height rows high, from a decoder of its
    // own; answered by didRequestVideoThumbnail with bizType. Of the requests of one bizType that
    // wait, only the newest is served.
    virtual void requestVideoThumbnail(int32_t height, int32_t position, int32_t bizType, int32_t queue);
    // Thumbnail and duration of a playlist entry; callable from any thread. Answered by
    // didRequestPlaylistThumbnail, with a null image for a medium without a picture; the entries of
    // the whole process are read one at a time in the background.
    virtual void requestPlaylistThumbnail(const std::string& path, int32_t miniseconds);

    virtual void setQuillet(std::shared_ptr<AppleQuillet> quillet);

    // Renderer role: not available yet (logged). Called on a serial background queue.
    virtual void startDMR(const std::string& name, const std::string& dmruuid);
    virtual void stopDMR();
    virtual void setDMRStoped();

    // Picture options; they stay with this engine object across media.
    // HDR off tone-maps PQ and HLG sources to SDR; on hands them on unmapped, as for an HDR display.
    virtual void setEnableHDR(bool on);
    // For sources up to 30 pictures a second, an in-between picture (an even blend of the last
    // two) is drawn half a frame before each new one: twice the pictures reach the screen.
    virtual void enableFrameInterpolation(bool on, int32_t fps);
    // 0 to 100 each, 50 neutral: hue turn, saturation, brightness.
    virtual void hue(int32_t hue, int32_t saturation, int32_t value);
    // 0, 0 restores the video's own aspect.
    virtual void displayAspect(int32_t numerator, int32_t demoninator);
    // Axis 3 rotates clockwise by 0, 90, 180 or 270; 180 on axis 1 mirrors left and right, on
    // axis 2 top and bottom; 0 undoes.
    virtual void rotate(int32_t degrees, int32_t forAxis);
    // In-between pictures drawn so far by frame interpolation, for tools and tests.
    virtual int64_t interpolatedPictures();

    // Figures for tools and tests: frames shown and dropped, A/V error, first-frame times.
    virtual CXPlaybackStats playbackStats();
    // Played position in ms (the clock the video follows).
    virtual int64_t currentPosition();

    // Display names; empty when unknown.
    static std::string englishFullname(const std::string& languageCode);
    static std::string codecNameFromId(int32_t codecId);
    static std::string channelLayoutName(int32_t channelLayout);

    // Waits until every stopped source has released its decoder; false on time-out.
    static bool waitForReleases(int timeoutMs);
    // Starts loading the decoder and render modules on an engine thread and returns at once, so
    // that the first play finds them loaded; a play before it is done waits for the same load.
    static void preloadModules();

protected:
    struct NoEngine {};
    // For stand-ins that replace every operation: no engine state is made.
    explicit AppleCorvex(NoEngine);

private:
    class Engine;
    std::shared_ptr<Engine> m_engine;
};

// Figures of the current (or last) source. Times are steady-clock nanoseconds.
struct CXPlaybackStats {
    int64_t playCalledAt = 0;        // play()
    int64_t firstFrameShownAt = 0;   // first frame drawn after play (0: none yet)
    int64_t lastSeekCalledAt = 0;    // last seek()
    int64_t seekFrameShownAt = 0;    // first frame drawn after that seek (0: none yet)
    int64_t seekFrameReadyAt = 0;    // that frame decoded and handed to the view, before its draw (0: not yet)
    int64_t framesShown = 0;
    int64_t framesDropped = 0;
    int64_t avErrorSamples = 0;      // shown frames whose A/V error was measured
    double avErrorMeanMs = 0;        // mean of (frame time - clock) at draw, ms
    double avErrorMaxMs = 0;         // largest absolute value, ms
    double avErrorMinMs = 0;         // most negative (frame late), ms
    double avErrorMaxPosMs = 0;      // most positive (frame early), ms
    int64_t lastShownPts = -1;       // ms
    bool audioClock = false;         // the clock followed the audio device
    int64_t pcmBytesPlayed = 0;      // bytes handed to the audio device (after volume)
    // The same A/V error over frames shown from 1 s after the picture last (re)started (first
    // frame, seek, resume), when start-up effects are over.
    int64_t steadyAvErrorSamples = 0;
    double steadyAvErrorMeanMs = 0;
    double steadyAvErrorMinMs = 0;
    double steadyAvErrorMaxPosMs = 0;
    // The same over the frames of the first second from the first frame after play or the last seek.
    int64_t startAvErrorSamples = 0;
    double startAvErrorMeanMs = 0;
    double startAvErrorMinMs = 0;
    double startAvErrorMaxPosMs = 0;
    int64_t landedPts = -1;          // first frame drawn after play or the last seek, ms (-1: none yet)
    int64_t soundStartPts = -1;      // media ms of the first sample sent to the device since then (-1: none)
    // The screen shows the subtitles of the last painted picture as they are set now (subtitles
    // are rendered off the painting thread and reach the screen a paint later).
    bool subtitlesOnScreen = false;
};

}  // namespace Corvex
