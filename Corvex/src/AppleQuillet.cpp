// The torrent engine over one libtorrent session. Torrents are added without wanting any file
// (a selection comes later), resume data is written on every change, and one thread of our own
// drains the session's alerts and turns them into the engine's alert objects.
#include "Corvex/AppleQuillet.h"

#include <libtorrent/add_torrent_params.hpp>
#include <libtorrent/alert_types.hpp>
#include <libtorrent/bdecode.hpp>
#include <libtorrent/bencode.hpp>
#include <libtorrent/entry.hpp>
#include <libtorrent/load_torrent.hpp>
#include <libtorrent/magnet_uri.hpp>
#include <libtorrent/read_resume_data.hpp>
#include <libtorrent/session.hpp>
#include <libtorrent/session_params.hpp>
#include <libtorrent/torrent_handle.hpp>
#include <libtorrent/torrent_info.hpp>
#include <libtorrent/torrent_status.hpp>
#include <libtorrent/write_resume_data.hpp>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "Corvex/AppleLogger.h"
#include "QuilletFiles.h"
#include "QuilletResume.h"
#include "QuilletStreams.h"

namespace lt = libtorrent;

namespace Corvex {
namespace {

const char* const kPathIndexFile = "torrent-paths.index";

std::string hexText(const lt::sha1_hash& hash) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(40);
    for (const char c : hash) {
        const auto b = static_cast<unsigned char>(c);
        text.push_back(digits[b >> 4]);
        text.push_back(digits[b & 0xf]);
    }
    return text;
}

std::optional<lt::sha1_hash> hashFromText(const std::string& text) {
    if (text.size() != 40) return std::nullopt;
    lt::sha1_hash hash;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (size_t i = 0; i < 20; ++i) {
        const int hi = nibble(text[2 * i]);
        const int lo = nibble(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        hash[static_cast<int>(i)] = static_cast<char>(hi * 16 + lo);
    }
    return hash;
}

std::string canonicalHash(const lt::info_hash_t& hashes) { return hexText(hashes.get_best()); }

// Entries that are never fetched, listed or deleted: pad files, links and names that would
// leave the save folder.
bool isUsableEntry(const lt::file_storage& fs, lt::file_index_t index) {
    if (fs.pad_file_at(index)) return false;
    if (fs.file_flags(index) & lt::file_storage::flag_symlink) return false;
    return AppleQuillet::isSafeRelativePath(fs.file_path(index));
}

}  // namespace

namespace quillet {

std::map<std::string, std::string> readPathIndex(const std::vector<char>& bytes) {
    std::map<std::string, std::string> index;
    lt::error_code ec;
    const lt::bdecode_node node = lt::bdecode(lt::span<const char>(bytes.data(), static_cast<long>(bytes.size())), ec);
    if (ec || node.type() != lt::bdecode_node::dict_t) return index;
    for (int i = 0; i < node.dict_size(); ++i) {
        const auto [key, value] = node.dict_at(i);
        // A value is later part of a file name in the resume folder: only an info-hash is taken.
        if (value.type() != lt::bdecode_node::string_t) continue;
        const auto hash = hashFromText(std::string(value.string_value()));
        if (hash) index[std::string(key)] = hexText(*hash);
    }
    return index;
}

std::string hashOf(const lt::add_torrent_params& params) {
    return canonicalHash(params.info_hashes.has_v1() || params.info_hashes.has_v2()
                             ? params.info_hashes
                             : (params.ti ? params.ti->info_hashes() : lt::info_hash_t()));
}

std::optional<lt::add_torrent_params> readResume(const std::vector<char>& bytes, const std::string& hash, std::string* why) {
    lt::error_code ec;
    lt::add_torrent_params params = lt::read_resume_data(lt::span<const char>(bytes.data(), static_cast<long>(bytes.size())), ec);
    if (ec) {
        if (why) *why = ec.message();
        return std::nullopt;
    }
    // Taken for this torrent, another torrent's data would be added in its place.
    if (hashOf(params) != hash) {
        if (why) *why = "the data is of torrent " + hashOf(params);
        return std::nullopt;
    }
    return params;
}

void restrictSelection(lt::add_torrent_params& params) {
    // A stored renaming is where the file is written: one that leaves the save folder is dropped.
    for (auto it = params.renamed_files.begin(); it != params.renamed_files.end();) {
        it = AppleQuillet::isSafeRelativePath(it->second) ? std::next(it) : params.renamed_files.erase(it);
    }
    if (!params.ti) return;
    const lt::file_storage& fs = params.ti->files();
    if (params.file_priorities.size() < static_cast<size_t>(fs.num_files())) params.file_priorities.resize(fs.num_files(), lt::dont_download);
    for (const lt::file_index_t i : fs.file_range()) {
        if (!isUsableEntry(fs, i)) params.file_priorities[static_cast<size_t>(static_cast<int>(i))] = lt::dont_download;
    }
}

}  // namespace quillet

struct AppleQuillet::Impl {
    std::mutex mutex;  // guards everything below except the session pointer's target
    QuilletSettings settings;
    std::string resumePath;
    std::string did;
    std::weak_ptr<BTAlertDelegator> delegator;
    std::unique_ptr<lt::session> session;
    bool started = false;
    bool stopped = false;

