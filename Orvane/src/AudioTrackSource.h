// Audio tracks held in separate files: one format context per file, one packet queue per audio stream.
#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "PacketList.h"

struct AVFormatContext;

class AudioTrackSource {
public:
    AudioTrackSource() = default;
    ~AudioTrackSource();
    AudioTrackSource(const AudioTrackSource&) = delete;
    AudioTrackSource& operator=(const AudioTrackSource&) = delete;

    bool open(const char* path);
    // Reads one packet unless the selected stream's queue already holds maxLength ms (then full is true); true
    // when a packet was read. Read errors in a row past a bound count as the file's end.
    bool read(int maxLength, bool& full);
    // Moves the file to ms and discards what lies before it.
    void syncToTime(int64_t ms);
    bool seek(int64_t ms);

    AVFormatContext* format() const { return m_format; }
    SafeMap& queues() { return m_queues; }
    int selectedStream() const { return m_selectedStream.load(); }
    void setSelectedStream(int index) { m_selectedStream = index; }
    bool eof() const { return m_eof.load(); }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
    AVFormatContext* m_format = nullptr;
    std::atomic<int32_t> m_selectedStream{-1};
    SafeMap m_queues;
    std::atomic<bool> m_eof{false};
    int m_readFailures = 0;  // consecutive read errors that were not the end
};

// The open track files by path, and which of them (if any) the audio comes from. Demux thread only.
class AudioTrackSourceManager {
public:
    AudioTrackSourceManager() = default;
    ~AudioTrackSourceManager();
    AudioTrackSourceManager(const AudioTrackSourceManager&) = delete;
    AudioTrackSourceManager& operator=(const AudioTrackSourceManager&) = delete;

    AudioTrackSource* open(const char* path);
    bool switchAudioTrack(const char* path, int index);
    void seek(int64_t ms);
    AudioTrackSource* find(const std::string& path) const;
    AudioTrackSource* current() const { return m_current; }
    void setCurrent(AudioTrackSource* source) { m_current = source; }

private:
    std::map<std::string, AudioTrackSource*> m_sources;
    AudioTrackSource* m_current = nullptr;
};
