// The DLNA control point against a scripted renderer of our own, inside a private network
// namespace where SSDP runs on the loopback interface.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <thread>

#include "Corvex/AppleDLNAPlayer.h"
#include "DLNAFileServer.h"
#include "zqtest/Eventually.h"
#include "zqtest/LoopbackHttpServer.h"
#include "zqtest/NetNamespace.h"
#include "zqtest/ScriptedRenderer.h"
#include "zqtest/TempDir.h"
#include "zqtest/TestMedia.h"

using namespace Corvex;

namespace {

bool g_inNamespace = false;

#define REQUIRE_NAMESPACE() \
  if (!g_inNamespace) GTEST_SKIP() << "no private network namespace"

using zqtest::eventually;

class RecordingHandler : public AppleDLNAEventDelegator {
 public:
  void onDMRAdded(std::shared_ptr<DMRInfo> info) override {
    std::lock_guard lock(mutex_);
    added_.push_back(*info);
  }
  void onDMRRemoved(std::shared_ptr<DMRInfo> info) override {
    std::lock_guard lock(mutex_);
    removed_.push_back(*info);
  }
  size_t addedCount(const std::string& uuid) const { return count(added_, uuid); }
  size_t removedCount(const std::string& uuid) const { return count(removed_, uuid); }
  std::optional<std::string> nameOf(const std::string& uuid) const {
    std::lock_guard lock(mutex_);
    for (const auto& info : added_) {
      if (info.dmrUUID == uuid) return info.dmrName;
    }
    return std::nullopt;
  }

 private:
  size_t count(const std::vector<DMRInfo>& list, const std::string& uuid) const {
    std::lock_guard lock(mutex_);
    size_t n = 0;
    for (const auto& info : list) n += info.dmrUUID == uuid;
    return n;
  }
  mutable std::mutex mutex_;
  std::vector<DMRInfo> added_;
  std::vector<DMRInfo> removed_;
};

struct ControlPoint {
  std::shared_ptr<AppleDLNAPlayer> player = std::make_shared<AppleDLNAPlayer>();
  std::shared_ptr<RecordingHandler> handler = std::make_shared<RecordingHandler>();
  explicit ControlPoint(const std::string& ignored = "dmr-own-window") {
    DLNAPlayerSettings settings;
    settings.statusPollMs = 100;
    settings.soapTimeoutMs = 20000;  // a loaded machine answers late; faults come back at once
    player->setSettings(settings);
    player->setEventHandler(handler);
    player->startDLNA("dms-client", ignored);
  }
  ~ControlPoint() { player->stopDLNA(); }
};

struct HttpAnswer {
  int status = 0;
  std::string headers;
  std::string body;
};

// One request over a plain socket, so that every byte of the answer is seen as sent.
HttpAnswer request(const std::string& url, const std::string& method, const std::string& extraHeaders = "") {
  HttpAnswer answer;
  const std::string rest = url.substr(std::string("http://").size());
  const auto colon = rest.find(':'), slash = rest.find('/');
  const std::string host = rest.substr(0, colon);
  const int port = std::stoi(rest.substr(colon + 1, slash - colon - 1));
  const std::string path = rest.substr(slash);
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<uint16_t>(port));
  ::inet_pton(AF_INET, host.c_str(), &sa.sin_addr);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) != 0) {
    ::close(fd);
    return answer;
  }
  const std::string text = method + " " + path + " HTTP/1.1\r\nHost: " + host + "\r\n" + extraHeaders + "\r\n";
  ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
  std::string all;
  char buffer[8192];
  for (ssize_t n; (n = ::recv(fd, buffer, sizeof(buffer), 0)) > 0;) all.append(buffer, static_cast<size_t>(n));
  ::close(fd);
  const auto end = all.find("\r\n\r\n");
  if (end == std::string::npos) return answer;
  answer.headers = all.substr(0, end);
  answer.body = all.substr(end + 4);
  answer.status = std::stoi(answer.headers.substr(9, 3));
  return answer;
}

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// An SSDP alive of a renderer that is never renewed and never says byebye.
void announceOnce(const std::string& uuid, const std::string& location, int maxAge) {
  int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  in_addr lo{};
  ::inet_pton(AF_INET, "127.0.0.1", &lo);
  ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &lo, sizeof(lo));
  unsigned char loop = 1;
  ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof(loop));
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(1900);
  ::inet_pton(AF_INET, "239.255.255.250", &to.sin_addr);
  const std::string type = "urn:schemas-upnp-org:device:MediaRenderer:1";
  for (const std::string& nt : {std::string("upnp:rootdevice"), "uuid:" + uuid, type}) {
    const std::string usn = nt.rfind("uuid:", 0) == 0 ? nt : "uuid:" + uuid + "::" + nt;
    const std::string message = "NOTIFY * HTTP/1.1\r\nHost: 239.255.255.250:1900\r\nCache-Control: max-age=" +
                                std::to_string(maxAge) + "\r\nLocation: " + location + "\r\nNT: " + nt +
                                "\r\nNTS: ssdp:alive\r\nServer: Linux/1 UPnP/1.0 test/1\r\nUSN: " + usn + "\r\n\r\n";
    ::sendto(fd, message.data(), message.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
  }
  ::close(fd);
}

}  // namespace