    // The alert thread and what wakes it. The session's network thread takes only wakeMutex,
    // so the main mutex may be held across the session's blocking calls.
    std::thread alertThread;
    std::mutex wakeMutex;
    std::condition_variable wake;
    bool alertsPending = false;
    bool quit = false;
    std::deque<std::string> stateQueries;
    std::thread::id alertThreadId;

    // .torrent path -> hash, kept in the resume folder.
    std::map<std::string, std::string> pathIndex;
    // Torrents dropped by delTorrent: late resume data of theirs is not written.
    std::set<std::string> removed;
    // Removals the session has finished (torrent deleted or delete failed).
    std::set<std::string> finishedRemovals;
    std::condition_variable removalDone;
    int outstandingResumeSaves = 0;
    std::condition_variable resumeSaved;
    bool finishOnAlertThread = false;
    std::chrono::steady_clock::time_point finishDeadline;
    const std::shared_ptr<quillet::StreamHub> streams = std::make_shared<quillet::StreamHub>();

    ~Impl() { shutdown(); }

    std::string resumeFile(const std::string& hash) const { return resumePath + "/" + hash + ".resume"; }

    void loadPathIndex() {
        pathIndex.clear();
        if (resumePath.empty()) return;
        const auto bytes = quillet::readWholeFile(resumePath + "/" + kPathIndexFile);
        if (bytes) pathIndex = quillet::readPathIndex(*bytes);
    }

    void savePathIndexLocked() {
        if (resumePath.empty()) return;
        lt::entry dict(lt::entry::dictionary_t);
        for (const auto& [path, hash] : pathIndex) dict[path] = hash;
        std::vector<char> bytes;
        lt::bencode(std::back_inserter(bytes), dict);
        if (!quillet::replaceFileAtomically(resumePath + "/" + kPathIndexFile, bytes)) {
            corvexLog("AppleQuillet, cannot write the path index in %s", resumePath.c_str());
        }
    }

    lt::torrent_handle find(const std::string& hashText) {
        const auto hash = hashFromText(hashText);
        if (!hash || !session) return {};
        lt::torrent_handle h = session->find_torrent(*hash);
        return h.is_valid() ? h : lt::torrent_handle();
    }

    // Resume data of a hash, when a readable file holds it.
    std::optional<lt::add_torrent_params> storedResume(const std::string& hash) {
        if (resumePath.empty()) return std::nullopt;
        const auto bytes = quillet::readWholeFile(resumeFile(hash));
        if (!bytes) return std::nullopt;
        std::string why;
        auto params = quillet::readResume(*bytes, hash, &why);
        if (!params) corvexLog("AppleQuillet, unreadable resume data for %s: %s", hash.c_str(), why.c_str());
        return params;
    }

    void requestResumeSave(const lt::torrent_handle& h) {
        if (resumePath.empty() || !h.is_valid()) return;
        ++outstandingResumeSaves;
        h.save_resume_data(lt::torrent_handle::save_info_dict);
    }

    // A torrent with nothing wanted counts as finished and lets its seeds go; when a selection
    // or a resume wants pieces again, the configured peers are dialled at once.
    void reconnectStaticPeers(const lt::torrent_handle& h) {
        lt::add_torrent_params peers;
        addStaticPeers(peers);
        for (const auto& endpoint : peers.peers) h.connect_peer(endpoint);
    }

