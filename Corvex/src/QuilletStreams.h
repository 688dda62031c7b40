// The open file streams of the torrent engine: pieces read back through the session, a window of
// deadlines ahead of each stream's read position, and waiting reads woken by the engine's alerts.
#pragma once
#include <libtorrent/alert_types.hpp>
#include <libtorrent/torrent_handle.hpp>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Corvex/QuilletStream.h"

namespace Corvex::quillet {

struct StreamState;

class StreamHub : public std::enable_shared_from_this<StreamHub> {
public:
    // A stream of one file of a torrent whose metadata is known; null for a bad index.
    std::unique_ptr<QuilletFileStream> open(const libtorrent::torrent_handle& handle, const std::string& hash,
                                            int32_t fileIndex);
    // From the engine's alert thread.
    void onPieceRead(const libtorrent::read_piece_alert& alert);
    void onPieceFinished(const libtorrent::torrent_handle& handle);
    // The torrent left the session: its streams fail their reads from now on.
    void onRemoved(const std::string& hash);
    void onStopped();
    // Whether another open stream reads that torrent. Locked.
    bool hasStream(const libtorrent::torrent_handle& handle);

    std::mutex mutex;
    std::condition_variable changed;

private:
    std::vector<std::weak_ptr<StreamState>> live();
    std::vector<std::weak_ptr<StreamState>> m_streams;
    bool m_stopped = false;
};

}  // namespace Corvex::quillet
