// The open file streams of the torrent engine: pieces read back through the session, a window of
// deadlines ahead of each stream's read position, and waiting reads woken by the engine's alerts.
#pragma once
#include <libtorrent/alert_types.hpp>
#include <libtorrent/torrent_handle.hpp>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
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
    // The torrent's file priorities were just set from `before` to `after`: the streams of a file that
    // became unwanted fetch nothing more (their deadlines go; what is on disk still reads), and those
    // of a file wanted again fetch ahead of their reads once more. A stream opened on an unwanted file
    // (a file played that was not ticked for download) still fetches what it reads.
    void onFilePriorities(const libtorrent::torrent_handle& handle, const std::string& hash,
                          const std::vector<libtorrent::download_priority_t>& before,
                          const std::vector<libtorrent::download_priority_t>& after);
    // The torrent left the session: its streams fail their reads from now on.
    void onRemoved(const std::string& hash);
    void onStopped();
    // How much of the piece a waiting read of that file waits on has come, in percent; nothing when
    // no read of it waits.
    std::optional<int> waitPercent(const libtorrent::torrent_handle& handle, int32_t fileIndex);
    // Whether another open stream reads that torrent. Locked.
    bool hasStream(const libtorrent::torrent_handle& handle);

    std::mutex mutex;
    std::condition_variable changed;

private:
    std::vector<std::weak_ptr<StreamState>> live();
    std::vector<std::weak_ptr<StreamState>> m_streams;
    // The file priorities each torrent was last given.
    std::map<std::string, std::vector<libtorrent::download_priority_t>> m_filePriorities;
    bool m_stopped = false;
};

}  // namespace Corvex::quillet