    void addStaticPeers(lt::add_torrent_params& params) {
        for (const std::string& peer : settings.staticPeers) {
            const auto colon = peer.rfind(':');
            if (colon == std::string::npos) continue;
            std::string host = peer.substr(0, colon);
            if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
            lt::error_code ec;
            const lt::address address = lt::make_address(host, ec);
            if (ec) continue;
            const int port = std::atoi(peer.c_str() + colon + 1);
            if (port <= 0 || port > 65535) continue;
            params.peers.emplace_back(address, static_cast<std::uint16_t>(port));
        }
    }

    // Adds prepared parameters unless the hash is in the session already. Locked.
    std::optional<std::string> addLocked(lt::add_torrent_params params, const std::string& savePath) {
        const std::string hash = quillet::hashOf(params);
        if (hash == std::string(40, '0')) return std::nullopt;
        if (find(hash).is_valid()) return hash;
        if (auto resume = storedResume(hash)) {
            // The stored state wins (selection, pause); the metadata comes from wherever it is known.
            if (!resume->ti && params.ti) resume->ti = params.ti;
            if (resume->trackers.empty()) resume->trackers = params.trackers;
            params = std::move(*resume);
        } else {
            params.flags &= ~(lt::torrent_flags::auto_managed | lt::torrent_flags::paused);
        }
        params.flags |= lt::torrent_flags::default_dont_download;
        params.flags &= ~lt::torrent_flags::auto_managed;
        params.save_path = savePath;
        addStaticPeers(params);
        quillet::restrictSelection(params);
        lt::error_code ec;
        lt::torrent_handle h = session->add_torrent(std::move(params), ec);
        if (ec || !h.is_valid()) {
            corvexLog("AppleQuillet, add failed for %s: %s", hash.c_str(), ec.message().c_str());
            return std::nullopt;
        }
        removed.erase(hash);
        requestResumeSave(h);
        return hash;
    }

    // Verified pieces may still wait in the disk thread's buffers: a torrent counts as finished only
    // once a flush asked for at its finish has written them, so that its files read whole.
    std::mutex flushMutex;
    std::set<std::string> flushAsked, flushed;

    bool onDisk(const lt::torrent_handle& h, const std::string& hash, int64_t wanted) {
        if (wanted == 0) return true;
        std::lock_guard lock(flushMutex);
        if (flushed.count(hash)) return true;
        if (flushAsked.insert(hash).second) h.flush_cache();
        return false;
    }

    void forgetFlush(const std::string& hash) {
        std::lock_guard lock(flushMutex);
        flushAsked.erase(hash);
        flushed.erase(hash);
    }

    std::shared_ptr<BTTorrentStateAlert> stateOf(const lt::torrent_handle& h) {
        if (!h.is_valid()) return nullptr;
        lt::torrent_status st;
        std::vector<std::int64_t> progress;
        std::vector<lt::download_priority_t> priorities;
        std::shared_ptr<const lt::torrent_info> ti;
        try {
            st = h.status();
            ti = h.torrent_file();
            if (ti) {
                h.file_progress(progress);
                priorities = h.get_file_priorities();
            }
        } catch (const std::exception&) {
            return nullptr;  // the torrent went away meanwhile
        }
        // Wanted bytes by whole files, not by the pieces they touch.
        int64_t wanted = 0;
        int64_t wantedDone = 0;
        if (ti) {
            const lt::file_storage& fs = ti->files();
            for (const lt::file_index_t i : fs.file_range()) {
                const auto k = static_cast<size_t>(static_cast<int>(i));
                if (fs.pad_file_at(i) || k >= priorities.size() || priorities[k] == lt::dont_download) continue;
                wanted += fs.file_size(i);
                if (k < progress.size()) wantedDone += progress[k];
            }
        }
        auto alert = std::make_shared<BTTorrentStateAlert>();
        alert->btHash = canonicalHash(st.info_hashes);
        const bool complete = st.is_finished && st.has_metadata && wantedDone >= wanted;
        // More wanted again (a new selection): its pieces need a flush of their own.
        if (!complete) forgetFlush(alert->btHash);
        if (st.errc) {
            alert->state = -1;
        } else if (complete && onDisk(h, alert->btHash, wanted)) {
            // libtorrent may still call a torrent finished for a moment after more of it was selected
            // (a paused one keeps that report): our own count of the wanted bytes decides.
            alert->state = 5;
        } else if (st.state == lt::torrent_status::downloading_metadata) {
            alert->state = 2;
        } else if (st.state == lt::torrent_status::checking_files || st.state == lt::torrent_status::checking_resume_data) {
            alert->state = 1;
        } else {
            alert->state = 3;
        }
        alert->paused = bool(st.flags & lt::torrent_flags::paused);
        alert->totalWantedSize = wanted;
        alert->totalWantedDown = wantedDone;
        alert->totalUploadSize = st.all_time_upload;
        alert->payloadDown = st.total_payload_download;
        alert->accPayloadDown = st.all_time_download;
        alert->accDownloadSpeed = st.download_rate;
        alert->downloadSpeed = st.download_payload_rate;
        alert->uploadSpeed = st.upload_payload_rate;
        alert->eachFileDownloaded.assign(progress.begin(), progress.end());
        return alert;
    }

