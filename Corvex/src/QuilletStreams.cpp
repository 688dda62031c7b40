#include "QuilletStreams.h"

#include <libtorrent/torrent_info.hpp>
#include <libtorrent/torrent_status.hpp>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <set>

#include "Corvex/AppleLogger.h"

namespace lt = libtorrent;

namespace Corvex::quillet {
namespace {

using Clock = std::chrono::steady_clock;

// Bytes fetched first ahead of the read position, and at the head and the tail of a file when it
// opens: containers keep their index at either end.
constexpr int64_t kWindowBytes = 8 * 1024 * 1024;
constexpr int64_t kEndBytes = 256 * 1024;
constexpr int kMinWindowPieces = 4;
// Spacing of the deadlines across the window, ms per piece.
constexpr int kDeadlineStepMs = 50;
// Pieces kept read back per stream.
constexpr size_t kCachedPieces = 8;
// A piece asked for and not answered within this time is asked for again.
constexpr auto kRequestAgain = std::chrono::milliseconds(100);
// How often a waiting read asks its control whether to give up.
constexpr auto kPollInterval = std::chrono::milliseconds(20);
// A read waits as long as its pieces come; it gives up only once the torrent has had no peer this long.
constexpr auto kNoPeerGiveUp = std::chrono::seconds(60);
// How often a waiting read looks at the torrent's peers.
constexpr auto kPeerLook = std::chrono::milliseconds(500);

}  // namespace

struct StreamState {
    lt::torrent_handle handle;
    std::string hash;
    std::string name;
    int fileIndex = 0;
    // The file's own priority as last set (the session reports a new one only once its disk job ran).
    lt::download_priority_t filePriority = lt::default_priority;
    int64_t fileOffset = 0;  // in the torrent's byte space
    int64_t fileSize = 0;
    int64_t pieceLength = 0;
    int firstPiece = 0;
    int lastPiece = 0;  // inclusive; firstPiece - 1 for an empty file
    bool gone = false;
    // Its file was deselected while it was open: nothing more is fetched for it.
    bool parked = false;
    uint64_t cancels = 0;

    struct Piece {
        boost::shared_array<char> bytes;
        int size = 0;
    };
    std::map<int, Piece> cache;
    std::deque<int> cacheOrder;
    std::map<int, Clock::time_point> requested;  // read back asked, not yet answered
    std::set<int> endPieces;                      // head and tail: their deadlines stay
    std::set<int> window;
    int windowAnchor = -1;
    // The piece a read last waited on, and since when.
    int awaited = -1;
    Clock::time_point awaitedSince;
    // The piece a read waits on now; -1 while none waits.
    int waitingOn = -1;

    int pieceAt(int64_t offset) const { return static_cast<int>((fileOffset + offset) / pieceLength); }

    void keep(int piece, boost::shared_array<char> bytes, int size) {
        requested.erase(piece);
        if (!cache.count(piece)) cacheOrder.push_back(piece);
        cache[piece] = Piece{std::move(bytes), size};
        while (cacheOrder.size() > kCachedPieces) {
            cache.erase(cacheOrder.front());
            cacheOrder.pop_front();
        }
    }

    // Asks for a piece a read waits on to be read back as soon as it is downloaded (at once when it
    // is). A parked stream only reads back what is on disk already.
    void request(int piece) {
        try {
            const Clock::time_point now = Clock::now();
            if (parked) {
                if (!handle.have_piece(lt::piece_index_t(piece))) return;
                requested[piece] = now;
                handle.read_piece(lt::piece_index_t(piece));
                return;
            }
            requested[piece] = now;
            if (awaited != piece) {
                awaited = piece;
                awaitedSince = now;
                rebase(piece);
            }
            // The ordinary picker takes it first too: a deadline alone waits behind requests already queued.
            handle.piece_priority(lt::piece_index_t(piece), lt::top_priority);
            // Asked again, its deadline stays where the wait began: the engine fetches pieces in deadline
            // order, and one set to "now" anew would fall behind every older deadline of the window, so
            // that a slow peer's queue would stay full of those while no one fetched the awaited piece.
            const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(now - awaitedSince).count();
            handle.set_piece_deadline(lt::piece_index_t(piece), -static_cast<int>(std::min<long long>(waited, 1 << 30)),
                                      lt::torrent_handle::alert_when_available);
        } catch (const std::exception&) {
            gone = true;
        }
    }

