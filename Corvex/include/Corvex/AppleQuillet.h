// The torrent engine object: one per process, over one libtorrent session. Every operation may be
// called from any thread; alerts reach the delegator on the engine's own alert thread, in the
// order the session raised them.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Corvex/QuilletStream.h"

namespace Corvex {

class BTTorrentFileInfo {
public:
    std::string fileName;  // path relative to the save folder, "/"-separated
    int32_t fileIndex = 0;
    int64_t fileSize = 0;

    void setFileIndex(int32_t index) { fileIndex = index; }
    void setFileName(const std::string& name) { fileName = name; }
    void setFileSize(int64_t size) { fileSize = size; }
};

class BTTorrentInfo {
public:
    std::string btHash;
    std::string name;
    int64_t size = 0;
    // Playable entries only: pad files, links and names that would leave the save folder are left out.
    std::vector<std::shared_ptr<BTTorrentFileInfo>> files;
};

class BTFileDownloadType {
public:
    int32_t fileindex = 0;
    int32_t downloadtype = 0;  // 4: fetch, 0: skip

    void setFileindex(int32_t index) { fileindex = index; }
    void setDownloadtype(int32_t type) { downloadtype = type; }
};

// Alert type numbers handed to the delegator.
enum BTAlertType : int32_t {
    kBTAlertMetadataFailed = 44,
    kBTAlertMetadataReceived = 45,
    kBTAlertTorrentState = 1001,
};

class BTAlertObject {
public:
    virtual ~BTAlertObject() = default;
};

class BTTorrentAlert : public BTAlertObject {
public:
    std::string btHash;
};

class BTTorrentStateAlert : public BTAlertObject {
public:
    std::string btHash;
    int32_t state = 0;  // -1 error, 1 checking, 2 fetching metadata, 3 downloading, 5 finished
    bool paused = false;
    int64_t totalWantedSize = 0;
    int64_t totalWantedDown = 0;
    int64_t totalUploadSize = 0;
    int64_t payloadDown = 0;
    int64_t accPayloadDown = 0;
    int64_t accDownloadSpeed = 0;
    int32_t downloadSpeed = 0;
    int32_t uploadSpeed = 0;
    std::vector<int64_t> eachFileDownloaded;  // indexed by file index
};

class BTAlertDelegator {
public:
    virtual ~BTAlertDelegator() = default;
    virtual void onAlert(int32_t type, std::shared_ptr<BTAlertObject> alert) = 0;
};

// Session settings, read by start(). Users get the defaults; tests turn the discovery services
// off and give the session a loopback address and the peers to dial.
struct QuilletSettings {
    std::string listenInterfaces = "0.0.0.0:6881,[::]:6881";
    bool enableDht = true;
    bool enableLsd = true;
    bool enableUpnp = true;
    bool enableNatpmp = true;
    bool enableUtp = true;
    // Peers to connect every torrent to, "address:port" (tests on loopback only).
    std::vector<std::string> staticPeers;
    // Allows several peers on one address and the session's own loopback (tests only).
    bool allowLocalPeers = false;
    // The session asks for the pieces a stream awaits once a tick: a coarse tick holds back a stream's
    // first pieces (the first picture of a torrent came about half a second later at 500 ms).
    int tickIntervalMs = 100;
    // How long a peer that was let go waits before it is dialled again.
    int minReconnectSeconds = 60;
};

class AppleQuillet : public std::enable_shared_from_this<AppleQuillet>, public QuilletStreams {
public:
    AppleQuillet();
    virtual ~AppleQuillet();
    AppleQuillet(const AppleQuillet&) = delete;
    AppleQuillet& operator=(const AppleQuillet&) = delete;

    void setSettings(const QuilletSettings& settings);  // before start
    void setResumePath(const std::string& path);
    void setDid(const std::string& did, int32_t version);
    void setDelegator(std::weak_ptr<BTAlertDelegator> delegator);
    bool start();
    // Saves resume data of every torrent and ends the session; later calls do nothing.
    void stop();

    // The canonical hash text (40 lower-case hex digits); none on failure. Adding a torrent
    // that is already in the session answers its hash and changes nothing.
    std::optional<std::string> addTorrent(const std::string& torrentPath, const std::string& savePath);
    std::optional<std::string> addMagnetUri(const std::string& magnetUri, const std::string& savePath);

    // By hash, or by the path of a .torrent file (added or not); null while the metadata is missing.
    std::shared_ptr<BTTorrentInfo> getTorrentInfo(const std::string& hashOrPath);
    void setFiledownloadType(const std::string& hash, const std::vector<BTFileDownloadType>& filetypes);
    void pause(const std::string& hash);
    void resume(const std::string& hash);
    // Drops the torrent and (with removeResume) its resume data. Files stay; the engine's own
    // piece store file is removed. Returns once the session let go of the torrent's files.
    void delTorrent(const std::string& hash, bool removeResume);
    void queryTorrentState(const std::string& hash);
    // Indexes of the files the engine may have written: wanted now, or holding verified bytes.
    std::vector<int32_t> touchedFileIndexes(const std::string& hash);

    // Reading a file while it downloads (see QuilletStream.h). A removed torrent or a stopped
    // engine fails the reads of its streams.
    std::unique_ptr<QuilletFileStream> openFileStream(const std::string& hash, int32_t fileIndex) override;
    // While a read of that file waits for its bytes: how much of the piece it waits on has come, in
    // percent (0-100); nothing when no read of it waits.
    std::optional<int> streamWaitPercent(const std::string& hash, int32_t fileIndex);

    // The engine's own piece-store file of a torrent, relative to its save folder.
    static std::string partFileName(const std::string& hash);
    // Whether a name from metadata may be used under a save folder: relative, non-empty
    // components, none "." or "..", no NUL.
    static bool isSafeRelativePath(const std::string& name);

    struct Impl;

private:
    std::shared_ptr<Impl> m_impl;
};

}  // namespace Corvex