    void deliver(int32_t type, std::shared_ptr<BTAlertObject> alert) {
        std::shared_ptr<BTAlertDelegator> target;
        {
            std::lock_guard lock(mutex);
            target = delegator.lock();
        }
        if (target && alert) target->onAlert(type, std::move(alert));
    }

    void writeResume(const lt::save_resume_data_alert& a) {
        const std::string hash = canonicalHash(a.params.info_hashes);
        std::lock_guard lock(mutex);
        if (outstandingResumeSaves > 0) --outstandingResumeSaves;
        resumeSaved.notify_all();
        if (resumePath.empty() || removed.count(hash)) return;
        if (!quillet::replaceFileAtomically(resumeFile(hash), lt::write_resume_data_buf(a.params))) {
            corvexLog("AppleQuillet, cannot write resume data for %s", hash.c_str());
        }
    }

    void handle(lt::alert* a) {
        if (auto* piece = lt::alert_cast<lt::read_piece_alert>(a)) {
            streams->onPieceRead(*piece);
            return;
        }
        if (auto* done = lt::alert_cast<lt::piece_finished_alert>(a)) {
            streams->onPieceFinished(done->handle);
            return;
        }
        if (auto* rd = lt::alert_cast<lt::save_resume_data_alert>(a)) {
            writeResume(*rd);
            return;
        }
        if (auto* cache = lt::alert_cast<lt::cache_flushed_alert>(a)) {
            const std::string hash = canonicalHash(cache->handle.info_hashes());
            {
                std::lock_guard lock(flushMutex);
                if (!flushAsked.erase(hash)) return;
                flushed.insert(hash);
            }
            deliver(1001, stateOf(cache->handle));
            return;
        }
        if (lt::alert_cast<lt::save_resume_data_failed_alert>(a)) {
            std::lock_guard lock(mutex);
            if (outstandingResumeSaves > 0) --outstandingResumeSaves;
            resumeSaved.notify_all();
            return;
        }
        if (auto* del = lt::alert_cast<lt::torrent_deleted_alert>(a)) {
            std::lock_guard lock(mutex);
            finishedRemovals.insert(canonicalHash(del->info_hashes));
            removalDone.notify_all();
            return;
        }
        if (auto* fail = lt::alert_cast<lt::torrent_delete_failed_alert>(a)) {
            std::lock_guard lock(mutex);
            finishedRemovals.insert(canonicalHash(fail->info_hashes));
            removalDone.notify_all();
            return;
        }
        if (auto* prio = lt::alert_cast<lt::file_prio_alert>(a)) {
            // The new selection is in force only now; a torrent that had nothing to fetch has
            // let its seeds go meanwhile.
            std::lock_guard lock(mutex);
            reconnectStaticPeers(prio->handle);
            return;
        }
        if (auto* md = lt::alert_cast<lt::metadata_received_alert>(a)) {
            lt::torrent_handle h = md->handle;
            {
                std::lock_guard lock(mutex);
                protectEntries(h);
                requestResumeSave(h);
            }
            auto alert = std::make_shared<BTTorrentAlert>();
            alert->btHash = canonicalHash(h.info_hashes());
            deliver(45, alert);
            return;
        }
        if (auto* mf = lt::alert_cast<lt::metadata_failed_alert>(a)) {
            auto alert = std::make_shared<BTTorrentAlert>();
            alert->btHash = canonicalHash(mf->handle.info_hashes());
            deliver(44, alert);
            return;
        }
        if (lt::alert_cast<lt::torrent_finished_alert>(a) || lt::alert_cast<lt::torrent_paused_alert>(a) ||
            lt::alert_cast<lt::torrent_resumed_alert>(a) || lt::alert_cast<lt::torrent_error_alert>(a) ||
            lt::alert_cast<lt::file_error_alert>(a) || lt::alert_cast<lt::state_changed_alert>(a)) {
            lt::torrent_handle h = static_cast<lt::torrent_alert*>(a)->handle;
            if (lt::alert_cast<lt::torrent_finished_alert>(a)) {
                std::lock_guard lock(mutex);
                requestResumeSave(h);
            }
            deliver(1001, stateOf(h));
        }
    }