TEST(DLNASoapMapping, TransportStatesMapToPlayStatus) {
  struct Case {
    const char* state;
    int32_t previous;
    int32_t expected;
  } cases[] = {
      {"PLAYING", -1, 0},         {"PAUSED_PLAYBACK", 0, 1}, {"STOPPED", 0, 2},
      {"NO_MEDIA_PRESENT", 0, 2}, {"TRANSITIONING", 2, 0},   {"TRANSITIONING", 1, 1},
      {"TRANSITIONING", -1, 0},   {"SOMETHING_ELSE", 1, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AppleDLNAPlayer::statusFromTransportState(c.state, c.previous), c.expected)
        << c.state << " after " << c.previous;
  }
}

TEST(DLNASoapMapping, TimesVolumesAndRanges) {
  struct TimeCase {
    const char* text;
    int64_t ms;
  } times[] = {{"0:00:00", 0},        {"0:01:23.500", 83500}, {"1:02:03", 3723000}, {"10:00:00.1", 36000100},
               {"0:00:05.1/4", 5250}, {"NOT_IMPLEMENTED", 0}, {"", 0},              {"0:61:00", 0}};
  for (const auto& t : times) EXPECT_EQ(AppleDLNAPlayer::parseUPnPTime(t.text), t.ms) << t.text;
  EXPECT_EQ(AppleDLNAPlayer::formatUPnPTime(83500), "0:01:23.500");
  EXPECT_EQ(AppleDLNAPlayer::formatUPnPTime(3723000), "1:02:03");
  EXPECT_EQ(AppleDLNAPlayer::formatUPnPTime(-5), "0:00:00");

  struct VolumeCase {
    int32_t in;
    uint32_t out;
  } volumes[] = {{0, 0}, {1, 0}, {100, 50}, {150, 75}, {200, 100}, {250, 100}, {-3, 0}};
  for (const auto& v : volumes) EXPECT_EQ(AppleDLNAPlayer::renderVolume(v.in), v.out) << v.in;

  struct RangeCase {
    const char* header;
    bool ok;
    int64_t first, last;
  } ranges[] = {{"bytes=0-99", true, 0, 99},   {"bytes=10-", true, 10, 999},  {"bytes=-100", true, 900, 999},
                {"bytes=990-5000", true, 990, 999}, {"bytes=1000-", false, 0, 0}, {"bytes=5-1", false, 0, 0},
                {"bytes=0-1,5-6", false, 0, 0}, {"items=0-1", false, 0, 0},   {"bytes=-0", false, 0, 0}};
  for (const auto& r : ranges) {
    int64_t first = -1, last = -1;
    EXPECT_EQ(DLNAFileServer::parseRange(r.header, 1000, &first, &last), r.ok) << r.header;
    if (r.ok) {
      EXPECT_EQ(first, r.first) << r.header;
      EXPECT_EQ(last, r.last) << r.header;
    }
  }
  EXPECT_EQ(DLNAFileServer::publishedName("tok", "/a/b/movie.MP4"), "tok.mp4");
  EXPECT_EQ(DLNAFileServer::publishedName("tok", "/a/b/odd.m p4"), "tok");
  EXPECT_EQ(DLNAFileServer::publishedName("tok", "/a/b.dir/noext"), "tok");
  const std::string didl = AppleDLNAPlayer::didlForItem("a<b>&\"c\"", "http://h/x?a=1&b=2", "audio/mpeg");
  EXPECT_NE(didl.find("a&lt;b&gt;&amp;&quot;c&quot;"), std::string::npos);
  EXPECT_NE(didl.find("http://h/x?a=1&amp;b=2"), std::string::npos);
  EXPECT_NE(didl.find("object.item.audioItem"), std::string::npos);
}

