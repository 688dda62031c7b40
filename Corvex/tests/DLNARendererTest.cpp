// The media renderer device against a scripted controller of our own (a GUPnP control point for
// discovery, hand-made SOAP requests for control), inside a private network namespace.
#include <gtest/gtest.h>
#include <libgupnp/gupnp.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "Corvex/AppleCorvex.h"
#include "Corvex/AppleDLNAPlayer.h"
#include "Corvex/CXDLNARenderer.h"
#include "Corvex/CXDMRHost.h"
#include "Corvex/CXMainQueue.h"
#include "Corvex/CXDMRDevice.h"
#include "Corvex/CXHeadlessRenderView.h"
#include "Corvex/CXUPnPStack.h"
#include "CorvexTestSupport.h"
#include "zqtest/Eventually.h"
#include "zqtest/LoopbackHttpServer.h"
#include "zqtest/NetNamespace.h"
#include "zqtest/ScriptedController.h"
#include "zqtest/TempDir.h"
#include "zqtest/TestMedia.h"

using namespace Corvex;

namespace {

bool g_inNamespace = false;

#define REQUIRE_NAMESPACE() \
  if (!g_inNamespace) GTEST_SKIP() << "no private network namespace"

using zqtest::eventually;

// What the device asked of its engine side.
class RecordingDelegate : public CXDMRDevice::Delegate {
 public:
  void play(const std::string& uri) override { record("play " + uri); }
  void resume() override { record("resume"); }
  void pause() override { record("pause"); }
  void stop() override { record("stop"); }
  void seek(int64_t ms) override { record("seek " + std::to_string(ms)); }
  void setVolume(int32_t volume) override {
    volume_ = volume;
    record("volume " + std::to_string(volume));
  }
  int32_t volume() override { return volume_; }
  int64_t positionMs() override { return position_; }
  int64_t durationMs() override { return 90500; }

  std::vector<std::string> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  std::atomic<int64_t> position_{0};

 private:
  void record(const std::string& call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(call);
  }
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
  std::atomic<int32_t> volume_{40};
};

using Controller = zqtest::ScriptedController;
constexpr const char* kAVT = Controller::kAVTransport;
constexpr const char* kRCS = Controller::kRenderingControl;
constexpr const char* kCMS = Controller::kConnectionManager;

Controller::Answer soap(const Controller::Renderer& device, const std::string& service, const std::string& action,
                        std::vector<std::pair<std::string, std::string>> args, const std::string& from = {}) {
  return Controller::soap(device, service, action, std::move(args), from);
}
std::string textOf(const std::string& xml, const std::string& element) { return Controller::textOf(xml, element); }
std::string envelope(const std::string& service, const std::string& action,
                     const std::vector<std::pair<std::string, std::string>>& args) {
  return Controller::envelope(service, action, args);
}
Controller::Answer httpRequest(const std::string& url, const std::string& method,
                               const std::map<std::string, std::string>& headers, const std::string& body,
                               const std::string& from = {}) {
  return Controller::http(url, method, headers, body, from);
}

struct Fixture {
  std::shared_ptr<CXUPnPStack> stack = std::make_shared<CXUPnPStack>();
  CXDMRDevice device{stack};
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
  Controller controller;
};

}  // namespace

