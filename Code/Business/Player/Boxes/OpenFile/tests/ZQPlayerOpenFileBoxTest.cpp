// The open-file box on real temporary trees: what the listing keeps, how it sorts kinds, and
// which calls reach the facade, the playlist, the subtitle, notice and torrent boxes.
#include <gtest/gtest.h>

#include "Foundation/UIKit/Style/ZQUIKitStyle.h"

#include <QMimeData>
#include <QTest>
#include <fstream>

#include "Business/Player/Boxes/ControlBar/tests/ControlBarTestSupport.h"
#include "Business/Player/Boxes/OpenFile/ZQPlayerOpenFileBox.h"
#include "Business/Protocols/ZQPlayerBTBoxInterface.h"
#include "Business/Protocols/ZQPlayerControlBoxInterface.h"
#include "Business/Protocols/ZQPlayerNoticeBoxInterface.h"
#include "Business/Protocols/ZQPlayerPlayListBoxInterface.h"
#include "Business/Protocols/ZQPlayerSubTitleBoxInterface.h"
#include "Platform/Application/FileNames.h"
#include "zqtest/TempDir.h"

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

namespace {

void touch(const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "x";
}

// Every role the box calls, writing each call into one journal.
class Roles : public ZQPlayerControlBoxInterface,
              public ZQPlayerPlayListBoxInterface,
              public ZQPlayerSubTitleBoxInterface,
              public ZQPlayerNoticeBoxInterface,
              public ZQPlayerBTBoxInterface {
 public:
  void play(const std::string& path, bool add) override { journal.push_back("play:" + path + ":" + std::to_string(add)); }
  void stop(bool) override {}
  void pausePlay(bool) override {}
  bool isPlaying() override { return false; }
  std::vector<QUrl> addMedia(const Texts& paths) override {
    journal.push_back("addMedia:" + std::to_string(paths.size()));
    std::vector<QUrl> urls;
    for (const auto& p : paths) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(p)));
    return urls;
  }
  void forceOpenSubtitle(const Texts& paths) override {
    for (const auto& p : paths) journal.push_back("subtitle:" + p);
  }
  void showNotice(const QString& text) override { journal.push_back("notice:" + text.toStdString()); }
  bool isDownloadListEmpty() override { return true; }
  void open(const std::string& path) override { journal.push_back("bt:" + path); }
  Texts journal;
};

struct OpenFileWindow {
  OpenFileWindow() {
    engine = window.addEngine();
    roles = std::make_shared<Roles>();
    ZQDelegateManager::registerListener<ZQPlayerControlBoxInterface>(roles, window.id);
    ZQDelegateManager::registerListener<ZQPlayerPlayListBoxInterface>(roles, window.id);
    ZQDelegateManager::registerListener<ZQPlayerSubTitleBoxInterface>(roles, window.id);
    ZQDelegateManager::registerListener<ZQPlayerNoticeBoxInterface>(roles, window.id);
    ZQDelegateManager::registerListener<ZQPlayerBTBoxInterface>(roles, window.id);
    box = window.make<ZQPlayerOpenFileBox>();
    ZQPlayerOpenFileBox::alertPresenter() = [this](const QString& m) { alerts.push_back(m.toStdString()); };
  }
  // Opens and waits until the main stage ran (it always logs; a journal entry or alert follows).
  void open(const Texts& paths, int waitMs = 300) {
    box->openFiles(paths);
    QTest::qWait(waitMs);
  }
  ControlTestWindow window;
  std::shared_ptr<RecordingEngineBox> engine;
  std::shared_ptr<Roles> roles;
  std::shared_ptr<ZQPlayerOpenFileBox> box;
  Texts alerts;
};