TEST(DLNAPlayer, DiscoversRenderersIgnoresItsOwnAndForgetsOnByebye) {
  REQUIRE_NAMESPACE();
  zqtest::TempDir peerDir;
  zqtest::ScriptedRenderer own("dmr-own-window", "Own window", peerDir.str());
  zqtest::ScriptedRenderer peer("renderer-one", "Living room & TV", peerDir.str());
  ASSERT_TRUE(peer.ok());
  ASSERT_TRUE(own.ok());

  ControlPoint witness("");  // ignores nothing: proves the own renderer is on the network
  ControlPoint cp;
  EXPECT_EQ(cp.player->getAllDMRInfo(), std::nullopt);
  ASSERT_TRUE(eventually([&] { return cp.handler->addedCount("renderer-one") == 1; }));
  ASSERT_TRUE(eventually([&] { return witness.handler->addedCount("dmr-own-window") == 1; }));
  ASSERT_TRUE(eventually([&] { return witness.handler->addedCount("renderer-one") == 1; }))
      << witness.handler->addedCount("renderer-one") << " " << witness.handler->removedCount("renderer-one");
  EXPECT_EQ(cp.handler->nameOf("renderer-one"), std::optional<std::string>("Living room & TV"));
  EXPECT_EQ(cp.handler->addedCount("dmr-own-window"), 0u);
  auto all = cp.player->getAllDMRInfo();
  ASSERT_TRUE(all.has_value());
  ASSERT_EQ(all->size(), 1u);
  EXPECT_EQ((*all)[0]->dmrUUID, std::optional<std::string>("renderer-one"));

  peer.setAvailable(false);
  ASSERT_TRUE(eventually([&] { return cp.handler->removedCount("renderer-one") == 1; }));
  // Gone from the list, unless a reply to a search still under way brought it back since.
  EXPECT_TRUE(cp.player->getAllDMRInfo() == std::nullopt || cp.handler->addedCount("renderer-one") == 2);
  // Coming back is a new arrival.
  peer.setAvailable(true);
  ASSERT_TRUE(eventually([&] { return cp.handler->addedCount("renderer-one") >= 2; }));
  ASSERT_TRUE(eventually([&] { return cp.player->getAllDMRInfo().has_value(); }));
}

TEST(DLNAPlayer, ARendererThatIsNotRenewedGoesWhenItsMaxAgeRunsOut) {
  REQUIRE_NAMESPACE();
  zqtest::LoopbackHttpServer http;
  const std::string uuid = "renderer-silent";
  http.route("/description.xml", [&](const zqtest::HttpRequest&) {
    zqtest::HttpResponse response;
    response.contentType = "text/xml";
    response.body = "<?xml version=\"1.0\"?><root xmlns=\"urn:schemas-upnp-org:device-1-0\"><specVersion><major>1"
                    "</major><minor>0</minor></specVersion><device><deviceType>urn:schemas-upnp-org:device:"
                    "MediaRenderer:1</deviceType><friendlyName>Silent</friendlyName><UDN>uuid:" + uuid +
                    "</UDN></device></root>";
    return response;
  });
  ControlPoint cp;
  // Announced until seen (the first alive may come before the control point listens), then left to expire.
  ASSERT_TRUE(eventually([&] {
    announceOnce(uuid, http.url("/description.xml"), 2);
    return eventually([&] { return cp.handler->addedCount(uuid) == 1; }, 1);
  }));
  ASSERT_TRUE(eventually([&] { return cp.handler->removedCount(uuid) == 1; }));
  EXPECT_EQ(cp.player->getAllDMRInfo(), std::nullopt);
}