TEST(DLNARendererRules, MediaAddressesAndPeers) {
  struct Case {
    const char* uri;
    bool localController;
    bool accepted;
  };
  const Case cases[] = {
      {"http://192.168.1.20:8080/movie.mp4", false, true},
      {"HTTPS://media.example/v.mkv?x=1&y=2", false, true},
      {"file:///etc/passwd", true, false},
      {"/etc/passwd", true, false},
      {"torrent:0123456789abcdef", true, false},
      {"ftp://192.168.1.2/a.mp4", false, false},
      {"rtsp://192.168.1.2/live", false, false},
      {"http:///nohost", false, false},
      {"not a uri at all", false, false},
      {"http://127.0.0.1:9000/a.mp4", false, false},
      {"http://127.0.0.1:9000/a.mp4", true, true},
      {"http://localhost/a.mp4", false, false},
      {"http://169.254.10.1/a.mp4", false, false},
      {"http://169.254.10.1/a.mp4", true, true},
      {"http://[::1]/a.mp4", false, false},
      {"http://[fe80::1]/a.mp4", false, false},
      {"http://0.0.0.0/a.mp4", false, false},
      // Every written form of a loopback, unspecified or link-local address.
      {"http://127.1/a.mp4", false, false},
      {"http://2130706433/a.mp4", false, false},
      {"http://0x7f000001/a.mp4", false, false},
      {"http://0177.0.0.1/a.mp4", false, false},
      {"http://127.0.0.1.:80/a.mp4", false, true},  // a name: judged once it is resolved
      {"http://[::ffff:127.0.0.1]/a.mp4", false, false},
      {"http://[::ffff:7f00:1]/a.mp4", false, false},
      {"http://[::127.0.0.1]/a.mp4", false, false},
      {"http://0/a.mp4", false, false},
      {"http://[::]/a.mp4", false, false},
      {"http://0xa9fe0101/a.mp4", false, false},
      {"http://[::ffff:169.254.3.4]/a.mp4", false, false},
      {"http://[fe80::1%25lo]/a.mp4", false, false},
      {"http://[febf::1]/a.mp4", false, false},
      {"http://LOCALHOST./a.mp4", false, false},
      {"http://%31%32%37.0.0.1/a.mp4", false, false},
      {"http://2130706433/a.mp4", true, true},
      {"http://[::ffff:7f00:1]/a.mp4", true, true},
      {"http://0x0a000001/a.mp4", false, true},
      {"http://[::ffff:10.0.0.1]/a.mp4", false, true},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_EQ(CXDMRDevice::acceptableURI(c.uri, c.localController, &why), c.accepted)
        << c.uri << " local=" << c.localController << " " << why;
    if (!c.accepted) {
      EXPECT_FALSE(why.empty()) << c.uri;
    }
  }
  EXPECT_TRUE(CXDMRDevice::peerInSubnet("192.168.1.77", "192.168.1.0", 24));
  EXPECT_FALSE(CXDMRDevice::peerInSubnet("192.168.2.77", "192.168.1.0", 24));
  EXPECT_FALSE(CXDMRDevice::peerInSubnet("10.0.0.1", "127.0.0.0", 8));
  EXPECT_FALSE(CXDMRDevice::peerInSubnet("garbage", "127.0.0.0", 8));

  EXPECT_EQ(CXDMRDevice::escapeXml("a<b>&\"c'"), "a&lt;b&gt;&amp;&quot;c&apos;");
  // A file name's bytes that XML cannot carry: invalid UTF-8 (a lone byte, a cut sequence, an
  // overlong form, a surrogate), control characters; tab, LF and CR kept as references.
  EXPECT_EQ(CXDMRDevice::escapeXml("x\xff|\xe4\xb9|\xc0\xaf|\xed\xa0\x80|\x01\x1b\x7f|\t\n\r|\xe9\x9f\xb3"),
            "x\xEF\xBF\xBD|\xEF\xBF\xBD\xEF\xBF\xBD|\xEF\xBF\xBD\xEF\xBF\xBD|\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD|"
            "\x7f|&#9;&#10;&#13;|\xe9\x9f\xb3");
  const std::string change = CXDMRDevice::transportLastChange("PLAYING", "http://h/a?x=1&y=\"2\"<", 61000);
  EXPECT_NE(change.find("<TransportState val=\"PLAYING\"/>"), std::string::npos) << change;
  EXPECT_NE(change.find("val=\"http://h/a?x=1&amp;y=&quot;2&quot;&lt;\""), std::string::npos) << change;
  EXPECT_NE(change.find("<CurrentMediaDuration val=\"0:01:01\"/>"), std::string::npos) << change;
}