    // Reads back the next piece meanwhile when it is on disk already, so a sequential reader rarely
    // waits on the disk; one still to come is asked for once the read reaches it.
    void readAhead(int piece) {
        try {
            if (!handle.have_piece(lt::piece_index_t(piece))) return;
            requested[piece] = Clock::now();
            handle.read_piece(lt::piece_index_t(piece));
        } catch (const std::exception&) {
            gone = true;
        }
    }

    // A read starts to wait on `piece`: the deadlines of the window after it, and of the ends not yet
    // there, start again from now, so that the awaited piece comes first and the rest follow in order.
    void rebase(int piece) {
        for (int p : window) {
            if (p > piece && !endPieces.count(p) && !requested.count(p)) setDeadline(p, (p - piece) * kDeadlineStepMs, false);
        }
        int step = kMinWindowPieces;
        for (int p : endPieces) {
            if (p != piece && !requested.count(p) && !window.count(p)) setDeadline(p, (step++) * kDeadlineStepMs, true);
        }
    }

    // A deadline makes the piece top priority, and the ordinary picker takes top-priority pieces in
    // no particular order: only the pieces awaited now (a read's, the ends at the open) stay at the
    // top, the rest of the window comes in order behind them (the torrent downloads sequentially
    // while it streams).
    void setDeadline(int piece, int ms, bool top) {
        try {
            handle.set_piece_deadline(lt::piece_index_t(piece), ms);
            handle.piece_priority(lt::piece_index_t(piece), top ? lt::top_priority : lt::default_priority);
        } catch (const std::exception&) {
            gone = true;
        }
    }

    void resetDeadline(int piece) {
        try {
            handle.reset_piece_deadline(lt::piece_index_t(piece));
        } catch (const std::exception&) {
            gone = true;
        }
    }

    // Pieces this stream no longer needs first go back to their file's own priority.
    void release(const std::set<int>& pieces) {
        try {
            const lt::download_priority_t own = filePriority;
            for (int p : pieces) {
                handle.reset_piece_deadline(lt::piece_index_t(p));
                handle.piece_priority(lt::piece_index_t(p), own);
            }
        } catch (const std::exception&) {
            gone = true;
        }
    }

    // The pieces ahead of the read position are fetched first, in order; a jump (a seek) lets the
    // old window go.
    void moveWindow(int piece) {
        if (parked || piece == windowAnchor) return;
        const int pieces = std::max<int>(kMinWindowPieces, static_cast<int>(kWindowBytes / pieceLength));
        const int end = std::min(lastPiece, piece + pieces - 1);
        // Containers read their tracks' chunks a little apart: a step back inside the window's
        // length keeps the window where it is; only a seek moves it back.
        if (windowAnchor >= 0 && piece < windowAnchor && piece >= windowAnchor - pieces) return;
        const bool jump = windowAnchor < 0 || piece < windowAnchor || piece > windowAnchor + pieces;
        if (jump) {
            std::set<int> old;
            for (int p : window) {
                if ((p < piece || p > end) && !endPieces.count(p) && !requested.count(p)) old.insert(p);
            }
            release(old);
            window.clear();
        }
        int step = 0;
        for (int p = piece; p <= end; ++p, ++step) {
            if (window.insert(p).second && !requested.count(p) && !endPieces.count(p)) setDeadline(p, step * kDeadlineStepMs, false);
        }
        for (auto it = window.begin(); it != window.end();) {
            it = *it < piece ? window.erase(it) : std::next(it);
        }
        windowAnchor = piece;
    }

    // Its file is no longer wanted: every deadline it set goes, so its pieces keep the files' own
    // priorities (nothing, unless a wanted neighbour shares the piece).
    void park() {
        std::set<int> pieces = window;
        pieces.insert(endPieces.begin(), endPieces.end());
        for (const auto& [p, at] : requested) pieces.insert(p);
        release(pieces);
        window.clear();
        endPieces.clear();
        requested.clear();
        windowAnchor = -1;
        awaited = -1;
        parked = true;
    }

    // The pieces it asked for first, again first: a change of the files' priorities resets every piece's.
    void reassertPriorities() {
        std::set<int> pieces(endPieces.begin(), endPieces.end());
        for (const auto& [p, at] : requested) pieces.insert(p);
        try {
            for (int p : pieces) handle.piece_priority(lt::piece_index_t(p), lt::top_priority);
            for (int p : window) {
                if (!pieces.count(p)) handle.piece_priority(lt::piece_index_t(p), lt::default_priority);
            }
        } catch (const std::exception&) {
            gone = true;
        }
    }
};

namespace {

// The torrent's connected peers; -1 when the session cannot tell (then the read keeps waiting).
int peers(const StreamState& s) {
    try {
        return s.handle.status({}).num_peers;
    } catch (const std::exception&) {
        return -1;
    }
}

class FileStream : public QuilletFileStream {
public:
    FileStream(std::shared_ptr<StreamHub> hub, std::shared_ptr<StreamState> state)
        : m_hub(std::move(hub)), m_state(std::move(state)) {}