TEST(DLNAPlayer, CastServesOnlyTheCastFileUnderItsToken) {
  REQUIRE_NAMESPACE();
  zqtest::TempDir peerDir;
  zqtest::ScriptedRenderer peer("renderer-cast", "Cast target", peerDir.str());
  ASSERT_TRUE(peer.ok());
  ControlPoint cp;
  ASSERT_TRUE(eventually([&] { return cp.handler->addedCount("renderer-cast") == 1; }));
  cp.player->setActDMRUUID("renderer-cast");
  EXPECT_EQ(cp.player->actDMRUUID(), std::optional<std::string>("renderer-cast"));

  const std::string file = zqtest::mediaPath("h264_aac.mp4");
  const std::string bytes = fileBytes(file);
  ASSERT_GT(bytes.size(), 1000u);
  cp.player->startPlay(file);
  zqtest::ScriptedRenderer::Call set;
  ASSERT_TRUE(peer.waitForCall("SetAVTransportURI", 30000, &set));
  const std::string url = set.args["CurrentURI"];
  EXPECT_EQ(url, cp.player->castURL());
  EXPECT_EQ(url.rfind("http://127.0.0.1:", 0), 0u) << url;
  EXPECT_NE(set.args["CurrentURIMetaData"].find("video/mp4"), std::string::npos);
  ASSERT_TRUE(peer.waitForCall("Play", 30000));

  // The renderer's ranged GET returns the file's own bytes.
  auto ranged = request(url, "GET", "Range: bytes=100-1099\r\n");
  EXPECT_EQ(ranged.status, 206);
  EXPECT_EQ(ranged.body, bytes.substr(100, 1000));
  EXPECT_NE(ranged.headers.find("Content-Range: bytes 100-1099/" + std::to_string(bytes.size())), std::string::npos);
  auto whole = request(url, "GET");
  EXPECT_EQ(whole.status, 200);
  EXPECT_EQ(whole.body, bytes);
  auto head = request(url, "HEAD");
  EXPECT_EQ(head.status, 200);
  EXPECT_TRUE(head.body.empty());
  EXPECT_NE(head.headers.find("Content-Length: " + std::to_string(bytes.size())), std::string::npos);
  EXPECT_EQ(request(url, "GET", "Range: bytes=" + std::to_string(bytes.size()) + "-\r\n").status, 416);
  EXPECT_EQ(request(url, "POST").status, 405);

  const std::string base = url.substr(0, url.find('/', 7));
  const std::string token = url.substr(base.size() + 1, 32);
  for (const std::string& path : std::vector<std::string>{"/", "/" + token, "/" + token + ".mp4/", "/../../etc/passwd", "/" + file,
        "/0123456789abcdef0123456789abcdef.mp4", "/" + token.substr(0, 31) + (token[31] == '0' ? "1" : "0") + ".mp4",
        "/%2e%2e/etc/passwd"}) {
    EXPECT_EQ(request(base + path, "GET").status, 404) << path;
  }

  cp.player->stopPlay();
  EXPECT_TRUE(peer.waitForCall("Stop", 30000));
  EXPECT_EQ(request(url, "GET").status, 404);
  EXPECT_TRUE(cp.player->castURL().empty());

  // A second cast gets a new token; the first stays dead.
  cp.player->startPlay(file);
  zqtest::ScriptedRenderer::Call second;
  ASSERT_TRUE(peer.waitForCall("SetAVTransportURI", 30000, &second, 1));
  EXPECT_NE(second.args["CurrentURI"], url);
  EXPECT_EQ(request(second.args["CurrentURI"], "GET", "Range: bytes=0-9\r\n").body, bytes.substr(0, 10));
  EXPECT_EQ(request(url, "GET").status, 404);
  const std::string secondURL = second.args["CurrentURI"];
  cp.player->stopDLNA();
  EXPECT_EQ(request(secondURL, "GET").status, 0);  // nothing listens any more
}