TEST(DLNARenderer, DiscoveredWithItsServicesOnlyWhileStarted) {
  REQUIRE_NAMESPACE();
  Fixture f;
  // Nothing is announced before the start.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_FALSE(f.controller.seen("uuid:dmr-test-one"));
  f.device.start("Living room <&> \"player\"", "dmr-test-one", f.delegate);
  Controller::Renderer found;
  ASSERT_TRUE(f.controller.waitFor("uuid:dmr-test-one", &found));
  EXPECT_EQ(found.name, "Living room <&> \"player\"");
  EXPECT_EQ(found.controlUrls.count(kAVT), 1u);
  EXPECT_EQ(found.controlUrls.count(kRCS), 1u);
  EXPECT_EQ(found.controlUrls.count(kCMS), 1u);
  const auto cms = soap(found, kCMS, "GetProtocolInfo", {});
  EXPECT_EQ(cms.status, 200);
  EXPECT_NE(textOf(cms.body, "Sink").find("http-get:*:video/mp4:*"), std::string::npos) << cms.body;

  // Restarts close together become one; the new name is announced.
  f.device.start("First", "dmr-test-one", f.delegate);
  f.device.start("Renamed", "dmr-test-one", f.delegate);
  f.controller.forget();
  ASSERT_TRUE(f.controller.waitFor("uuid:dmr-test-one", &found));
  EXPECT_EQ(found.name, "Renamed");

  f.device.stop();
  EXPECT_TRUE(f.device.descriptionLocations().empty());
  EXPECT_NE(httpRequest(found.controlUrls.at(kAVT), "POST", {}, envelope(kAVT, "Stop", {{"InstanceID", "0"}})).status, 200);
}

TEST(DLNARenderer, TransportActionsReachTheDelegate) {
  REQUIRE_NAMESPACE();
  Fixture f;
  f.device.start("Transport", "dmr-test-transport", f.delegate);
  Controller::Renderer d;
  ASSERT_TRUE(f.controller.waitFor("uuid:dmr-test-transport", &d));

  EXPECT_EQ(textOf(soap(d, kAVT, "GetTransportInfo", {}).body, "CurrentTransportState"), "NO_MEDIA_PRESENT");
  EXPECT_EQ(soap(d, kAVT, "Play", {{"Speed", "1"}}).status, 500);  // nothing to play yet

  const std::string media = "http://127.0.0.1:8000/clip.mp4?a=1&b=2";
  ASSERT_EQ(soap(d, kAVT, "SetAVTransportURI", {{"CurrentURI", media}, {"CurrentURIMetaData", ""}}).status, 200);
  EXPECT_EQ(textOf(soap(d, kAVT, "GetTransportInfo", {}).body, "CurrentTransportState"), "STOPPED");
  ASSERT_EQ(soap(d, kAVT, "Play", {{"Speed", "1"}}).status, 200);
  EXPECT_EQ(f.device.transportState(), "PLAYING");

  f.delegate->position_ = 12345;
  auto position = soap(d, kAVT, "GetPositionInfo", {});
  EXPECT_EQ(textOf(position.body, "RelTime"), "0:00:12.345") << position.body;
  EXPECT_EQ(textOf(position.body, "TrackDuration"), "0:01:30.500");
  EXPECT_EQ(textOf(position.body, "TrackURI"), CXDMRDevice::escapeXml(media));
  f.delegate->position_ = 20000;
  EXPECT_EQ(textOf(soap(d, kAVT, "GetPositionInfo", {}).body, "RelTime"), "0:00:20");

  EXPECT_EQ(soap(d, kAVT, "Pause", {}).status, 200);
  EXPECT_EQ(textOf(soap(d, kAVT, "GetTransportInfo", {}).body, "CurrentTransportState"), "PAUSED_PLAYBACK");
  EXPECT_EQ(soap(d, kAVT, "Seek", {{"Unit", "REL_TIME"}, {"Target", "0:01:02.500"}}).status, 200);
  EXPECT_EQ(soap(d, kAVT, "Seek", {{"Unit", "TRACK_NR"}, {"Target", "1"}}).status, 500);
  EXPECT_EQ(soap(d, kAVT, "Play", {{"Speed", "1"}}).status, 200);
  EXPECT_EQ(soap(d, kRCS, "SetVolume", {{"Channel", "Master"}, {"DesiredVolume", "70"}}).status, 200);
  EXPECT_EQ(textOf(soap(d, kRCS, "GetVolume", {{"Channel", "Master"}}).body, "CurrentVolume"), "70");
  EXPECT_EQ(soap(d, kRCS, "SetVolume", {{"Channel", "Master"}, {"DesiredVolume", "170"}}).status, 500);
  EXPECT_EQ(soap(d, kAVT, "Stop", {}).status, 200);
  EXPECT_EQ(textOf(soap(d, kAVT, "GetTransportInfo", {}).body, "CurrentTransportState"), "STOPPED");
  // Another medium once stopped; the same one again plays again.
  EXPECT_EQ(soap(d, kAVT, "Play", {{"Speed", "1"}}).status, 200);
  EXPECT_EQ(soap(d, kAVT, "GetPositionInfo", {{"Bogus", "x"}}).status, 200);
  f.device.mediumStopped();
  EXPECT_TRUE(eventually([&] { return f.device.transportState() == "STOPPED"; }));
  EXPECT_EQ(soap(d, kAVT, "Pause", {{"InstanceID", "3"}}).status, 500);

  const std::vector<std::string> expected = {"play " + media, "pause", "seek 62500", "resume", "volume 70", "stop",
                                             "play " + media};
  EXPECT_EQ(f.delegate->calls(), expected);
}

