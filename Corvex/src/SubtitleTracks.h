// The subtitles of the medium that plays: the medium's own subtitle streams (read by a demuxer
// of their own, on a thread, while the medium plays), then files loaded by path. Text tracks
// become libass tracks; picture tracks (PGS, DVB, DVD) are decoded into images with their
// times. Holds the first and second selection, the delay and the style override.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Corvex/CXTypes.h"

struct ass_library;
struct ass_track;
struct ass_renderer;

namespace Corvex {

// One libass library for the tracks and the renderers that draw them.
class AssLibrary {
public:
    AssLibrary();
    ~AssLibrary();
    ass_library* get() const { return m_library; }

private:
    ass_library* m_library = nullptr;
};

// Kept as palette indexes: a long picture track holds thousands of these.
struct SubtitleBitmap {
    int x = 0, y = 0, width = 0, height = 0;  // on the track's canvas
    std::vector<uint8_t> indexes;             // rows packed
    std::vector<uint32_t> palette;            // 0xAARRGGBB, straight alpha
};

struct SubtitleBitmapCue {
    int64_t startMs = 0;
    int64_t endMs = INT64_MAX;
    int canvasWidth = 0, canvasHeight = 0;
    std::vector<SubtitleBitmap> images;
};

// A track's content is read by the subtitle worker and written by the reading thread, each
// under the track's own lock, so a long render never holds the list or the settings.
struct SubtitleTrack {
    SubtitleTrack() = default;
    ~SubtitleTrack();
    SubtitleTrack(const SubtitleTrack&) = delete;
    SubtitleTrack& operator=(const SubtitleTrack&) = delete;
    std::timed_mutex lock;
    std::shared_ptr<AssLibrary> library;  // outlives the ass track
    std::string title;
    std::string path;               // loaded files; empty for the medium's own streams
    int streamIndex = -1;           // the medium's own streams
    ass_track* ass = nullptr;       // text tracks
    bool bitmap = false;
    std::vector<SubtitleBitmapCue> cues;  // picture tracks, in time order
};

// The style set through setSubtitleProperty: every field with its current value and the mask
// bits that were ever set.
struct SubtitleStyle {
    CXSubtitleProperty values;
    uint32_t setMask = 0;
    SubtitleStyle();
};

// What the renderer needs for one picture, taken at once under the list's lock.
struct SubtitleSelection {
    std::shared_ptr<SubtitleTrack> first, second;
    int32_t delay = 0;
    SubtitleStyle style;
    int32_t marginBottom = 0, marginRight = 0;  // render view pixels covered by controls
    uint64_t version = 0;
};

class SubtitleTracks {
public:
    SubtitleTracks();
    ~SubtitleTracks();
    SubtitleTracks(const SubtitleTracks&) = delete;
    SubtitleTracks& operator=(const SubtitleTracks&) = delete;

    // Forgets the last medium's tracks, selection and delay (the style stays) and starts reading
    // the subtitle streams of a local file; URLs have none here.
    void open(const std::string& mediaPath);
    // Called from the reading thread when cues it read may show (every so often, and at its end).
    void setChangedCallback(std::function<void()> callback) { m_changed = std::move(callback); }
    // Stops reading and forgets every track.
    void close();

    // Titles in list order with the selected first and second index (-1 none). Waits a moment
    // for the medium's own streams to be listed.
    std::vector<std::string> titles(int32_t& first, int32_t& second);
    // Reads a subtitle file and appends it; false with a reason when it is not one. changeSub
    // makes it the first subtitle. Runs on the caller's thread (a background queue).
    bool loadFile(const std::string& path, bool changeSub, std::string& error);
    // False for an index that is not in the list (nothing changes); -1 clears.
    bool select(int32_t index, bool second);
    void setDelay(int32_t ms);
    void setStyle(const CXSubtitleProperty& property, uint32_t mask);
    // The render view's bottom and right strips (its pixels) the subtitles keep out of; true when
    // they changed.
    bool setMargins(int32_t bottom, int32_t right);

    // The selected tracks and the settings, for the renderer; the tracks' contents are read
    // under each track's own lock.
    SubtitleSelection selection();
    // Counts every change of tracks, selection, delay, style and picture cues.
    uint64_t version() const { return m_version.load(); }
    const std::shared_ptr<AssLibrary>& library() const { return m_library; }
    // A renderer with its fonts set up, made off the painting thread once text tracks exist
    // (font discovery can take long); null when none is ready. The caller owns it.
    ass_renderer* takePreparedRenderer();
    // Asks the host for a paint (a rendered subtitle image is ready); any thread.
    void tellChanged();
    // The subtitle worker says whether the screen shows the subtitles of the last painted
    // picture time as of version; subtitlesOnScreen() is true while that still holds.
    void noteOnScreen(uint64_t version, bool current);
    bool subtitlesOnScreen() const;

    // Events whose text is longer than this are not shown (a line of megabytes would stall
    // every render it takes part in).
    static constexpr size_t kMaxEventBytes = 64 * 1024;

private:
    void readEmbedded(std::string path);
    void clearLocked();
    // Makes the renderers the painting thread will take (two: first and second subtitle).
    void prepareRenderers();

    std::shared_ptr<AssLibrary> m_library;
    std::mutex m_mutex;
    std::condition_variable m_listed;
    std::vector<std::shared_ptr<SubtitleTrack>> m_tracks;
    int32_t m_embeddedCount = 0;
    bool m_listing = false;  // the medium's own streams are not listed yet
    int32_t m_first = -1;
    int32_t m_second = -1;
    int32_t m_delay = 0;
    SubtitleStyle m_style;
    int32_t m_marginBottom = 0, m_marginRight = 0;
    std::atomic<uint64_t> m_version{1};
    std::atomic<uint64_t> m_onScreenVersion{0};
    std::atomic<bool> m_onScreen{false};
    uint64_t m_generation = 0;  // counts opens, so a late reader of an older medium adds nothing
    std::atomic<bool> m_stop{false};
    std::thread m_reader;
    std::function<void()> m_changed;
    std::vector<ass_renderer*> m_prepared;
    int m_preparedEver = 0;
};

}  // namespace Corvex
