#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "zqtest/LoopbackHttpServer.h"
#include "zqtest/TestMedia.h"

namespace {

std::string httpGet(int port, const std::string& request) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ::send(fd, request.data(), request.size(), 0);
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0) out.append(buf, static_cast<size_t>(n));
  ::close(fd);
  return out;
}

TEST(TestMedia, GeneratedFilesExistAndTruncatedIsShorter) {
  for (const char* name : {"h264_aac.mp4", "h264_aac_gop1.mp4", "h264_aac_gop250.mp4", "audio_5_1.mp4",
                           "two_audio_tracks.mkv", "with_subtitle.mkv", "hevc_10bit.mkv", "audio_only.mp3",
                           "subtitle.srt", "truncated.mp4"}) {
    EXPECT_TRUE(std::filesystem::exists(zqtest::mediaPath(name))) << name;
  }
  EXPECT_LT(std::filesystem::file_size(zqtest::mediaPath("truncated.mp4")),
            std::filesystem::file_size(zqtest::mediaPath("h264_aac.mp4")));
}

TEST(LoopbackHttpServer, RoutesRangesAndUnknownPaths) {
  auto file = std::filesystem::temp_directory_path() / "zq_http_test.bin";
  { std::ofstream(file) << "0123456789"; }
  zqtest::LoopbackHttpServer server;
  server.serveFile("/f", file.string(), "video/mp4");
  server.route("/echo", [](const zqtest::HttpRequest& r) {
    zqtest::HttpResponse res;
    res.body = r.method + ":" + r.query + ":" + r.body;
    return res;
  });

  struct Case { std::string request; std::string status; std::string tail; };
  const Case cases[] = {
      {"GET /f HTTP/1.1\r\nConnection: close\r\n\r\n", "200", "0123456789"},
      {"GET /f HTTP/1.1\r\nRange: bytes=2-4\r\nConnection: close\r\n\r\n", "206", "234"},
      {"GET /f HTTP/1.1\r\nRange: bytes=-3\r\nConnection: close\r\n\r\n", "206", "789"},
      {"GET /f HTTP/1.1\r\nRange: bytes=20-\r\nConnection: close\r\n\r\n", "416", ""},
      {"POST /echo?a=1 HTTP/1.1\r\nContent-Length: 2\r\nConnection: close\r\n\r\nhi", "200", "POST:a=1:hi"},
      {"GET /nothing HTTP/1.1\r\nConnection: close\r\n\r\n", "404", "not found"},
  };
  for (const auto& c : cases) {
    std::string answer = httpGet(server.port(), c.request);
    EXPECT_EQ(answer.substr(9, 3), c.status) << c.request;
    EXPECT_TRUE(answer.size() >= c.tail.size() && answer.compare(answer.size() - c.tail.size(), c.tail.size(), c.tail) == 0)
        << answer;
  }
  EXPECT_EQ(server.requests().size(), std::size(cases));
  std::filesystem::remove(file);
}

}  // namespace