TEST(DLNARenderer, SubscribersHearLastChangeWithEveryValueEscaped) {
  REQUIRE_NAMESPACE();
  Fixture f;
  zqtest::LoopbackHttpServer listener;
  listener.route("/notify", [](const zqtest::HttpRequest&) { return zqtest::HttpResponse{}; });
  f.device.start("Events", "dmr-test-events", f.delegate);
  Controller::Renderer d;
  ASSERT_TRUE(f.controller.waitFor("uuid:dmr-test-events", &d));
  std::string eventUrl = d.controlUrls.at(kAVT);
  eventUrl.replace(eventUrl.rfind("/control"), 8, "/event");
  const auto subscribed = httpRequest(eventUrl, "SUBSCRIBE",
                                      {{"CALLBACK", "<" + listener.url("/notify") + ">"}, {"NT", "upnp:event"},
                                       {"TIMEOUT", "Second-300"}},
                                      "");
  ASSERT_EQ(subscribed.status, 200);
  auto notified = [&](const std::string& text) {
    for (const auto& request : listener.requests()) {
      if (request.method == "NOTIFY" && request.body.find(text) != std::string::npos) return true;
    }
    return false;
  };
  // The first event tells the state at once.
  EXPECT_TRUE(eventually([&] { return notified("NO_MEDIA_PRESENT"); }));
  const std::string media = "http://127.0.0.1:8000/a.mp4?x=1&y=<2>";
  ASSERT_EQ(soap(d, kAVT, "SetAVTransportURI", {{"CurrentURI", media}, {"CurrentURIMetaData", ""}}).status, 200);
  ASSERT_EQ(soap(d, kAVT, "Play", {{"Speed", "1"}}).status, 200);
  EXPECT_TRUE(eventually([&] { return notified("PLAYING"); }));
  // The address is escaped in the document, which is escaped again as the variable's text.
  EXPECT_TRUE(notified("x=1&amp;amp;y=&amp;lt;2&amp;gt;"));
  for (const auto& request : listener.requests()) EXPECT_EQ(request.body.find("y=<2>"), std::string::npos);
}

TEST(DLNARenderer, RefusedMediaAndMalformedRequests) {
  REQUIRE_NAMESPACE();
  Fixture f;
  f.device.start("Refusing", "dmr-test-refuse", f.delegate);
  Controller::Renderer d;
  ASSERT_TRUE(f.controller.waitFor("uuid:dmr-test-refuse", &d));
  for (const char* uri : {"file:///etc/passwd", "/etc/passwd", "torrent:0123456789abcdef", "smb://host/share/a.mp4"}) {
    const auto answer = soap(d, kAVT, "SetAVTransportURI", {{"CurrentURI", uri}, {"CurrentURIMetaData", ""}});
    EXPECT_EQ(answer.status, 500) << uri;
    EXPECT_EQ(textOf(answer.body, "errorCode"), "716") << uri << answer.body;
  }
  EXPECT_EQ(textOf(soap(d, kAVT, "GetTransportInfo", {}).body, "CurrentTransportState"), "NO_MEDIA_PRESENT");
  EXPECT_EQ(soap(d, kAVT, "Play", {{"Speed", "1"}}).status, 500);

  const std::map<std::string, std::string> headers = {{"Content-Type", "text/xml"},
                                                      {"SOAPACTION", std::string("\"") + kAVT + "#Play\""}};
  for (const std::string body : {std::string("<s:Envelope><s:Body><u:Play"), std::string("not xml"), std::string(),
                                 std::string(200000, '<')}) {
    EXPECT_GE(httpRequest(d.controlUrls.at(kAVT), "POST", headers, body).status, 400) << body.substr(0, 40);
  }
  EXPECT_GE(httpRequest(d.controlUrls.at(kAVT), "POST", {{"SOAPACTION", "\"#\""}}, envelope(kAVT, "Play", {})).status, 400);
  EXPECT_EQ(soap(d, kAVT, "NoSuchAction", {}).status, 500);
  // It keeps serving.
  EXPECT_EQ(soap(d, kAVT, "GetTransportInfo", {}).status, 200);
  EXPECT_TRUE(f.delegate->calls().empty());
}