    // Unwanted for ever: entries that are pads, links or unsafe names.
    void protectEntries(const lt::torrent_handle& h) {
        const auto ti = h.torrent_file();
        if (!ti) return;
        const lt::file_storage& fs = ti->files();
        std::vector<lt::download_priority_t> priorities = h.get_file_priorities();
        priorities.resize(static_cast<size_t>(fs.num_files()), lt::dont_download);
        bool changed = false;
        for (const lt::file_index_t i : fs.file_range()) {
            auto& p = priorities[static_cast<size_t>(static_cast<int>(i))];
            if (!isUsableEntry(fs, i) && p != lt::dont_download) {
                p = lt::dont_download;
                changed = true;
            }
        }
        if (changed) h.prioritize_files(priorities);
    }

    void alertLoop() {
        for (;;) {
            std::deque<std::string> queries;
            {
                std::unique_lock lock(wakeMutex);
                wake.wait_for(lock, std::chrono::milliseconds(500), [&] { return quit || alertsPending || !stateQueries.empty(); });
                if (quit) return;
                alertsPending = false;
                queries.swap(stateQueries);
            }
            std::vector<lt::alert*> alerts;
            session->pop_alerts(&alerts);
            for (lt::alert* a : alerts) handle(a);
            if (finishedHere()) return;
            for (const std::string& hash : queries) {
                lt::torrent_handle h;
                {
                    std::lock_guard lock(mutex);
                    h = find(hash);
                }
                if (h.is_valid()) deliver(1001, stateOf(h));
            }
            if (finishedHere()) return;
        }
    }

    void shutdown() {
        streams->onStopped();
        std::unique_lock lock(mutex);
        if (stopped) return;
        stopped = true;
        if (!session) return;
        // Resume data of every torrent, then the session ends.
        for (const lt::torrent_handle& h : session->get_torrents()) requestResumeSave(h);
        if (std::this_thread::get_id() == alertThreadId) {
            // The last owner let go inside an alert: this thread writes the resume data and
            // ends the session itself once the current batch is done.
            finishDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            finishOnAlertThread = true;
            alertThread.detach();
            return;
        }
        resumeSaved.wait_for(lock, std::chrono::seconds(10), [&] { return outstandingResumeSaves == 0; });
        lock.unlock();
        {
            std::lock_guard wakeLock(wakeMutex);
            quit = true;
        }
        wake.notify_all();
        if (alertThread.joinable()) alertThread.join();
        endSession();
    }

    void endSession() {
        std::unique_ptr<lt::session> ending;
        {
            std::lock_guard lock(mutex);
            if (!session) return;
            session->set_alert_notify([] {});
            ending = std::move(session);
        }
        ending.reset();
    }

    // On the alert thread after a batch: true when a stop asked this thread to end the session.
    bool finishedHere() {
        {
            std::lock_guard lock(mutex);
            if (!finishOnAlertThread) return false;
            if (outstandingResumeSaves > 0 && std::chrono::steady_clock::now() < finishDeadline) return false;
        }
        endSession();
        return true;
    }
};

AppleQuillet::AppleQuillet() : m_impl(std::make_shared<Impl>()) {}

AppleQuillet::~AppleQuillet() { stop(); }

void AppleQuillet::setSettings(const QuilletSettings& settings) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->settings = settings;
}

