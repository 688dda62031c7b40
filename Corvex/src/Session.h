// One opened source of an engine: the decoder object, its event handling, the video pacing
// thread, the audio feeding thread and the clock. A new play makes a new session; a stopped
// session releases its decoder on a thread of its own.
#pragma once
#include <limits>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "AudioOutput.h"
#include "PresentLead.h"
#include "Corvex/AppleCorvex.h"
#include "Corvex/CorvexEventDelegator.h"
#include "Corvex/QuilletStream.h"
#include "VideoPresenter.h"
#include "orvane/IOrvaneEx.h"

namespace Corvex {

struct SessionSettings {
    bool hardwareDecode = false;
    bool zeroCopy = false;
    int32_t decodingThreads = 0;
    int32_t volume = 100;
    float speed = 1.0f;
    int32_t audioDelay = 0;
    int32_t channelLayout = 4;
};

class Session : public std::enable_shared_from_this<Session> {
public:
    // Delivers one callback on the main queue while this session is the engine's current one.
    using Deliver = std::function<void(std::shared_ptr<Session>, std::function<void(CorvexEventDelegator&)>)>;

    Session(std::string path, std::shared_ptr<VideoPresenter> presenter, const SessionSettings& settings, Deliver deliver);
    ~Session();

    // Creates and opens the decoder; false when it could not even start (reported by the caller).
    // Torrent streams the decoder's torrent plug-in reads from; kept until the decoder is gone.
    void setTorrentStreams(std::shared_ptr<Corvex::QuilletStreams> streams) { m_torrentStreams = std::move(streams); }
    bool start(zq::md::IOrvaneEx* decoder);
    // Ends the threads and hands the decoder to a releasing thread; returns at once.
    void shutdown();

    void setPaused(bool paused);
    void seek(int64_t ms, bool accurate);
    void setSpeed(float speed);
    void setVolume(int volume);
    void setAudioDelay(int32_t ms);
    void setOption(zq::md::OrvaneOptions option, int32_t value);
    void setOptionData(zq::md::OrvaneOptions option, const void* data, int size);
    // Sees every decoder event first, on the decoder's thread; true keeps it from the session.
    // Set before start().
    using EventTap = std::function<bool(zq::md::OrvaneEvent, const uint8_t*, int)>;
    void setEventTap(EventTap tap) { m_eventTap = std::move(tap); }

    int64_t durationMs() const { return m_duration.load(); }
    int64_t position();
    CXPlaybackStats stats();

    static bool waitForReleases(int timeoutMs);

private:
    std::shared_ptr<Corvex::QuilletStreams> m_torrentStreams;
    bool m_torrentStart = false;  // a torrent stream, buffering little until its first picture
    static void decoderEvent(zq::md::OrvaneEvent event, void* data, int size, void* user);
    void onEvent(zq::md::OrvaneEvent event, const uint8_t* data, int size);
    void post(std::function<void(CorvexEventDelegator&)> call);
    void videoLoop();
    void audioLoop();
    void issueSeekLocked(int64_t ms, bool accurate);
    // Where the last seek's time went: steady ns of each stage (0: not reached), under m_statsMutex.
    struct SeekStages {
        int64_t called = 0;   // seek()
        int64_t issued = 0;   // handed to the decoder (a request that waited: when its turn came)
        int64_t decoded = 0;  // the decoder's seek, flush and decode to the first picture done
        int64_t taken = 0;    // that picture taken off the decoder's list
        int64_t handed = 0;   // handed to the view
    };
    void markSeekStage(int64_t SeekStages::*stage);
    void logSeekStagesLocked(int64_t pts, int64_t shownNs);
    int64_t clockLocked(int64_t nowNs);
    void rebaseWallLocked(int64_t mediaMs, int64_t nowNs);
    void frameShown(int64_t pts, int64_t shownNs, uint64_t generation);
    // True once, when the sound has played a while and the video stream has given no picture at all.
    bool videoUndecodableLocked(int64_t pos);
    void maybeReportEnd();
    // A seek whose place lies past the end that could be read: no picture comes, the end does.
    void endSeekWithoutPictureLocked();
    void startClockOnce(int64_t mediaMs);
    // The clock starts from the first picture after play or a seek when that picture is drawn.
    // No picture will come: the clock runs on the sound, and the host hears it once.
    void enterAudioOnlyMode();
    void holdClockForPictureLocked(int64_t pts, int64_t nowNs);
    void startPictureClockLocked(int64_t shownNs);
    // How long the clock holds for a starting picture to be drawn: long for a shown view, short for a hidden one.
    int64_t pictureShowWaitNs() const;
    void startingPictureShown(uint64_t generation, int64_t shownNs);
    void pictureStartedLocked(int64_t pts);
    bool soundHeldLocked(int64_t nowNs, int64_t& waitNs);
    void recordSoundStart(int64_t pts);
    // While playing, the first picture after a seek is shown at once and its sound starts from it;
    // false when a seek or the stop came in the meantime.
    bool letSoundJoinPicture(int64_t pts, uint64_t generation);
    // True while the clock holds at that picture, drawn, for its sound to be heard.
    bool clockHeldForSoundLocked(int64_t nowNs);
    // The clock holds for the sound no longer than this beyond the device's own delay (a device that
    // takes no samples, say).
    static constexpr int64_t kSoundJoinWaitNs = 100'000'000;