TEST(DLNAPlayer, ControlsReachTheRendererAsMappedAndTheCacheFollowsIt) {
  REQUIRE_NAMESPACE();
  zqtest::TempDir peerDir;
  zqtest::ScriptedRenderer peer("renderer-control", "Control target", peerDir.str());
  ASSERT_TRUE(peer.ok());
  ControlPoint cp;
  ASSERT_TRUE(eventually([&] { return cp.handler->addedCount("renderer-control") == 1; }));
  cp.player->setActDMRUUID("renderer-control");
  peer.setPosition(5000);
  peer.setTrackDuration("0:01:00");
  const std::string file = zqtest::mediaPath("h264_aac.mp4");
  cp.player->startPlay(file);
  ASSERT_TRUE(eventually([&] { return cp.player->playStatus() == 0 && cp.player->getVideoNowTime() == 5000; }));
  EXPECT_EQ(cp.player->getVideoTimeLength(), 60000);

  cp.player->pausePlay(true);
  EXPECT_EQ(cp.player->playStatus(), 1);
  ASSERT_TRUE(peer.waitForCall("Pause", 30000));
  cp.player->pausePlay(false);
  ASSERT_TRUE(peer.waitForCall("Play", 30000, nullptr, 1));

  cp.player->seek(83500);
  zqtest::ScriptedRenderer::Call seek;
  ASSERT_TRUE(peer.waitForCall("Seek", 30000, &seek));
  EXPECT_EQ(seek.args["Unit"], "REL_TIME");
  EXPECT_EQ(seek.args["Target"], "0:01:23.500");
  cp.player->setVolume(150);
  zqtest::ScriptedRenderer::Call volume;
  ASSERT_TRUE(peer.waitForCall("SetVolume", 30000, &volume));
  EXPECT_EQ(volume.args["DesiredVolume"], "75");
  EXPECT_EQ(volume.args["Channel"], "Master");

  // Failed replies keep the last known state: the cast does not look stopped.
  peer.failNext("GetTransportInfo", 5);
  peer.failNext("GetPositionInfo", 5);
  peer.setPosition(7000);
  ASSERT_TRUE(eventually([&] { return peer.countOf("GetTransportInfo") > 0 && cp.player->getVideoNowTime() == 7000; }));
  EXPECT_EQ(cp.player->playStatus(), 0);

  // The renderer stopping on its own shows as stopped.
  peer.setTransportState("STOPPED");
  EXPECT_TRUE(eventually([&] { return cp.player->playStatus() == 2; }));
}

TEST(DLNAPlayer, LeavingTheRendererRightAfterStoppingStillStopsIt) {
  REQUIRE_NAMESPACE();
  zqtest::TempDir peerDir;
  zqtest::ScriptedRenderer peer("renderer-leave", "Leave target", peerDir.str());
  ASSERT_TRUE(peer.ok());
  ControlPoint cp;
  ASSERT_TRUE(eventually([&] { return cp.handler->addedCount("renderer-leave") == 1; }));
  cp.player->setActDMRUUID("renderer-leave");
  cp.player->startPlay(zqtest::mediaPath("h264_aac.mp4"));
  zqtest::ScriptedRenderer::Call set;
  ASSERT_TRUE(peer.waitForCall("Play", 30000));
  ASSERT_TRUE(peer.waitForCall("SetAVTransportURI", 30000, &set));
  // What "play here again" does: stop, then forget the renderer at once.
  cp.player->stopPlay();
  cp.player->setActDMRUUID("");
  EXPECT_TRUE(peer.waitForCall("Stop", 30000));
  EXPECT_EQ(request(set.args["CurrentURI"], "GET").status, 404);
}