    ~FileStream() override {
        bool lastOfTorrent = true;
        {
            std::lock_guard lock(m_hub->mutex);
            m_state->gone = true;
            // What this stream asked to have first goes back to the ordinary order.
            std::set<int> pieces = m_state->window;
            pieces.insert(m_state->endPieces.begin(), m_state->endPieces.end());
            for (const auto& [p, at] : m_state->requested) pieces.insert(p);
            for (int p : pieces) m_state->resetDeadline(p);
            lastOfTorrent = !m_hub->hasStream(m_state->handle);
        }
        if (!lastOfTorrent) return;
        try {
            // The files' own priorities again (a deselected file fetches nothing more), in any order.
            m_state->handle.prioritize_files(m_state->handle.get_file_priorities());
            m_state->handle.unset_flags(lt::torrent_flags::sequential_download);
        } catch (const std::exception&) {
        }
    }

    int64_t size() const override { return m_state->fileSize; }
    std::string name() const override { return m_state->name; }

    int64_t read(int64_t offset, void* buffer, int64_t length, const QuilletReadControl& control) override {
        StreamState& s = *m_state;
        if (offset < 0 || length < 0) return kQuilletReadFailed;
        std::unique_lock lock(m_hub->mutex);
        if (s.gone) return kQuilletReadGone;
        if (offset >= s.fileSize || length == 0) return 0;
        length = std::min(length, s.fileSize - offset);
        const uint64_t cancels = s.cancels;
        const int piece = s.pieceAt(offset);
        s.moveWindow(piece);
        Clock::time_point lastPeer = Clock::now(), lastLook = Clock::now();
        // Whoever asks how far the wait has come learns the piece; the lock is held whenever it changes.
        struct Waiting {
            StreamState& s;
            ~Waiting() { s.waitingOn = -1; }
        } waiting{s};
        for (;;) {
            if (s.gone) return kQuilletReadGone;
            if (Clock::now() - lastLook >= kPeerLook) {
                lastLook = Clock::now();
                lock.unlock();  // the status is asked of the session's own thread
                const int connected = peers(s);
                lock.lock();
                if (s.gone) return kQuilletReadGone;
                if (connected != 0) {
                    lastPeer = lastLook;
                } else if (lastLook - lastPeer >= kNoPeerGiveUp) {
                    corvexLog("AppleQuillet, stream of %s file %d: no peer for %lld s, the read gives up", s.hash.c_str(),
                              s.fileIndex, static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(kNoPeerGiveUp).count()));
                    return kQuilletReadFailed;
                }
            }
            if (s.cancels != cancels) return kQuilletReadCancelled;
            const auto cached = s.cache.find(piece);
            if (cached != s.cache.end()) {
                const int64_t inPiece = s.fileOffset + offset - static_cast<int64_t>(piece) * s.pieceLength;
                const int64_t n = std::min<int64_t>(length, cached->second.size - inPiece);
                if (n <= 0) return kQuilletReadFailed;
                std::memcpy(buffer, cached->second.bytes.get() + inPiece, static_cast<size_t>(n));
                const int next = piece + 1;
                if (next <= s.lastPiece && !s.cache.count(next) && !s.requested.count(next)) s.readAhead(next);
                return n;
            }
            s.waitingOn = piece;
            s.moveWindow(piece);  // a stream whose file was selected again starts its window afresh
            const auto asked = s.requested.find(piece);
            // Not asked yet, answered with an error, or unanswered for a while: asked (again).
            if (asked == s.requested.end() || Clock::now() - asked->second > kRequestAgain) s.request(piece);
            if (control.check) {
                lock.unlock();
                const int64_t verdict = control.check(control.context);
                lock.lock();
                if (verdict == kQuilletReadInterrupted || verdict == kQuilletReadCancelled) return verdict;
            }
            m_hub->changed.wait_for(lock, kPollInterval);
        }
    }

    bool have(int64_t offset, int64_t length) override {
        const StreamState& s = *m_state;
        if (offset < 0 || length < 0 || offset + length > s.fileSize) return false;
        if (length == 0) return true;
        const int first = s.pieceAt(offset);
        const int last = s.pieceAt(offset + length - 1);
        try {
            for (int p = first; p <= last; ++p) {
                if (!s.handle.have_piece(lt::piece_index_t(p))) return false;
            }
        } catch (const std::exception&) {
            return false;
        }
        return true;
    }