    const std::string m_path;
    std::shared_ptr<VideoPresenter> m_presenter;
    SessionSettings m_settings;
    Deliver m_deliver;
    EventTap m_eventTap;
    zq::md::IOrvaneEx* m_decoder = nullptr;
    AudioOutput m_audio;

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::atomic<bool> m_stopping{false};
    bool m_opened = false;
    bool m_failed = false;
    bool m_paused = false;
    float m_speed = 1.0f;
    bool m_onlyAudioSent = false;
    bool m_attachedPictureSent = false;
    // Sound heard while the video stream gave no picture yet; jumps (seeks) do not count.
    int64_t m_soundWithoutPictureMs = 0;
    int64_t m_lastProgressPos = -1;
    bool m_undecodableSent = false;
    bool m_headerSent = false;
    bool m_hasVideo = false;
    bool m_noVideo = false;
    bool m_playEnded = false;
    bool m_endReported = false;
    // The decoder found the source damaged or cut short: what it could read plays, and its end is a failure.
    bool m_sourceDamaged = false;
    bool m_audioUnavailable = false;
    std::mutex m_presentMutex;  // held while a frame is handed to the presenter
    std::atomic<bool> m_soundTaken{false};  // a sound frame of the medium was played or paced
    bool m_audioFormatKnown = false;

    // Clock: wall clock from a base unless the audio device plays real samples.
    bool m_clockStarted = false;
    int64_t m_wallBaseMedia = 0;
    int64_t m_wallBaseNs = 0;
    int64_t m_frozenMedia = 0;
    bool m_lastWasAudio = false;
    // The lowest position the sound clock may report right after it took over from the wall clock.
    int64_t m_lastClock = 0;

    // Seeks: one at a time in the decoder; later requests wait and the newest wins.
    bool m_seekOutstanding = false;
    bool m_awaitSeekFrame = false;
    bool m_seekFrameReady = false;
    bool m_seekFoundNoPicture = false;  // the decoder's video queue ran dry before the seek's picture
    int64_t m_seekTarget = 0;
    int64_t m_positionBeforeSeek = 0;  // where playback was when the seeks not yet landed began
    std::optional<std::pair<int64_t, bool>> m_queuedSeek;

    // Sound of a source with pictures waits for the first picture of the play or of a seek, and starts
    // at its time: earlier samples are cut, a gap before the first samples is filled with silence.
    bool m_pictureStarted = false;       // the first picture since play or the last seek is being shown
    bool m_startFromPicture = false;     // m_audioStartPts is that picture's time
    bool m_soundStarted = false;         // samples have gone to the device since then
    bool m_soundEverPushed = false;      // the source has sound that reaches the device
    int64_t m_audioStartPts = INT64_MIN; // nothing earlier is played
    int64_t m_soundHeldSinceNs = 0;      // first sound waiting for the picture (0: none yet)
    uint64_t m_framesAnnounced = 0;      // pictures the decoder reported into its empty list
    bool m_pictureShowPending = false;   // the clock holds at m_pictureShowPts until that picture is drawn
    int64_t m_pictureShowPts = 0;
    int64_t m_pictureShowSinceNs = 0;
    uint64_t m_pictureGeneration = 0;    // counts seeks, so a late draw of an older picture starts nothing
    bool m_soundJoinPending = false;     // the sound of the first picture after a seek is on its way to the ear
    int64_t m_soundJoinSinceNs = 0;      // that picture was drawn then
    int64_t m_soundJoinWaitNs = 0;       // the clock holds for the sound no longer than this from then

    // Audio continuity: frames of one decode share a time, so times follow the samples.
    int64_t m_lastAudioRawPts = INT64_MIN;
    double m_nextAudioPts = 0;

    // Pictures are handed to the view this much before their time.
    PresentLead m_presentLead;

    std::atomic<int64_t> m_duration{0};
    std::mutex m_statsMutex;
    CXPlaybackStats m_stats;
    SeekStages m_seekStages;
    double m_avErrorSum = 0;
    double m_steadyErrorSum = 0;
    int64_t m_steadyFromNs = 0;  // frames shown from then on count as steady (0: not yet)
    int64_t m_startFromNs = 0;   // the first frame after play or the last seek was shown then
    double m_startErrorSum = 0;
    int64_t m_lastShownNs = 0;
    int64_t m_lastProgressNs = 0;

    std::thread m_videoThread;
    std::thread m_audioThread;
};

}  // namespace Corvex