TEST(OpenFileScan, ResolvingKeepsWhatTheWindowCanOpen) {
  zqtest::TempDir dir;
  const fs::path root = dir.path();
  touch(root / "movies/a.mp4");
  touch(root / "movies/b.MKV");
  touch(root / "movies/a.srt");
  touch(root / "movies/notes.doc");
  touch(root / "movies/.hidden.mp4");
  touch(root / "movies/deep/c.mp3");
  touch(root / "hls/index.m3u8");
  touch(root / "hls/s1.ts");
  touch(root / "hls/s2.ts");
  touch(root / "segments/s1.ts");
  touch(root / "segments/s2.ts");
  touch(root / "disc/BDMV/STREAM/00001.m2ts");
  touch(root / "disc/BDMV/STREAM/00002.m2ts");
  fs::create_directories(root / "elsewhere");
  touch(root / "elsewhere/linked.mp4");
  fs::create_directory_symlink(root / "elsewhere", root / "movies/link");
  const std::string r = root.string();

  struct Case {
    const char* name;
    Texts given;
    Texts paths;
    bool single;
  };
  const std::vector<Case> cases = {
      {"a single medium opens its folder, one level", {r + "/movies/a.mp4"},
       {r + "/movies/a.mp4", r + "/movies/a.srt", r + "/movies/b.MKV"}, true},
      {"a folder is listed as a tree, without hidden files or directory links", {r + "/movies"},
       {r + "/movies/a.mp4", r + "/movies/a.srt", r + "/movies/b.MKV", r + "/movies/deep/c.mp3"}, false},
      {"a playlist hides its segments", {r + "/hls"}, {r + "/hls/index.m3u8"}, false},
      {"segments alone are media", {r + "/segments"}, {r + "/segments/s1.ts", r + "/segments/s2.ts"}, false},
      {"a Blu-ray folder is one entry", {r + "/disc"}, {r + "/disc"}, false},
      {"a plain subtitle file stays", {r + "/movies/a.srt"}, {r + "/movies/a.srt"}, false},
      {"a missing single medium still opens its folder", {r + "/movies/gone.mp4"},
       {r + "/movies/a.mp4", r + "/movies/a.srt", r + "/movies/b.MKV"}, true},
      {"an unsupported file gives nothing", {r + "/movies/notes.doc"}, {}, false},
      {"a single stream address stays whole", {"http://127.0.0.1:8080/movies/a.mp4"},
       {"http://127.0.0.1:8080/movies/a.mp4"}, false},
  };
  for (const auto& c : cases) {
    const auto resolved = ZQPlayerOpenFileBox::resolvePaths(c.given);
    EXPECT_EQ(resolved.paths, c.paths) << c.name;
    EXPECT_EQ(resolved.singleMedium, c.single) << c.name;
  }
}

TEST(OpenFileScan, FolderListingStopsAtTheCap) {
  zqtest::TempDir dir;
  for (int i = 0; i < 170; ++i) touch(dir.path() / ("sub" + std::to_string(i % 3)) / ("v" + std::to_string(1000 + i) + ".mp4"));
  touch(dir.path() / "extra.mkv");
  const auto resolved = ZQPlayerOpenFileBox::resolvePaths({dir.str()});
  EXPECT_EQ(resolved.paths.size(), 150u);
  // Files named in the list themselves are not counted in the cap.
  const auto withFile = ZQPlayerOpenFileBox::resolvePaths({dir.str() + "/sub0", (dir.path() / "extra.mkv").string()});
  EXPECT_EQ(withFile.paths.size(), 58u);
}

TEST(OpenFileScan, ClassifyingSortsKinds) {
  zqtest::TempDir dir;
  const std::string r = dir.str();
  touch(dir.path() / "a.mp4");
  touch(dir.path() / "a.ass");
  touch(dir.path() / "t.torrent");
  touch(dir.path() / "disc/BDMV/STREAM/1.m2ts");
  touch(dir.path() / "disc/sub.srt");
  const auto lists = ZQPlayerOpenFileBox::classifyPaths(
      {r + "/a.mp4", r + "/a.ass", r + "/t.torrent", r + "/disc", "http://127.0.0.1:8080/live.m3u8"});
  EXPECT_EQ(lists.media, (Texts{r + "/a.mp4", r + "/disc", "http://127.0.0.1:8080/live.m3u8"}));
  EXPECT_EQ(lists.subtitles, (Texts{r + "/a.ass", r + "/disc/sub.srt"}));
  EXPECT_EQ(lists.torrents, (Texts{r + "/t.torrent"}));
}

