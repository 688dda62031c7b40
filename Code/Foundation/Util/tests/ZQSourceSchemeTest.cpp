// Which outside sources are opened and which are refused, by scheme.
#include <gtest/gtest.h>

#include "Foundation/Util/FileTypes/ZQSourceScheme.h"

TEST(SourceScheme, FilesAndTheWebAreOpenedEverythingElseIsRefused) {
  struct Case {
    const char* source;
    bool opened;
  };
  const Case cases[] = {
      {"/media/a b.mp4", true},
      {"relative/name.mkv", true},
      {"/media/pipe:0", true},  // a file whose name holds a colon is a file
      {"file:///media/a.mp4", true},
      {"http://127.0.0.1/a.m3u8", true},
      {"HTTPS://127.0.0.1/a.mp4", true},
      {"torrent://abcdef/0", true},
      {"magnet:?xt=urn:btih:abc", true},
      {"tcp://127.0.0.1:9", false},
      {"pipe:0", false},
      {"udp://239.0.0.1:1234", false},
      {"concat:/a.mp4|/b.mp4", false},
      {"subfile,,start,0,end,0,,:/a.mp4", false},
      {"rtmp://127.0.0.1/live", false},
      {"data:video/mp4;base64,AAAA", false},
      {"crypto:/a.mp4", false},
  };
  for (const auto& c : cases) {
    const auto reason = ZQSourceScheme::refusal(c.source);
    EXPECT_EQ(!reason.has_value(), c.opened) << c.source;
    if (reason) EXPECT_NE(reason->find("\"" + ZQSourceScheme::schemeOf(c.source) + ":\""), std::string::npos) << *reason;
  }
}
