// A scriptable stand-in for AppleCorvex, for the application's box tests: it records every call,
// answers play with a chosen sequence of callbacks, runs on a virtual clock and can fail on
// request. Install it with FakeCorvex::install(); AppleCorvex::create() then makes fakes.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Corvex/AppleCorvex.h"

namespace Corvex {

class FakeCorvex : public AppleCorvex {
public:
    // One scripted callback; it runs on the main queue against the handler.
    using Step = std::function<void(CorvexEventDelegator&)>;

    static Step videoHeader(const CXVideoHeader& header);
    static Step noVideoHeader();
    static Step onlyAudioMode();
    static Step progress(int64_t ms);
    static Step ended();
    static Step failed();
    static Step buffering();
    static Step buffered();
    static Step audioTracks(std::vector<CXAudioTrack> tracks, int32_t defaultStream);
    static Step audioTrackSelected(const CXAudioTrack& track);
    static Step hdrSupport();

    // Makes create() return fakes; every fake made is also kept in made(). uninstall() restores.
    static void install();
    static void uninstall();
    static std::vector<std::shared_ptr<FakeCorvex>> made();

    FakeCorvex();

    // --- Script ---
    // What a play answers, in order. Default: videoHeader(1280x720, duration) for a video source.
    void setPlayScript(std::vector<Step> steps);
    // Sends one callback now, through the main queue (or at once when synchronous).
    void send(Step step);
    // true: callbacks run inside the call that causes them instead of through the main queue.
    void setSynchronous(bool synchronous);
    void setDuration(int64_t ms);
    void setProgressInterval(int64_t ms);  // virtual-clock progress period, default 1000
    // The subtitle list getSubtitleList answers; switches move its selection.
    void setSubtitleList(std::vector<std::string> titles, int32_t first = -1, int32_t second = -1);
    // true: each subtitle file load appends an existing file (titled by its path) to the list
    // and answers onLoadSubtitle; a missing file answers a failure.
    void setAnswerSubtitleLoads(bool answer);
    // Every subtitle property set so far, in order.
    std::vector<CXSubtitleProperty> subtitleProperties() const;

    // --- Injected failures ---
    // The next play answers onPlayFailed instead of its script.
    void failNextPlay();
    // Every play of a path containing `fragment` fails.
    void failPathsContaining(const std::string& fragment);

    // --- Virtual clock ---
    // Moves the clock by ms of wall time while playing (speed applies): sends progress at every
    // period crossed and onPlayingEnded when the duration is reached.
    void advance(int64_t ms);
    int64_t position() const;
    bool isPlaying() const;
    bool isPaused() const;

    // --- Call log --- one text per call, e.g. "play:/a.mp4", "seek:5000:1", "setVolume:80".
    std::vector<std::string> calls() const;
    void clearCalls();
    bool called(const std::string& prefix) const;

    std::shared_ptr<CXRenderView> renderView() const;
    std::string currentPath() const;

    // --- AppleCorvex ---
    void setEventHandler(std::weak_ptr<CorvexEventDelegator> handler) override;
    void setHardwareDecode(bool on) override;
    void setEnableZeroCopy(bool on) override;
    void setDecodingThreads(int32_t threads) override;
    void play(const std::string& pathOrUrl, std::shared_ptr<CXRenderView> renderView) override;
    void stop() override;
    void pausePlay(bool pause) override;
    void seek(int64_t ms, bool accurate) override;
    int64_t getVideoTimeLength() override;
    int32_t volume() override;
    void setVolume(int32_t volume) override;
    void setPlaySpeed(float speed) override;
    float playSpeed() override;
    void resize(int32_t width, int32_t height) override;
    void loadSubtitleFromFile(const std::string& path, bool changeSub) override;
    void loadMultSubtitleFile(const std::vector<std::string>& paths) override;
    void downloadSubtitle(const std::string& directory) override;
    std::vector<std::string> getSubtitleList(int32_t& index, int32_t& secondindex) override;
    void switchSubtitleTrack(int32_t index, bool forSecondSubtitle) override;
    void setSubtitleDelay(int32_t ms) override;
    void setSubtitleProperty(const CXSubtitleProperty& property, uint32_t setmask) override;
    void switchAudioTrack(int32_t streamIdx, const std::string& externalAudioFile) override;
    void setAudioDelay(int32_t ms) override;
    void setAudioChannelLayout(int32_t layout) override;
    void takePicture(const std::string& path) override;
    void startRecordGIF(const std::string& path, int32_t timeInterval, int32_t imageHeight) override;
    void stopRecordGIF() override;
    void requestVideoThumbnail(int32_t height, int32_t position, int32_t bizType, int32_t queue) override;
    void requestPlaylistThumbnail(const std::string& path, int32_t miniseconds) override;
    void setQuillet(std::shared_ptr<AppleQuillet> quillet) override;
    void startDMR(const std::string& name, const std::string& dmruuid) override;
    void stopDMR() override;
    void setDMRStoped() override;
    void setEnableHDR(bool on) override;
    void enableFrameInterpolation(bool on, int32_t fps) override;
    void hue(int32_t hue, int32_t saturation, int32_t value) override;
    void displayAspect(int32_t numerator, int32_t demoninator) override;
    void rotate(int32_t degrees, int32_t forAxis) override;
    CXPlaybackStats playbackStats() override;
    int64_t currentPosition() override;

private:
    void log(std::string call);
    void deliver(std::vector<Step> steps);

    mutable std::recursive_mutex m_mutex;
    std::weak_ptr<CorvexEventDelegator> m_handler;
    std::vector<std::string> m_calls;
    std::optional<std::vector<Step>> m_script;
    bool m_synchronous = false;
    bool m_failNext = false;
    std::vector<std::string> m_failFragments;
    int64_t m_duration = 60000;
    int64_t m_progressInterval = 1000;
    int64_t m_position = 0;
    int64_t m_sinceProgress = 0;
    bool m_open = false;
    bool m_paused = false;
    int32_t m_volume = 100;
    float m_speed = 1.0f;
    std::string m_path;
    std::shared_ptr<CXRenderView> m_view;
    std::vector<std::string> m_subtitles;
    int32_t m_subtitleFirst = -1;
    int32_t m_subtitleSecond = -1;
    bool m_answerSubtitleLoads = false;
    std::vector<CXSubtitleProperty> m_subtitleProperties;
    void answerSubtitleLoad(const std::string& path);
};

}  // namespace Corvex