TEST(DLNARenderer, ControllerOutsideTheSubnetIsRefused) {
  REQUIRE_NAMESPACE();
  // A second address of this namespace, outside the loopback subnet the device is announced on.
  ASSERT_EQ(std::system("ip addr add 10.77.0.1/32 dev lo"), 0);
  Fixture f;
  f.device.start("Subnet", "dmr-test-subnet", f.delegate);
  Controller::Renderer d;
  ASSERT_TRUE(f.controller.waitFor("uuid:dmr-test-subnet", &d));
  // The device is on one of the two addresses, with that address's subnet; the other is outside it.
  const std::string control = d.controlUrls.at(kAVT);
  const bool onLoopback = control.find("//127.0.0.1:") != std::string::npos;
  ASSERT_TRUE(onLoopback || control.find("//10.77.0.1:") != std::string::npos) << control;
  const std::string inside = onLoopback ? "127.0.0.1" : "10.77.0.1";
  const std::string outside = onLoopback ? "10.77.0.1" : "127.0.0.1";
  const std::vector<std::pair<std::string, std::string>> setUri = {{"CurrentURI", "http://192.168.5.5/a.mp4"},
                                                                   {"CurrentURIMetaData", ""}};
  const auto refused = soap(d, kAVT, "SetAVTransportURI", setUri, outside);
  EXPECT_NE(refused.status, 0);
  EXPECT_NE(refused.status, 200);
  EXPECT_NE(soap(d, kAVT, "GetTransportInfo", {}, outside).status, 200);
  EXPECT_TRUE(f.delegate->calls().empty());
  EXPECT_EQ(f.device.transportState(), "NO_MEDIA_PRESENT");
  // From inside the subnet the same request is taken.
  EXPECT_EQ(soap(d, kAVT, "SetAVTransportURI", setUri, inside).status, 200);
  EXPECT_EQ(f.device.transportState(), "STOPPED");
  std::system("ip addr del 10.77.0.1/32 dev lo");
}

namespace {

// A web server on an address outside loopback: each path answers with a status and a Location.
class RedirectingServer {
 public:
  RedirectingServer(const std::string& address, std::map<std::string, std::pair<int, std::string>> answers)
      : answers_(std::move(answers)), address_(address) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
    int one = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(fd_, 16) != 0) return;
    socklen_t length = sizeof sa;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &length);
    port_ = ntohs(sa.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~RedirectingServer() {
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    if (thread_.joinable()) thread_.join();
  }
  std::string url(const std::string& path) const { return "http://" + address_ + ":" + std::to_string(port_) + path; }
  std::vector<std::string> paths() const {
    std::lock_guard lock(mutex_);
    return paths_;
  }

 private:
  void serve() {
    for (;;) {
      const int client = ::accept(fd_, nullptr, nullptr);
      if (client < 0) return;
      std::string head;
      char buffer[2048];
      while (head.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        head.append(buffer, static_cast<size_t>(n));
      }
      const auto first = head.find(' '), second = head.find(' ', first + 1);
      const std::string path = first == std::string::npos ? "" : head.substr(first + 1, second - first - 1);
      {
        std::lock_guard lock(mutex_);
        paths_.push_back(path);
      }
      const auto found = answers_.find(path);
      const int status = found == answers_.end() ? 404 : found->second.first;
      std::string answer = "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: 0\r\nConnection: close\r\n";
      if (found != answers_.end() && !found->second.second.empty()) answer += "Location: " + found->second.second + "\r\n";
      answer += "\r\n";
      ::send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
      ::close(client);
    }
  }
  std::map<std::string, std::pair<int, std::string>> answers_;
  std::string address_;
  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<std::string> paths_;
};

