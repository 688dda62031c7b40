#pragma once
// A seeding torrent session of the tests' own on 127.0.0.1 (TCP only; DHT, LSD, UPnP and NAT-PMP
// off), and .torrent files written entry by entry, so that a test can also make metadata that
// names paths no well-behaved maker would write.
#include <memory>
#include <string>
#include <vector>

namespace zqtest {

struct TorrentEntry {
  std::vector<std::string> path;  // components as stored in the metadata
  std::string contents;           // bytes of a file; empty for a link
  std::vector<std::string> symlinkTarget;  // non-empty: a link entry
  bool pad = false;                        // a pad entry: its contents are zero bytes
};

struct TorrentFile {
  std::string hash;      // 40 lower-case hex digits of the v1 info hash
  std::string path;      // the .torrent file
  std::string magnet() const { return "magnet:?xt=urn:btih:" + hash; }
};

// Writes a v1 .torrent. With one entry whose path is empty the torrent is a single file
// called `name`; otherwise the entries live under the folder `name`.
TorrentFile writeTorrentFile(const std::string& torrentPath, const std::string& name,
                             const std::vector<TorrentEntry>& entries, int pieceLength = 16384);

// As writeTorrentFile, with the tracker a client announces to ("announce"); the info hash is the same.
TorrentFile writeTorrentFileWithTracker(const std::string& torrentPath, const std::string& name,
                                        const std::vector<TorrentEntry>& entries, const std::string& announceUrl,
                                        int pieceLength = 16384);

class TorrentSeeder {
 public:
  // Listens on 127.0.0.1 on a port the system picks. Call inside the test's own namespace.
  TorrentSeeder();
  ~TorrentSeeder();
  TorrentSeeder(const TorrentSeeder&) = delete;
  TorrentSeeder& operator=(const TorrentSeeder&) = delete;

  int port() const;
  std::string endpoint() const;  // "127.0.0.1:<port>"
  // A tracker's answer to an announce that names this seeder as the one peer (compact form).
  std::string announceReply() const;

  // How often the seeder's session runs its timers, in ms (100 unless set).
  void setTickInterval(int ms);

  // Caps what the seeder sends, in bytes a second, loopback peers included (0: no cap).
  void setUploadRateLimit(int bytesPerSecond);

  // Places each entry's bytes where the session maps it below dataFolder and seeds the torrent
  // once its pieces are checked. False when it does not become a seed.
  bool seed(const TorrentFile& torrent, const std::vector<TorrentEntry>& entries, const std::string& dataFolder);

  // Dials "host:port" for every torrent it seeds, as a peer that learnt of a downloader from a tracker
  // would. False for an endpoint it cannot read.
  bool connectTo(const std::string& endpoint);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Bytes that stand for a file's contents: the same seed gives the same bytes.
std::string randomBytes(size_t n, unsigned seed);

}  // namespace zqtest