void AppleQuillet::setResumePath(const std::string& path) {
    std::lock_guard lock(m_impl->mutex);
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    m_impl->resumePath = folder;
    m_impl->loadPathIndex();
}

void AppleQuillet::setDid(const std::string& did, int32_t version) {
    // Kept for the engine's own use; it is not put on the wire to peers.
    std::lock_guard lock(m_impl->mutex);
    m_impl->did = did;
    (void)version;
}

void AppleQuillet::setDelegator(std::weak_ptr<BTAlertDelegator> delegator) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->delegator = std::move(delegator);
}

bool AppleQuillet::start() {
    Impl& d = *m_impl;
    std::lock_guard lock(d.mutex);
    if (d.started || d.stopped) return d.started && !d.stopped;
    lt::settings_pack pack;
    pack.set_str(lt::settings_pack::listen_interfaces, d.settings.listenInterfaces);
    pack.set_bool(lt::settings_pack::enable_dht, d.settings.enableDht);
    pack.set_bool(lt::settings_pack::enable_lsd, d.settings.enableLsd);
    pack.set_bool(lt::settings_pack::enable_upnp, d.settings.enableUpnp);
    pack.set_bool(lt::settings_pack::enable_natpmp, d.settings.enableNatpmp);
    pack.set_bool(lt::settings_pack::enable_outgoing_utp, d.settings.enableUtp);
    pack.set_bool(lt::settings_pack::enable_incoming_utp, d.settings.enableUtp);
    pack.set_int(lt::settings_pack::tick_interval, d.settings.tickIntervalMs);
    pack.set_int(lt::settings_pack::min_reconnect_time, d.settings.minReconnectSeconds);
    // A magnet waiting for the user's choice of files wants nothing yet and counts as finished:
    // its seeds are kept rather than let go, so the chosen files start at once, not a minute later.
    pack.set_bool(lt::settings_pack::close_redundant_connections, false);
    if (d.settings.allowLocalPeers) {
        pack.set_bool(lt::settings_pack::allow_multiple_connections_per_ip, true);
        pack.set_bool(lt::settings_pack::enable_ip_notifier, false);
    }
    pack.set_int(lt::settings_pack::alert_mask,
                 static_cast<int>(static_cast<std::uint32_t>(lt::alert_category::status | lt::alert_category::storage |
                                                             lt::alert_category::error | lt::alert_category::piece_progress)));
    try {
        d.session = std::make_unique<lt::session>(lt::session_params(std::move(pack)));
    } catch (const std::exception& e) {
        corvexLog("AppleQuillet, the session did not start: %s", e.what());
        return false;
    }
    Impl* impl = m_impl.get();
    d.session->set_alert_notify([impl] {
        // Runs on the session's network thread: only wake the alert thread.
        std::lock_guard lock(impl->wakeMutex);
        impl->alertsPending = true;
        impl->wake.notify_all();
    });
    // alertThreadId is written under the mutex held here, before the thread can read it.
    // The thread keeps the state alive: the last owner may let go inside one of its alerts.
    std::shared_ptr<Impl> keep = m_impl;
    d.alertThread = std::thread([keep] { keep->alertLoop(); });
    d.alertThreadId = d.alertThread.get_id();
    d.started = true;
    return true;
}

void AppleQuillet::stop() { m_impl->shutdown(); }

std::optional<std::string> AppleQuillet::addTorrent(const std::string& torrentPath, const std::string& savePath) {
    Impl& d = *m_impl;
    std::lock_guard lock(d.mutex);
    if (!d.session || d.stopped || torrentPath.empty()) return std::nullopt;
    const auto known = d.pathIndex.find(torrentPath);
    if (known != d.pathIndex.end() && d.find(known->second).is_valid()) return known->second;
    lt::add_torrent_params params;
    try {
        params = lt::load_torrent_file(torrentPath);
    } catch (const std::exception& e) {
        // A task stays editable when its .torrent file is gone: its resume data holds the metadata.
        if (known == d.pathIndex.end()) {
            corvexLog("AppleQuillet, cannot read %s: %s", torrentPath.c_str(), e.what());
            return std::nullopt;
        }
        auto resume = d.storedResume(known->second);
        if (!resume || !resume->ti) return std::nullopt;
        params = std::move(*resume);
    }
    const auto hash = d.addLocked(std::move(params), savePath);
    if (hash && d.pathIndex[torrentPath] != *hash) {
        d.pathIndex[torrentPath] = *hash;
        d.savePathIndexLocked();
    }
    return hash;
}