// A peer's ways to use or drop a connection: keep it alive after one answer, close at once,
// stop half-way through a request, or reset it.
enum class PeerStyle { KeepAlive, Silent, HalfRequest, Reset };

void rawRequest(const std::string& url, const std::string& from, PeerStyle style) {
  const auto hostStart = url.find("//") + 2;
  const auto pathStart = url.find('/', hostStart);
  const std::string hostPort = url.substr(hostStart, pathStart - hostStart);
  const auto colon = hostPort.find(':');
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  inet_pton(AF_INET, from.c_str(), &local.sin_addr);
  ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
  sockaddr_in remote{};
  remote.sin_family = AF_INET;
  remote.sin_port = htons(static_cast<uint16_t>(std::atoi(hostPort.substr(colon + 1).c_str())));
  inet_pton(AF_INET, hostPort.substr(0, colon).c_str(), &remote.sin_addr);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
    ::close(fd);
    return;
  }
  const std::string request = "GET " + url.substr(pathStart) + " HTTP/1.1\r\nHost: " + hostPort + "\r\n\r\n";
  if (style == PeerStyle::KeepAlive) {
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string answer;
    char buffer[4096];
    // The whole answer, then the peer goes without saying so.
    while (answer.find("</root>") == std::string::npos && answer.find("\r\n\r\n") == std::string::npos) {
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      answer.append(buffer, static_cast<size_t>(n));
    }
  } else if (style == PeerStyle::HalfRequest) {
    ::send(fd, request.data(), request.size() / 2, MSG_NOSIGNAL);
  } else if (style == PeerStyle::Reset) {
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    linger hard{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  }
  ::close(fd);
}

size_t openDescriptors() {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

size_t threads() {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
  return count;
}

}  // namespace

TEST(DLNARenderer, AMediumIsJudgedWhereItReallyLeadsBeforeAnyByteOfItIsAsked) {
  REQUIRE_NAMESPACE();
  // A web server of the subnet, outside loopback, and a loopback one that must never be asked.
  ASSERT_EQ(std::system("ip addr add 10.78.0.5/32 dev lo"), 0);
  zqtest::LoopbackHttpServer local;
  local.route("/secret", [](const zqtest::HttpRequest&) { return zqtest::HttpResponse{}; });
  const std::string port = std::to_string(local.port());
  RedirectingServer web("10.78.0.5", {
                                         {"/to-loopback", {302, "http://127.0.0.1:" + port + "/secret"}},
                                         {"/to-short-form", {301, "http://127.1:" + port + "/secret"}},
                                         {"/to-mapped", {307, "http://[::ffff:7f00:1]:" + port + "/secret"}},
                                         {"/to-zero", {302, "http://0:" + port + "/secret"}},
                                         {"/to-link-local", {302, "http://169.254.9.9/secret"}},
                                         {"/to-a-name", {303, "http://ip6-localhost:" + port + "/secret"}},
                                         {"/chain", {302, "/chain-2"}},
                                         {"/chain-2", {308, "/to-loopback"}},
                                         {"/moved", {302, "/film.mp4?t=%2F1"}},
                                         {"/film.mp4?t=%2F1", {200, ""}},
                                         {"/film.mp4", {200, ""}},
                                     });
  struct Case {
    std::string uri;
    bool accepted;
    std::string playable;
  };
  const Case cases[] = {
      {web.url("/to-loopback"), false, ""},
      {web.url("/to-short-form"), false, ""},
      {web.url("/to-mapped"), false, ""},
      {web.url("/to-zero"), false, ""},
      {web.url("/to-link-local"), false, ""},
      {web.url("/to-a-name"), false, ""},
      {web.url("/chain"), false, ""},
      // A name that resolves to loopback, with no redirect at all.
      {"http://ip6-localhost:" + port + "/secret", false, ""},
      {"http://localhost.:" + port + "/secret", false, ""},
      {web.url("/moved"), true, web.url("/film.mp4?t=%2F1")},
      {web.url("/film.mp4"), true, web.url("/film.mp4")},
  };
  for (const auto& c : cases) {
    std::string playable, why;
    EXPECT_EQ(CXDMRDevice::mediumDestination(c.uri, false, &playable, &why), c.accepted) << c.uri << " " << why;
    if (c.accepted) {
      EXPECT_EQ(playable, c.playable) << c.uri;
    }
  }
  EXPECT_TRUE(local.requests().empty()) << "the loopback server was asked for " << local.requests().front().path;
  // A controller of this machine may name its own addresses, and nothing is fetched to judge them.
  std::string playable;
  EXPECT_TRUE(CXDMRDevice::mediumDestination(local.url("/secret"), true, &playable));
  EXPECT_EQ(playable, local.url("/secret"));
  EXPECT_TRUE(local.requests().empty());
  std::system("ip addr del 10.78.0.5/32 dev lo");
}

