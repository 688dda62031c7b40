// Reading one file of a torrent while it downloads. The decoder's torrent plug-in finds the
// torrent engine's streams through the decoder's user pointer named kQuilletStreamsKey, which the
// playback engine sets before it opens a source. Every call may come from any thread.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Corvex {

inline constexpr const char* kQuilletStreamsKey = "QuilletStreams";

// Results of QuilletFileStream::read below 0.
enum QuilletReadResult : int64_t {
    kQuilletReadInterrupted = -1,  // the control asked to give up
    kQuilletReadCancelled = -2,    // cancel() ended the read
    kQuilletReadGone = -3,         // the torrent was removed or the engine stopped
    kQuilletReadFailed = -4,       // the engine could not read the bytes back
};

// What a waiting read asks between its waits: 0 goes on waiting, kQuilletReadInterrupted or
// kQuilletReadCancelled ends the read with that result.
struct QuilletReadControl {
    int64_t (*check)(void* context) = nullptr;
    void* context = nullptr;
};

class QuilletFileStream {
public:
    virtual ~QuilletFileStream() = default;

    virtual int64_t size() const = 0;
    // The file's path inside the torrent, "/"-separated.
    virtual std::string name() const = 0;
    // Waits until the bytes at offset are downloaded and copies at most `length` of them: the
    // count copied, 0 at or past the end of the file, or a QuilletReadResult. Each read moves the
    // window of pieces fetched first to the place read.
    virtual int64_t read(int64_t offset, void* buffer, int64_t length, const QuilletReadControl& control) = 0;
    // Whether every byte of [offset, offset + length) is downloaded.
    virtual bool have(int64_t offset, int64_t length) = 0;
    // The downloaded byte ranges of the file, [begin, end), in order and merged.
    virtual std::vector<std::pair<int64_t, int64_t>> ranges() = 0;
    // Ends the read that waits now, if any, with kQuilletReadCancelled.
    virtual void cancel() = 0;
};

class QuilletStreams {
public:
    // A stream of file fileIndex of the torrent with that hash (any case); null when the torrent
    // is unknown, its metadata missing or the index not one of its files.
    virtual std::unique_ptr<QuilletFileStream> openFileStream(const std::string& hash, int32_t fileIndex) = 0;

protected:
    ~QuilletStreams() = default;
};

}  // namespace Corvex