TEST(OpenFileBox, OpenedPathsProduceTheirCalls) {
  zqtest::TempDir dir;
  const std::string r = dir.str();
  touch(dir.path() / "three/a.mp4");
  touch(dir.path() / "three/b.mp4");
  touch(dir.path() / "three/c.mp4");
  touch(dir.path() / "three/a.srt");
  touch(dir.path() / "three/t.torrent");
  touch(dir.path() / "alone/v.mkv");
  touch(dir.path() / "alone/v.srt");
  touch(dir.path() / "subs/x.srt");
  touch(dir.path() / "empty/readme.doc");
  for (int i = 0; i < 11; ++i) touch(dir.path() / "bt11" / ("t" + std::to_string(10 + i) + ".torrent"));
  for (int i = 0; i < 10; ++i) touch(dir.path() / "bt10" / ("t" + std::to_string(10 + i) + ".torrent"));

  struct Case {
    const char* name;
    Texts given;
    bool running;
    Texts journal;
    std::size_t alerts;
  };
  Texts tenTorrents;
  for (int i = 0; i < 10; ++i) tenTorrents.push_back("bt:" + r + "/bt10/t" + std::to_string(10 + i) + ".torrent");
  const std::vector<Case> cases = {
      {"one file of three: the folder is listed, the chosen file plays, no subtitle, no torrent",
       {r + "/three/b.mp4"}, false, {"addMedia:3", "play:" + r + "/three/b.mp4:1"}, 0},
      {"a folder plays the playlist's first entry and opens its torrent", {r + "/three"}, false,
       {"addMedia:3", "play:" + r + "/three/a.mp4:1", "bt:" + r + "/three/t.torrent"}, 0},
      {"a lone medium plays; its subtitle follows while the engine runs", {r + "/alone/v.mkv"}, true,
       {"play:" + r + "/alone/v.mkv:1", "subtitle:" + r + "/alone/v.srt"}, 0},
      {"a lone medium whose engine never ran gets no subtitle", {r + "/alone/v.mkv"}, false,
       {"play:" + r + "/alone/v.mkv:1"}, 0},
      {"a subtitle while playing opens at once", {r + "/subs/x.srt"}, true, {"subtitle:" + r + "/subs/x.srt"}, 0},
      {"a subtitle while nothing plays is not loaded, and the notice says so", {r + "/subs/x.srt"}, false,
       {"notice:" + ZQUIKitStyle::localized("boxes.openfile.subtitle.nomedia", "").toStdString()}, 0},
      {"a missing file: the alert, and nothing of its folder", {r + "/subs/gone.mp4"}, false, {}, 1},
      {"a missing file while playing: the alert, and its folder's subtitles stay out", {r + "/subs/gone.mp4"}, true,
       {}, 1},
      {"ten torrents are each opened", {r + "/bt10"}, false, tenTorrents, 0},
      {"eleven torrents: none, and the alert", {r + "/bt11"}, false, {}, 1},
      {"nothing usable: the alert", {r + "/empty"}, false, {}, 1},
      {"an address plays", {"http://127.0.0.1:9/stream.m3u8"}, false, {"play:http://127.0.0.1:9/stream.m3u8:1"}, 0},
      {"pipe: and tcp: sources are refused with the alert", {"pipe:0", "tcp://127.0.0.1:9"}, false, {}, 1},
      {"a refused source beside a file: the file still plays", {"udp://127.0.0.1:9", r + "/alone/v.mkv"}, false,
       {"play:" + r + "/alone/v.mkv:1"}, 1},
  };
  for (const auto& c : cases) {
    OpenFileWindow w;
    w.engine->running = c.running;
    w.open(c.given, 1400);
    EXPECT_EQ(w.roles->journal, c.journal) << c.name;
    EXPECT_EQ(w.alerts.size(), c.alerts) << c.name;
    // An alert about a missing file names it.
    for (const auto& given : c.given)
      if (given.find("gone") != std::string::npos)
        EXPECT_TRUE(!w.alerts.empty() && w.alerts.front().find(given) != std::string::npos) << c.name;
  }
}