TEST(DLNARenderer, EveryRequestsConnectionIsClosed) {
  REQUIRE_NAMESPACE();
  // A subnet of this namespace with a second host on it, which the requests come from.
  ASSERT_EQ(std::system("ip addr add 10.79.0.1/24 dev lo && ip addr add 10.79.0.2/32 dev lo"), 0);
  Fixture f;
  f.device.start("Flood", "dmr-test-flood", f.delegate);
  Controller::Renderer d;
  ASSERT_TRUE(f.controller.waitFor("uuid:dmr-test-flood", &d));
  std::string description;
  ASSERT_TRUE(eventually([&] {
    for (const auto& location : f.device.descriptionLocations()) {
      if (location.find("//10.79.0.1:") != std::string::npos) description = location;
    }
    return !description.empty();
  }));
  d.controlUrls[kAVT] = description.substr(0, description.rfind('/')) + "/dmr-test-flood/AVTransport/control";
  const std::string peer = "10.79.0.2";
  // One round first, so that what is made once (the server's own sockets and threads) is counted before.
  ASSERT_EQ(soap(d, kAVT, "GetTransportInfo", {}, peer).status, 200);
  ASSERT_EQ(httpRequest(description, "GET", {}, "", peer).status, 200);
  const size_t descriptorsBefore = openDescriptors(), threadsBefore = threads();
  constexpr int kRequests = 2000;
  int answered = 0;
  for (int i = 0; i < kRequests; ++i) {
    Controller::Answer answer;
    switch (i % 4) {
      case 0: answer = soap(d, kAVT, "GetTransportInfo", {}, peer); break;
      case 1: answer = httpRequest(description, "GET", {}, "", peer); break;
      case 2: answer = soap(d, kAVT, "Seek", {{"Unit", "TRACK_NR"}, {"Target", "1"}}, peer); break;
      default: answer = httpRequest(description + ".missing", "GET", {}, "", peer); break;
    }
    rawRequest(description, peer, static_cast<PeerStyle>(i % 4));
    if (answer.status != 0) ++answered;
  }
  EXPECT_EQ(answered, kRequests);
  // Closing may trail the last answer by a turn of the loop.
  size_t descriptorsAfter = 0;
  EXPECT_TRUE(eventually([&] { return (descriptorsAfter = openDescriptors()) <= descriptorsBefore + 8; }))
      << "descriptors before " << descriptorsBefore << ", after " << kRequests << " requests " << descriptorsAfter;
  const size_t threadsAfter = threads();
  // GLib's worker pools may grow by a few; a thread per request would be thousands.
  EXPECT_LE(threadsAfter, threadsBefore + 16);
  std::printf("renderer flood: %d requests and as many dropped connections, descriptors %zu -> %zu, threads %zu -> %zu\n", kRequests,
              descriptorsBefore, descriptorsAfter, threadsBefore, threadsAfter);
  // Still answering.
  EXPECT_EQ(soap(d, kAVT, "GetTransportInfo", {}, peer).status, 200);
  std::system("ip addr del 10.79.0.2/32 dev lo; ip addr del 10.79.0.1/24 dev lo");
}