std::optional<std::string> AppleQuillet::addMagnetUri(const std::string& magnetUri, const std::string& savePath) {
    Impl& d = *m_impl;
    std::lock_guard lock(d.mutex);
    if (!d.session || d.stopped || magnetUri.empty()) return std::nullopt;
    lt::error_code ec;
    lt::add_torrent_params params = lt::parse_magnet_uri(magnetUri, ec);
    if (ec) {
        corvexLog("AppleQuillet, not a magnet link: %s", ec.message().c_str());
        return std::nullopt;
    }
    return d.addLocked(std::move(params), savePath);
}

std::shared_ptr<BTTorrentInfo> AppleQuillet::getTorrentInfo(const std::string& hashOrPath) {
    Impl& d = *m_impl;
    lt::torrent_handle h;
    {
        std::lock_guard lock(d.mutex);
        h = d.find(hashOrPath);
        if (!h.is_valid()) {
            const auto known = d.pathIndex.find(hashOrPath);
            if (known != d.pathIndex.end()) h = d.find(known->second);
        }
    }
    std::shared_ptr<const lt::torrent_info> ti;
    if (h.is_valid()) {
        ti = h.torrent_file();
    } else if (!hashOrPath.empty() && !hashFromText(hashOrPath)) {
        // A .torrent file that was never added: its own metadata.
        try {
            ti = lt::load_torrent_file(hashOrPath).ti;
        } catch (const std::exception& e) {
            corvexLog("AppleQuillet, cannot read %s: %s", hashOrPath.c_str(), e.what());
        }
    }
    if (!ti) return nullptr;
    auto info = std::make_shared<BTTorrentInfo>();
    info->btHash = canonicalHash(ti->info_hashes());
    info->name = ti->name();
    const lt::file_storage& fs = ti->files();
    for (const lt::file_index_t i : fs.file_range()) {
        if (fs.pad_file_at(i)) continue;
        info->size += fs.file_size(i);
        if (!isUsableEntry(fs, i)) continue;
        auto file = std::make_shared<BTTorrentFileInfo>();
        file->fileName = fs.file_path(i);
        file->fileIndex = static_cast<int32_t>(static_cast<int>(i));
        file->fileSize = fs.file_size(i);
        info->files.push_back(std::move(file));
    }
    return info;
}

void AppleQuillet::setFiledownloadType(const std::string& hash, const std::vector<BTFileDownloadType>& filetypes) {
    Impl& d = *m_impl;
    std::lock_guard lock(d.mutex);
    lt::torrent_handle h = d.find(hash);
    if (!h.is_valid()) return;
    const auto ti = h.torrent_file();
    if (!ti) return;
    const lt::file_storage& fs = ti->files();
    std::vector<lt::download_priority_t> priorities = h.get_file_priorities();
    priorities.resize(static_cast<size_t>(fs.num_files()), lt::dont_download);
    const std::vector<lt::download_priority_t> before = priorities;
    for (const BTFileDownloadType& type : filetypes) {
        if (type.fileindex < 0 || type.fileindex >= fs.num_files()) continue;
        const lt::file_index_t index{type.fileindex};
        priorities[static_cast<size_t>(type.fileindex)] =
            (type.downloadtype != 0 && isUsableEntry(fs, index)) ? lt::default_priority : lt::dont_download;
    }
    h.prioritize_files(priorities);
    d.streams->onFilePriorities(h, canonicalHash(h.info_hashes()), before, priorities);
    d.requestResumeSave(h);
}

void AppleQuillet::pause(const std::string& hash) {
    Impl& d = *m_impl;
    std::lock_guard lock(d.mutex);
    lt::torrent_handle h = d.find(hash);
    if (!h.is_valid()) return;
    h.unset_flags(lt::torrent_flags::auto_managed);
    h.pause();
    d.requestResumeSave(h);
}

void AppleQuillet::resume(const std::string& hash) {
    Impl& d = *m_impl;
    std::lock_guard lock(d.mutex);
    lt::torrent_handle h = d.find(hash);
    if (!h.is_valid()) return;
    h.resume();
    d.reconnectStaticPeers(h);
    d.requestResumeSave(h);
}