    std::vector<std::pair<int64_t, int64_t>> ranges() override {
        const StreamState& s = *m_state;
        std::vector<std::pair<int64_t, int64_t>> out;
        lt::torrent_status st;
        try {
            st = s.handle.status(lt::torrent_handle::query_pieces);
        } catch (const std::exception&) {
            return out;
        }
        for (int p = s.firstPiece; p <= s.lastPiece; ++p) {
            if (p >= st.pieces.size() || !st.pieces[lt::piece_index_t(p)]) continue;
            const int64_t begin = std::max<int64_t>(0, static_cast<int64_t>(p) * s.pieceLength - s.fileOffset);
            const int64_t end = std::min<int64_t>(s.fileSize, static_cast<int64_t>(p + 1) * s.pieceLength - s.fileOffset);
            if (!out.empty() && out.back().second >= begin)
                out.back().second = std::max(out.back().second, end);
            else
                out.emplace_back(begin, end);
        }
        return out;
    }

    void cancel() override {
        {
            std::lock_guard lock(m_hub->mutex);
            ++m_state->cancels;
        }
        m_hub->changed.notify_all();
    }

private:
    std::shared_ptr<StreamHub> m_hub;
    std::shared_ptr<StreamState> m_state;
};

}  // namespace

std::optional<int> StreamHub::waitPercent(const lt::torrent_handle& handle, int32_t fileIndex) {
    int piece = -1;
    int64_t pieceLength = 0;
    {
        std::lock_guard lock(mutex);
        for (const auto& weak : live()) {
            const auto s = weak.lock();
            if (!s || s->gone || !(s->handle == handle) || s->fileIndex != fileIndex || s->waitingOn < 0) continue;
            piece = s->waitingOn;
            pieceLength = s->pieceLength;
            break;
        }
    }
    if (piece < 0 || pieceLength <= 0) return std::nullopt;
    try {
        // Asked of the session's own thread, without the streams' lock.
        if (handle.have_piece(lt::piece_index_t(piece))) return 100;
        const std::vector<lt::partial_piece_info> queue = handle.get_download_queue();
        const auto ti = handle.torrent_file();
        const int64_t size = ti ? ti->piece_size(lt::piece_index_t(piece)) : pieceLength;
        for (const lt::partial_piece_info& p : queue) {
            if (static_cast<int>(p.piece_index) != piece) continue;
            int64_t bytes = 0;
            for (int b = 0; b < p.blocks_in_piece; ++b) {
                const lt::block_info& block = p.blocks[b];
                bytes += block.state == lt::block_info::finished || block.state == lt::block_info::writing
                             ? block.block_size
                             : block.bytes_progress;
            }
            return static_cast<int>(std::clamp<int64_t>(size > 0 ? bytes * 100 / size : 0, 0, 99));
        }
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return 0;
}

bool StreamHub::hasStream(const lt::torrent_handle& handle) {
    for (const auto& weak : live()) {
        if (auto s = weak.lock(); s && !s->gone && s->handle == handle) return true;
    }
    return false;
}

std::vector<std::weak_ptr<StreamState>> StreamHub::live() {
    m_streams.erase(std::remove_if(m_streams.begin(), m_streams.end(), [](const auto& w) { return w.expired(); }),
                    m_streams.end());
    return m_streams;
}

std::unique_ptr<QuilletFileStream> StreamHub::open(const lt::torrent_handle& handle, const std::string& hash,
                                                   int32_t fileIndex) {
    std::shared_ptr<const lt::torrent_info> ti;
    try {
        ti = handle.torrent_file();
    } catch (const std::exception&) {
        return nullptr;
    }
    if (!ti || fileIndex < 0 || fileIndex >= ti->num_files()) return nullptr;
    const lt::file_storage& fs = ti->files();
    const lt::file_index_t index{fileIndex};
    if (fs.pad_file_at(index)) return nullptr;
    auto state = std::make_shared<StreamState>();
    state->handle = handle;
    state->hash = hash;
    state->name = fs.file_path(index);
    state->fileIndex = fileIndex;
    state->fileOffset = fs.file_offset(index);
    state->fileSize = fs.file_size(index);
    state->pieceLength = ti->piece_length();
    state->firstPiece = state->pieceAt(0);
    state->lastPiece = state->fileSize > 0 ? state->pieceAt(state->fileSize - 1) : state->firstPiece - 1;
    {
        std::lock_guard lock(mutex);
        if (m_stopped) return nullptr;
        live();
        if (const auto known = m_filePriorities.find(hash);
            known != m_filePriorities.end() && static_cast<size_t>(fileIndex) < known->second.size()) {
            state->filePriority = known->second[static_cast<size_t>(fileIndex)];
        } else {
            try {
                state->filePriority = handle.file_priority(index);
            } catch (const std::exception&) {
                return nullptr;
            }
        }
        m_streams.push_back(state);
        try {
            // What is fetched besides the deadlines comes in order too, so it is what the stream needs next.
            handle.set_flags(lt::torrent_flags::sequential_download);
        } catch (const std::exception&) {
            return nullptr;
        }
        if (state->fileSize > 0) {
            // Head and tail first, then the window of the first read.
            const int head = state->pieceAt(std::min(state->fileSize, kEndBytes) - 1);
            const int tail = state->pieceAt(std::max<int64_t>(0, state->fileSize - kEndBytes));
            int step = 0;
            for (int p = state->firstPiece; p <= head; ++p) state->endPieces.insert(p);
            for (int p = std::max(tail, head + 1); p <= state->lastPiece; ++p) state->endPieces.insert(p);
            for (int p : state->endPieces) state->setDeadline(p, (step++) * kDeadlineStepMs, true);
        }
    }
    corvexLog("AppleQuillet, stream of %s file %d opened (%lld bytes)", hash.c_str(), fileIndex,
              static_cast<long long>(state->fileSize));
    return std::make_unique<FileStream>(shared_from_this(), std::move(state));
}

void StreamHub::onPieceRead(const lt::read_piece_alert& alert) {
    const int piece = static_cast<int>(alert.piece);
    {
        std::lock_guard lock(mutex);
        for (const auto& weak : live()) {
            auto s = weak.lock();
            if (!s || s->gone || !(s->handle == alert.handle) || piece < s->firstPiece || piece > s->lastPiece) continue;
            if (alert.error) {
                // The waiting read asks again at its next look.
                s->requested.erase(piece);
                continue;
            }
            if (s->requested.count(piece) || s->window.count(piece)) s->keep(piece, alert.buffer, alert.size);
        }
    }
    changed.notify_all();
}

void StreamHub::onPieceFinished(const lt::torrent_handle& handle) {
    // A waiting read whose piece was not asked with a read-back (its deadline was reset meanwhile)
    // asks again at its next look.
    {
        std::lock_guard lock(mutex);
        for (const auto& weak : live()) {
            auto s = weak.lock();
            if (!s || !(s->handle == handle)) continue;
            for (auto& [p, at] : s->requested) at = Clock::time_point{};
        }
    }
    changed.notify_all();
}

void StreamHub::onFilePriorities(const lt::torrent_handle& handle, const std::string& hash,
                                 const std::vector<lt::download_priority_t>& before,
                                 const std::vector<lt::download_priority_t>& after) {
    const auto wanted = [](const std::vector<lt::download_priority_t>& list, int index) {
        return index >= 0 && static_cast<size_t>(index) < list.size() && list[static_cast<size_t>(index)] != lt::dont_download;
    };
    {
        std::lock_guard lock(mutex);
        m_filePriorities[hash] = after;
        for (const auto& weak : live()) {
            auto s = weak.lock();
            if (!s || s->gone || !(s->handle == handle)) continue;
            if (static_cast<size_t>(s->fileIndex) < after.size()) s->filePriority = after[static_cast<size_t>(s->fileIndex)];
            if (wanted(before, s->fileIndex) && !wanted(after, s->fileIndex)) {
                s->park();
                corvexLog("AppleQuillet, stream of %s file %d deselected: it fetches nothing more", s->hash.c_str(), s->fileIndex);
            } else if (s->parked && wanted(after, s->fileIndex)) {
                s->parked = false;  // its next read sets its window again
            } else if (!s->parked) {
                s->reassertPriorities();
            }
        }
    }
    changed.notify_all();
}

void StreamHub::onRemoved(const std::string& hash) {
    {
        std::lock_guard lock(mutex);
        m_filePriorities.erase(hash);
        for (const auto& weak : live()) {
            if (auto s = weak.lock(); s && s->hash == hash) s->gone = true;
        }
    }
    changed.notify_all();
}

void StreamHub::onStopped() {
    {
        std::lock_guard lock(mutex);
        m_stopped = true;
        for (const auto& weak : live()) {
            if (auto s = weak.lock()) s->gone = true;
        }
    }
    changed.notify_all();
}

}  // namespace Corvex::quillet
