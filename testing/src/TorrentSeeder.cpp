#include "zqtest/TorrentSeeder.h"

#include <cstdlib>
#include <random>

#include <libtorrent/alert_types.hpp>
#include <libtorrent/bencode.hpp>
#include <libtorrent/entry.hpp>
#include <libtorrent/hasher.hpp>
#include <libtorrent/ip_filter.hpp>
#include <libtorrent/session.hpp>
#include <libtorrent/session_params.hpp>
#include <libtorrent/torrent_info.hpp>
#include <libtorrent/torrent_status.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace lt = libtorrent;

namespace zqtest {
namespace {

std::string hexText(const lt::sha1_hash& hash) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (const char c : hash) {
    const auto b = static_cast<unsigned char>(c);
    text.push_back(digits[b >> 4]);
    text.push_back(digits[b & 0xf]);
  }
  return text;
}

lt::entry pathList(const std::vector<std::string>& components) {
  lt::entry list(lt::entry::list_t);
  for (const auto& c : components) list.list().emplace_back(c);
  return list;
}

}  // namespace

TorrentFile writeTorrentFile(const std::string& torrentPath, const std::string& name,
                             const std::vector<TorrentEntry>& entries, int pieceLength) {
  std::string payload;
  lt::entry info(lt::entry::dictionary_t);
  info["name"] = name;
  info["piece length"] = pieceLength;
  if (entries.size() == 1 && entries[0].path.empty()) {
    payload = entries[0].contents;
    info["length"] = static_cast<std::int64_t>(payload.size());
  } else {
    lt::entry files(lt::entry::list_t);
    for (const TorrentEntry& e : entries) {
      lt::entry file(lt::entry::dictionary_t);
      file["path"] = pathList(e.path);
      if (!e.symlinkTarget.empty()) {
        file["length"] = 0;
        file["attr"] = "l";
        file["symlink path"] = pathList(e.symlinkTarget);
      } else {
        if (e.pad) file["attr"] = "p";
        file["length"] = static_cast<std::int64_t>(e.contents.size());
        payload += e.contents;
      }
      files.list().push_back(file);
    }
    info["files"] = files;
  }
  std::string pieces;
  for (size_t at = 0; at < payload.size(); at += static_cast<size_t>(pieceLength)) {
    const size_t n = std::min(payload.size() - at, static_cast<size_t>(pieceLength));
    const lt::sha1_hash h = lt::hasher(payload.data() + at, static_cast<int>(n)).final();
    pieces.append(h.data(), h.size());
  }
  info["pieces"] = pieces;
  std::vector<char> infoBytes;
  lt::bencode(std::back_inserter(infoBytes), info);
  lt::entry torrent(lt::entry::dictionary_t);
  torrent["info"] = info;
  std::vector<char> bytes;
  lt::bencode(std::back_inserter(bytes), torrent);
  std::filesystem::create_directories(std::filesystem::path(torrentPath).parent_path());
  std::ofstream(torrentPath, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  TorrentFile result;
  result.path = torrentPath;
  result.hash = hexText(lt::hasher(infoBytes.data(), static_cast<int>(infoBytes.size())).final());
  return result;
}

TorrentFile writeTorrentFileWithTracker(const std::string& torrentPath, const std::string& name,
                                        const std::vector<TorrentEntry>& entries, const std::string& announceUrl,
                                        int pieceLength) {
  TorrentFile result = writeTorrentFile(torrentPath, name, entries, pieceLength);
  std::ifstream in(torrentPath, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  // "announce" sorts before "info", the only other key: it goes first in the dictionary.
  const std::string key = "8:announce" + std::to_string(announceUrl.size()) + ":" + announceUrl;
  bytes.insert(1, key);
  std::ofstream(torrentPath, std::ios::binary | std::ios::trunc) << bytes;
  return result;
}

struct TorrentSeeder::Impl {
  std::unique_ptr<lt::session> session;
};

TorrentSeeder::TorrentSeeder() : impl_(std::make_unique<Impl>()) {
  lt::settings_pack pack;
  pack.set_str(lt::settings_pack::listen_interfaces, "127.0.0.1:0");
  pack.set_bool(lt::settings_pack::enable_dht, false);
  pack.set_bool(lt::settings_pack::enable_lsd, false);
  pack.set_bool(lt::settings_pack::enable_upnp, false);
  pack.set_bool(lt::settings_pack::enable_natpmp, false);
  pack.set_bool(lt::settings_pack::enable_outgoing_utp, false);
  pack.set_bool(lt::settings_pack::enable_incoming_utp, false);
  pack.set_bool(lt::settings_pack::allow_multiple_connections_per_ip, true);
  pack.set_bool(lt::settings_pack::enable_ip_notifier, false);
  pack.set_int(lt::settings_pack::tick_interval, 100);
  pack.set_int(lt::settings_pack::alert_mask, 0);
  impl_->session = std::make_unique<lt::session>(lt::session_params(std::move(pack)));
}

TorrentSeeder::~TorrentSeeder() = default;

int TorrentSeeder::port() const {
  for (int i = 0; i < 200 && impl_->session->listen_port() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return impl_->session->listen_port();
}

void TorrentSeeder::setUploadRateLimit(int bytesPerSecond) {
  // Peers on the local network are spared the session's limits unless every address counts as global.
  lt::ip_filter classes;
  const std::uint32_t global = 1u << static_cast<std::uint32_t>(lt::session::global_peer_class_id);
  classes.add_rule(lt::make_address_v4("0.0.0.0"), lt::make_address_v4("255.255.255.255"), global);
  impl_->session->set_peer_class_filter(classes);
  lt::settings_pack pack;
  pack.set_int(lt::settings_pack::upload_rate_limit, bytesPerSecond);
  impl_->session->apply_settings(std::move(pack));
}

void TorrentSeeder::setTickInterval(int ms) {
  lt::settings_pack pack;
  pack.set_int(lt::settings_pack::tick_interval, ms);
  impl_->session->apply_settings(std::move(pack));
}

std::string TorrentSeeder::announceReply() const {
  const int p = port();
  std::string peer = {'\x7f', '\0', '\0', '\x01', static_cast<char>((p >> 8) & 0xff), static_cast<char>(p & 0xff)};
  return "d8:intervali5e5:peers6:" + peer + "e";
}

std::string TorrentSeeder::endpoint() const { return "127.0.0.1:" + std::to_string(port()); }

bool TorrentSeeder::seed(const TorrentFile& torrent, const std::vector<TorrentEntry>& entries,
                         const std::string& dataFolder) {
  lt::error_code ec;
  auto ti = std::make_shared<lt::torrent_info>(torrent.path, ec);
  if (ec) return false;
  // File k of the session's own (sanitised) layout is entry k; pads and links hold no bytes.
  const lt::file_storage& fs = ti->files();
  for (const lt::file_index_t i : fs.file_range()) {
    const auto k = static_cast<size_t>(static_cast<int>(i));
    if (k >= entries.size()) break;
    const TorrentEntry& e = entries[k];
    if (fs.pad_file_at(i) || e.pad || !e.symlinkTarget.empty() || (fs.file_flags(i) & lt::file_storage::flag_symlink)) continue;
    const std::filesystem::path target = std::filesystem::path(dataFolder) / fs.file_path(i);
    std::filesystem::create_directories(target.parent_path());
    std::ofstream(target, std::ios::binary) << e.contents;
  }
  lt::add_torrent_params params;
  params.ti = ti;
  params.save_path = dataFolder;
  params.flags &= ~(lt::torrent_flags::auto_managed | lt::torrent_flags::paused);
  lt::torrent_handle h = impl_->session->add_torrent(std::move(params), ec);
  if (ec) return false;
  for (int i = 0; i < 3000; ++i) {
    const lt::torrent_status st = h.status();
    if (st.state == lt::torrent_status::seeding) return true;
    if (st.errc) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

bool TorrentSeeder::connectTo(const std::string& endpoint) {
  const auto colon = endpoint.rfind(':');
  if (colon == std::string::npos) return false;
  lt::error_code ec;
  const lt::address address = lt::make_address(endpoint.substr(0, colon), ec);
  const int port = std::atoi(endpoint.c_str() + colon + 1);
  if (ec || port <= 0 || port > 65535) return false;
  for (const lt::torrent_handle& h : impl_->session->get_torrents()) h.connect_peer({address, static_cast<std::uint16_t>(port)});
  return true;
}

std::string randomBytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(gen());
  return s;
}

}  // namespace zqtest