void AppleQuillet::delTorrent(const std::string& hash, bool removeResume) {
    Impl& d = *m_impl;
    std::unique_lock lock(d.mutex);
    lt::torrent_handle h = d.find(hash);
    const std::string canonical = h.is_valid() ? canonicalHash(h.info_hashes()) : hash;
    d.removed.insert(canonical);
    d.streams->onRemoved(canonical);
    if (h.is_valid()) {
        d.finishedRemovals.erase(canonical);
        const bool hasStorage = h.torrent_file() != nullptr;  // without metadata nothing was written
        d.session->remove_torrent(h, lt::session_handle::delete_partfile);
        // The part-file removal is queued behind the torrent's disk work: once it is done, no
        // write of this torrent can come after the caller's deletions.
        if (hasStorage && std::this_thread::get_id() != d.alertThreadId) {
            d.removalDone.wait_for(lock, std::chrono::seconds(10), [&] { return d.finishedRemovals.count(canonical) > 0; });
        }
        d.finishedRemovals.erase(canonical);
    }
    if (removeResume && !d.resumePath.empty()) {
        std::error_code ec;
        std::filesystem::remove(d.resumeFile(canonical), ec);
        bool changed = false;
        for (auto it = d.pathIndex.begin(); it != d.pathIndex.end();) {
            if (it->second == canonical) {
                it = d.pathIndex.erase(it);
                changed = true;
            } else {
                ++it;
            }
        }
        if (changed) d.savePathIndexLocked();
    }
}

void AppleQuillet::queryTorrentState(const std::string& hash) {
    {
        std::lock_guard lock(m_impl->mutex);
        if (!m_impl->session || m_impl->stopped) return;
    }
    std::lock_guard lock(m_impl->wakeMutex);
    m_impl->stateQueries.push_back(hash);
    m_impl->wake.notify_all();
}

std::vector<int32_t> AppleQuillet::touchedFileIndexes(const std::string& hash) {
    Impl& d = *m_impl;
    std::lock_guard lock(d.mutex);
    std::vector<int32_t> touched;
    lt::torrent_handle h = d.find(hash);
    if (!h.is_valid()) return touched;
    const auto ti = h.torrent_file();
    if (!ti) return touched;
    const std::vector<lt::download_priority_t> priorities = h.get_file_priorities();
    const std::vector<std::int64_t> progress = h.file_progress();
    for (int i = 0; i < ti->num_files(); ++i) {
        const auto k = static_cast<size_t>(i);
        if ((k < priorities.size() && priorities[k] != lt::dont_download) || (k < progress.size() && progress[k] > 0)) {
            touched.push_back(i);
        }
    }
    return touched;
}

std::unique_ptr<QuilletFileStream> AppleQuillet::openFileStream(const std::string& hash, int32_t fileIndex) {
    Impl& d = *m_impl;
    lt::torrent_handle h;
    std::string canonical;
    {
        std::lock_guard lock(d.mutex);
        if (!d.session || d.stopped) return nullptr;
        h = d.find(hash);
        if (!h.is_valid()) return nullptr;
        canonical = canonicalHash(h.info_hashes());
    }
    return d.streams->open(h, canonical, fileIndex);
}

std::optional<int> AppleQuillet::streamWaitPercent(const std::string& hash, int32_t fileIndex) {
    Impl& d = *m_impl;
    lt::torrent_handle h;
    {
        std::lock_guard lock(d.mutex);
        if (!d.session || d.stopped) return std::nullopt;
        h = d.find(hash);
        if (!h.is_valid()) return std::nullopt;
    }
    return d.streams->waitPercent(h, fileIndex);
}

std::string AppleQuillet::partFileName(const std::string& hash) { return "." + hash + ".parts"; }

bool AppleQuillet::isSafeRelativePath(const std::string& name) {
    if (name.empty() || name.front() == '/') return false;
    if (name.find('\0') != std::string::npos) return false;
    size_t start = 0;
    while (start <= name.size()) {
        const size_t end = std::min(name.find('/', start), name.size());
        const std::string component = name.substr(start, end - start);
        if (component.empty() || component == "." || component == "..") return false;
        start = end + 1;
    }
    return true;
}

}  // namespace Corvex