namespace {

size_t threadCount() {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
  return count;
}

int openIdle(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<uint16_t>(port));
  ::inet_pton(AF_INET, "127.0.0.1", &sa.sin_addr);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

TEST(DLNAFileServerFlood, ManyIdleConnectionsHoldAFewThreadsAndTheFileIsServedOnceTheyGo) {
  const std::string file = zqtest::mediaPath("h264_aac.mp4");
  const std::string bytes = fileBytes(file);
  ASSERT_GT(bytes.size(), 1000u);
  DLNAFileServer server;
  const size_t threadsBefore = threadCount();
  ASSERT_TRUE(server.start("127.0.0.1"));
  const std::string url = server.publish(file, "video/mp4");
  ASSERT_FALSE(url.empty());
  // Connections that never send a request, far more than a renderer opens.
  constexpr int kConnections = 300;
  std::vector<int> idle;
  for (int i = 0; i < kConnections; ++i) {
    const int fd = openIdle(server.port());
    if (fd >= 0) idle.push_back(fd);
  }
  EXPECT_EQ(idle.size(), static_cast<size_t>(kConnections));
  // The accept thread has taken them all once one more connection is answered (busy or served).
  const int probe = openIdle(server.port());
  ::send(probe, "GET / HTTP/1.1\r\n\r\n", 18, MSG_NOSIGNAL);
  char byte = 0;
  EXPECT_EQ(::recv(probe, &byte, 1, 0), 1);
  ::close(probe);
  const size_t threadsDuring = threadCount();
  EXPECT_LE(threadsDuring, threadsBefore + DLNAFileServer::kWorkers + 1);
  for (int fd : idle) ::close(fd);
  // With the idle ones gone, the renderer's request is served whole.
  HttpAnswer whole;
  EXPECT_TRUE(eventually([&] {
    whole = request(url, "GET");
    return whole.status == 200;
  })) << whole.status;
  EXPECT_EQ(whole.body, bytes);
  std::printf("file server flood: %d idle connections, threads %zu -> %zu -> %zu\n", kConnections, threadsBefore,
              threadsDuring, threadCount());
  server.stop();
}

TEST(DLNAPlayer, DurationFallsBackToMediaInfoThenToTheLocalFile) {
  REQUIRE_NAMESPACE();
  zqtest::TempDir peerDir;
  zqtest::ScriptedRenderer peer("renderer-duration", "Duration target", peerDir.str());
  ASSERT_TRUE(peer.ok());
  ControlPoint cp;
  ASSERT_TRUE(eventually([&] { return cp.handler->addedCount("renderer-duration") == 1; }));
  cp.player->setActDMRUUID("renderer-duration");
  const std::string file = zqtest::mediaPath("h264_aac.mp4");
  const int64_t local = AppleDLNAPlayer::localDuration(file);
  ASSERT_GT(local, 0);

  peer.setTrackDuration("NOT_IMPLEMENTED");
  peer.setMediaDuration("0:00:42");
  peer.setPosition(1000);
  cp.player->startPlay(file);
  ASSERT_TRUE(eventually([&] { return cp.player->getVideoTimeLength() == 42000; }));
  cp.player->stopPlay();
  EXPECT_EQ(cp.player->getVideoTimeLength(), 0);

  peer.setMediaDuration("NOT_IMPLEMENTED");
  cp.player->startPlay(file);
  ASSERT_TRUE(peer.waitForCall("GetMediaInfo", 30000, nullptr, 1));
  ASSERT_TRUE(eventually([&] { return cp.player->getVideoNowTime() == 1000; }));
  EXPECT_EQ(cp.player->getVideoTimeLength(), local);
}

int main(int argc, char** argv) {
  std::string why;
  g_inNamespace = zqtest::enterPrivateNetNamespace(&why);
  if (!g_inNamespace) fprintf(stderr, "DLNA tests skipped: %s\n", why.c_str());
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