namespace {

// The engine's renderer handler as a player window has it: a medium sent is played in the view.
struct RendererHandler : corvextest::Recorder {
  // Shared with the posted work, which may run after the handler is gone.
  struct Seen {
    std::function<void(const std::string&)> play;
    std::vector<std::string> calls;
  };
  std::shared_ptr<Seen> seen = std::make_shared<Seen>();
  void OnDMRPlay(const std::string& uri) override {
    Corvex::postToMainQueue([seen = seen, uri] {
      seen->calls.push_back("play");
      if (seen->play) seen->play(uri);
    });
  }
  void OnDMRStop() override {
    Corvex::postToMainQueue([seen = seen] { seen->calls.push_back("stop"); });
  }
  void OnDMRStatus(int64_t status) override {
    Corvex::postToMainQueue([seen = seen, status] { seen->calls.push_back("status " + std::to_string(status)); });
  }
};

class DLNARendererEngine : public corvextest::EngineTest {};

}  // namespace

TEST_F(DLNARendererEngine, ACastMediumPlaysOnTheEngineAndItsPositionAdvances) {
  REQUIRE_NAMESPACE();
  Corvex::installDLNARenderer();
  auto handler = std::make_shared<RendererHandler>();
  handler->seen->play = [this](const std::string& uri) { engine->play(uri, view); };
  engine->setEventHandler(handler);
  zqtest::LoopbackHttpServer server;
  server.serveFile("/clip.mp4", zqtest::mediaPath("h264_aac.mp4"), "video/mp4");
  Controller controller;
  engine->startDMR("Engine renderer", "dmr-engine-chain");
  Controller::Renderer d;
  ASSERT_TRUE(controller.waitFor("uuid:dmr-engine-chain", &d));

  ASSERT_EQ(soap(d, kAVT, "SetAVTransportURI", {{"CurrentURI", server.url("/clip.mp4")}, {"CurrentURIMetaData", ""}})
                .status,
            200);
  ASSERT_EQ(soap(d, kAVT, "Play", {{"Speed", "1"}}).status, 200);
  ASSERT_TRUE(waitFirstFrame());
  EXPECT_FALSE(server.requests().empty());
  auto relTime = [&] {
    return AppleDLNAPlayer::parseUPnPTime(textOf(soap(d, kAVT, "GetPositionInfo", {}).body, "RelTime"));
  };
  const int64_t first = relTime();
  ASSERT_TRUE(runUntil([&] { return relTime() > first + 300; }));
  EXPECT_GT(AppleDLNAPlayer::parseUPnPTime(textOf(soap(d, kAVT, "GetPositionInfo", {}).body, "TrackDuration")), 0);

  EXPECT_EQ(soap(d, kAVT, "Pause", {}).status, 200);
  ASSERT_TRUE(runUntil([&] { return !handler->seen->calls.empty() && handler->seen->calls.back() == "status 1"; }));
  EXPECT_EQ(soap(d, kAVT, "Seek", {{"Unit", "REL_TIME"}, {"Target", "0:00:01"}}).status, 200);
  EXPECT_EQ(soap(d, kAVT, "Stop", {}).status, 200);
  ASSERT_TRUE(runUntil([&] { return handler->seen->calls.size() >= 4; }));
  EXPECT_EQ(handler->seen->calls, (std::vector<std::string>{"play", "status 1", "stop", "status 3"}));
  // The end of the medium on this side reaches the controller as STOPPED.
  ASSERT_EQ(soap(d, kAVT, "Play", {{"Speed", "1"}}).status, 200);
  engine->setDMRStoped();
  ASSERT_TRUE(runUntil([&] {
    return textOf(soap(d, kAVT, "GetTransportInfo", {}).body, "CurrentTransportState") == "STOPPED";
  }));
  engine->stopDMR();
  Corvex::CXDMRHost::install(nullptr);
  handler->seen->play = nullptr;
}

int main(int argc, char** argv) {
  std::string why;
  g_inNamespace = zqtest::enterPrivateNetNamespace(&why);
  if (!g_inNamespace) std::fprintf(stderr, "DLNA renderer tests skipped: %s\n", why.c_str());
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