TEST(OpenFileBox, DropsTakeLocalFilesAndNetworkAddressesOnly) {
  struct Case {
    const char* name;
    QList<QUrl> urls;
    Texts taken;
  };
  const std::vector<Case> cases = {
      {"local files", {QUrl::fromLocalFile("/m/a.mp4"), QUrl::fromLocalFile("/m/b c.mkv")}, {"/m/a.mp4", "/m/b c.mkv"}},
      {"a network address", {QUrl("https://127.0.0.1/v.m3u8")}, {"https://127.0.0.1/v.m3u8"}},
      {"a file of another host", {QUrl("file://server/share/a.mp4")}, {}},
      {"other schemes", {QUrl("javascript:alert(1)"), QUrl("ftp://127.0.0.1/a.mp4"), QUrl("smb://h/a.mp4")}, {}},
      {"mixed", {QUrl("javascript:x"), QUrl::fromLocalFile("/m/a.mp4")}, {"/m/a.mp4"}},
      // A name that is not UTF-8 comes percent-encoded and keeps its bytes.
      {"a name that is not UTF-8", {QUrl::fromEncoded("file:///m/clip-%FF%FE-%E9.mp4")},
       {zq::platform::portablePath("/m/clip-\xff\xfe-\xe9.mp4")}},
  };
  for (const auto& c : cases) {
    // The list as a drop brings it: the uri-list text of the addresses.
    QMimeData data;
    QByteArray uriList;
    for (const QUrl& url : c.urls) uriList += url.toEncoded() + "\r\n";
    data.setData("text/uri-list", uriList);
    EXPECT_EQ(ZQPlayerOpenFileBox::droppedPaths(data), c.taken) << c.name;
    OpenFileWindow w;
    EXPECT_EQ(w.box->draggingEntered(data), c.taken.empty() ? ZQPlayerFilpLayoutViewDelegate::kDragOperationNone
                                                           : ZQPlayerFilpLayoutViewDelegate::kDragOperationCopy)
        << c.name;
  }
  QMimeData text;
  text.setText("/m/a.mp4");
  OpenFileWindow w;
  EXPECT_FALSE(w.box->performDragOperation(text)) << "plain text is no drop of files";
}

TEST(OpenFileBox, AddressFieldAndMagnetProgress) {
  OpenFileWindow w;
  w.box->openFileView();
  auto* field = w.box->openResourceUrlTF();
  field->setStringValue("   magnet:?xt=urn:btih:abc  ");
  w.box->controlTextDidChange();
  // The text stays as typed; the label and the button look past the blanks.
  EXPECT_EQ(field->stringValue().toStdString(), "   magnet:?xt=urn:btih:abc  ");
  EXPECT_EQ(w.box->clickPlayText()->stringValue(), ZQUIKitStyle::localized("boxes.openfile.play.download.download.text2", "解析磁力链"));
  w.box->openRemoteUrl();
  EXPECT_EQ(w.roles->journal, Texts{"bt:magnet:?xt=urn:btih:abc"});
  w.box->onMagnetParseStart();
  const std::string base = w.box->clickPlayText()->stringValue().toStdString();
  for (const char* dots : {".", "..", "...", ""}) {
    w.box->updateParsingDots();
    EXPECT_EQ(w.box->clickPlayText()->stringValue().toStdString(), base + dots);
  }
  w.box->onMagnetParseEnd();
  EXPECT_FALSE(w.box->lastClickedMagnet());
  field->setStringValue("http://127.0.0.1:9/a.mp4");
  w.box->controlTextDidChange();
  w.box->openRemoteUrl();
  EXPECT_EQ(w.roles->journal.back(), "play:http://127.0.0.1:9/a.mp4:1");
  field->setStringValue("not an address");
  w.box->openRemoteUrl();
  EXPECT_EQ(w.roles->journal.size(), 2u);
  field->setStringValue("tcp://127.0.0.1:9");
  w.box->openRemoteUrl();
  EXPECT_EQ(w.roles->journal.size(), 2u) << "a tcp: address reaches nobody";
  ASSERT_EQ(w.alerts.size(), 1u);
  EXPECT_NE(w.alerts.front().find("\"tcp:\""), std::string::npos) << "the alert names what was refused";
  EXPECT_EQ(w.box->videoSizeText(), "");
  w.box->onVideoHeaderDidOccured(Corvex::CXVideoHeader{1920, 1080});
  EXPECT_EQ(w.box->videoSizeText(), "1920 x 1080");
}

}  // namespace
