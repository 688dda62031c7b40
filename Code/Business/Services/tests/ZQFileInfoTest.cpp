// The media-information rows for what a window plays (a local file with and without sound or
// picture, an HTTP stream, a torrent stream of a known task), the location row's click with its
// notification, and the windows that list the rows.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>

#include "Business/Player/Boxes/BT/ZQPlayerBTTaskListManager.h"
#include "Business/Player/Boxes/ControlBar/tests/ControlBarTestSupport.h"
#include "Business/Player/Boxes/OpenFile/ZQPlayerOpenFileBox.h"
#include "Business/Protocols/ZQPlayerBTBoxInterface.h"
#include "Business/Protocols/ZQPlayerControlBoxInterface.h"
#include "Business/Protocols/ZQSystemNotificationInterface.h"
#include "Business/Services/Common/ZQServiceSettings.h"
#include "Business/Services/FileInfo/ZQFileInfoAppDelegate.h"
#include "Business/Services/FileInfo/ZQFileInfoRows.h"
#include "Business/Services/FileInfo/ZQFileInfoTableView.h"
#include "Business/Services/FileInfo/ZQFileInfoWindow.h"
#include "Foundation/Util/Extensions/StringExtension.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "ServicesTestSupport.h"
#include "zqtest/TempDir.h"
#include "zqtest/TestMedia.h"

using namespace servicestest;

namespace {

using Row = std::tuple<std::string, std::string, std::string>;  // kind, key, value

std::vector<Row> flat(const ZQFileInfoRowList& rows) {
  std::vector<Row> out;
  for (const auto& r : rows) {
    const char* kind = *r->type == ZQFileInfoModelType::fileName ? "name" : *r->type == ZQFileInfoModelType::title ? "title" : "row";
    out.emplace_back(kind, r->key.value_or(""), r->value.value_or(""));
  }
  return out;
}

Corvex::CXVideoHeader h264(int w = 320, int h = 240, float fps = 25.f) {
  Corvex::CXVideoHeader header;
  header.width = w;
  header.height = h;
  header.frameRate = fps;
  header.codecId = 27;
  return header;
}

Corvex::CXAudioTrack aac(int channels = 2) {
  Corvex::CXAudioTrack track;
  track.codecId = 86018;
  track.channels = channels;
  return track;
}

TEST(FileInfoRows, ALocalVideoWithSoundHasThirteenRowsInTheFixedOrder) {
  const std::string path = zqtest::mediaPath("h264_aac.mp4");
  ZQFileInfoInputs in;
  in.currentURL = QUrl::fromLocalFile(QString::fromStdString(path));
  in.duration = 10'040;
  in.hasEngineBox = true;
  in.header = h264();
  in.audioTrack = aac();
  bool clicked = false;
  const auto rows = ZQFileInfoRows::build(in, [&](const ZQFileInfoModelPtr&) { clicked = true; });
  const auto size = std::to_string(std::filesystem::file_size(path));
  EXPECT_EQ(flat(rows), (std::vector<Row>{
                            {"name", "", "h264_aac.mp4"},
                            {"title", "", "fileinfo.base.title"},
                            {"row", "fileinfo.base.type", "mp4"},
                            {"row", "fileinfo.base.duration", "00:10"},
                            {"row", "fileinfo.base.size", StringExtension::byteSizeText(size)},
                            {"row", "fileinfo.base.location", path},
                            {"title", "", "fileinfo.video.title"},
                            {"row", "fileinfo.video.encoding", "H.264"},
                            {"row", "fileinfo.video.fps", "25"},
                            {"row", "fileinfo.video.resolution", "320 x 240"},
                            {"title", "", "fileinfo.audio.title"},
                            {"row", "fileinfo.audio.encoding", "AAC"},
                            {"row", "fileinfo.audio.track", "2"},
                        }));
  // Only the location is clickable.
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(bool(rows[i]->valueClicked), i == 5) << i;
  rows[5]->valueClicked(rows[5]);
  EXPECT_TRUE(clicked);
}

TEST(FileInfoRows, MissingStreamsHttpTorrentAndEmptyInputs) {
  const std::string audioOnly = zqtest::mediaPath("tone_500_stereo.wav");
  struct Case {
    const char* name;
    ZQFileInfoInputs in;
    std::vector<Row> expected;
  };
  ZQFileInfoInputs video;
  video.currentURL = QUrl::fromLocalFile("/nowhere/clip.MKV");
  video.hasEngineBox = true;
  video.header = h264(1920, 1080, 0.f);
  ZQFileInfoInputs audio;
  audio.currentURL = QUrl::fromLocalFile(QString::fromStdString(audioOnly));
  audio.hasEngineBox = true;
  audio.audioTrack = aac(1);
  audio.audioTrack->codecId = 99999;  // a codec without a name
  ZQFileInfoInputs http;
  http.currentURL = QUrl("http://127.0.0.1:8080/live/stream.m3u8?token=1");
  http.duration = 3'600'000;
  http.hasEngineBox = true;
  http.header = h264();
  http.audioTrack = aac();
  ZQFileInfoInputs torrent;
  torrent.currentURL = QUrl("torrent://0123456789abcdef0123456789abcdef01234567/1");
  torrent.torrentFileName = "Big Movie.mkv";
  torrent.duration = 59'999;
  torrent.hasEngineBox = true;
  torrent.header = h264(1280, 720, 29.97f);
  torrent.audioTrack = aac(6);
  ZQFileInfoInputs bare;
  bare.currentURL = QUrl::fromLocalFile("/nowhere/noext");
  ZQFileInfoInputs noEngine;
  noEngine.currentURL = QUrl::fromLocalFile("/nowhere/a.mp4");

  const std::vector<Case> cases = {
      {"video without sound", video,
       {{"name", "", "clip.MKV"}, {"title", "", "fileinfo.base.title"}, {"row", "fileinfo.base.type", "MKV"},
        {"title", "", "fileinfo.video.title"}, {"row", "fileinfo.video.encoding", "H.264"}, {"row", "fileinfo.video.fps", "0"},
        {"row", "fileinfo.video.resolution", "1920 x 1080"}, {"title", "", "fileinfo.audio.title"},
        {"row", "fileinfo.audio.track", "0"}}},
      {"sound without picture", audio,
       {{"name", "", "tone_500_stereo.wav"}, {"title", "", "fileinfo.base.title"}, {"row", "fileinfo.base.type", "wav"},
        {"row", "fileinfo.base.size", StringExtension::byteSizeText(std::to_string(std::filesystem::file_size(audioOnly)))},
        {"row", "fileinfo.base.location", audioOnly}, {"title", "", "fileinfo.video.title"},
        {"row", "fileinfo.video.fps", "0"}, {"title", "", "fileinfo.audio.title"}, {"row", "fileinfo.audio.track", "1"}}},
      {"http stream", http,
       {{"name", "", "stream.m3u8"}, {"title", "", "fileinfo.base.title"}, {"row", "fileinfo.base.type", "m3u8"},
        {"row", "fileinfo.base.duration", "1:00:00"}}},
      {"torrent stream", torrent,
       {{"name", "", "Big Movie.mkv"}, {"title", "", "fileinfo.base.title"}, {"row", "fileinfo.base.type", "mkv"},
        {"row", "fileinfo.base.duration", "00:59"}, {"title", "", "fileinfo.video.title"},
        {"row", "fileinfo.video.encoding", "H.264"}, {"row", "fileinfo.video.fps", "29"},
        {"row", "fileinfo.video.resolution", "1280 x 720"}, {"title", "", "fileinfo.audio.title"},
        {"row", "fileinfo.audio.encoding", "AAC"}, {"row", "fileinfo.audio.track", "6"}}},
      {"no extension, no duration, no file", bare, {{"name", "", "noext"}}},
      {"no engine box", noEngine, {{"name", "", "a.mp4"}, {"title", "", "fileinfo.base.title"}, {"row", "fileinfo.base.type", "mp4"}}},
      {"nothing at all", ZQFileInfoInputs{}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(flat(ZQFileInfoRows::build(c.in)), c.expected) << c.name;
}

TEST(FileInfoRows, ATorrentStreamIsNamedByItsTaskFile) {
  auto task = std::make_shared<ZQPlayerBTTaskItem>();
  task->btHash = "0123456789abcdef0123456789abcdef01234567";
  for (int i = 0; i < 2; ++i) {
    auto file = std::make_shared<ZQPlayerBTTaskFileInfo>();
    file->fileIndex = i;
    file->name = "Show/Episode " + std::to_string(i) + ".mp4";
    task->fileList.push_back(file);
  }
  ZQPlayerBTTaskListManager::shared().addTask(task, true);
  EXPECT_EQ(ZQFileInfoRows::torrentFileName(QUrl("torrent://0123456789abcdef0123456789abcdef01234567/1")),
            std::optional<std::string>("Episode 1.mp4"));
  EXPECT_FALSE(ZQFileInfoRows::torrentFileName(QUrl("torrent://0123456789abcdef0123456789abcdef01234567/7")));
  EXPECT_FALSE(ZQFileInfoRows::torrentFileName(QUrl("http://h/0123456789abcdef0123456789abcdef01234567/1")));
}

// What a player window answers: its facade, its engine box, and a torrent box.
struct Facade : ZQPlayerControlBoxInterface {
  QUrl url;
  int64_t duration = 0;
  QUrl currentURL() override { return url; }
  int64_t videoTimeLength() override { return duration; }
  void stop(bool) override {}
  void pausePlay(bool) override {}
  bool isPlaying() override { return true; }
};
struct Engine : RecordingEngineBox {
  std::optional<Corvex::CXVideoHeader> header() const override { return h264(); }
  std::optional<Corvex::CXAudioTrack> audioTrack() const override { return aac(); }
};
struct Shown : ZQFileInfoInterface {
  std::vector<ZQFileInfoRowList> lists;
  void showFileInfo(const ZQFileInfoRowList& rows) override { lists.push_back(rows); }
};
struct Hub : ZQSystemNotificationInterface {
  std::vector<ZQUserNotification> shown;
  void show(const ZQUserNotification& n, const std::shared_ptr<ZQSystemNotificationEvent>& o) override {
    EXPECT_FALSE(o);
    shown.push_back(n);
  }
  void addObserver(const std::shared_ptr<ZQSystemNotificationEvent>&, const std::string&) override {}
  void removeObserver(const std::shared_ptr<ZQSystemNotificationEvent>&, const std::string&) override {}
};

TEST(FileInfoMenu, TheEntryShowsTheRowsAndTheLocationClickCopiesNotifiesAndOpensTheFolder) {
  controlTestApp();
  zqtest::TempDir dir;
  const std::string path = dir.write("Movies/a/a.mp4", "not really a movie");
  ControlTestWindow window;
  auto facade = std::make_shared<Facade>();
  facade->url = QUrl::fromLocalFile(QString::fromStdString(path));
  facade->duration = 90'000;
  ZQDelegateManager::registerListener<ZQPlayerControlBoxInterface>(facade, window.id);
  auto engine = std::make_shared<Engine>();
  ZQDelegateManager::registerListener<ZQPlayerEngineBoxInterface>(std::static_pointer_cast<ZQPlayerEngineBoxInterface>(engine), window.id);
  auto shown = std::make_shared<Shown>();
  ZQDelegateManager::registerListener<ZQFileInfoInterface>(shown);
  auto hub = std::make_shared<Hub>();
  ZQDelegateManager::registerListener<ZQSystemNotificationInterface>(hub);
  auto box = window.make<ZQPlayerOpenFileBox>();

  box->fileInfoDidClicked();
  ASSERT_EQ(shown->lists.size(), 1u);
  const auto& rows = shown->lists[0];
  ASSERT_EQ(rows.size(), 13u);
  const auto location = rows[5];
  ASSERT_EQ(location->key, std::optional<std::string>("fileinfo.base.location"));
  ASSERT_TRUE(location->valueClicked);

  std::vector<QUrl> opened;
  auto saved = ZQServiceSettings::urlOpener();
  ZQServiceSettings::urlOpener() = [&](const QUrl& url) { opened.push_back(url); return true; };
  // A click on the notification before any location click opens nothing.
  ZQUserNotification click;
  click.identifier = "kOpenFileNotificationIdentifier";
  ZQDelegateManager::notify<ZQSystemNotificationEvent>(std::string("kOpenFileNotificationIdentifier"),
                                                       [&](ZQSystemNotificationEvent& l) { l.onNotificationClick(click); });
  EXPECT_TRUE(opened.empty());

  location->valueClicked(location);
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), path);
  ASSERT_EQ(hub->shown.size(), 1u);
  EXPECT_EQ(hub->shown[0].identifier, std::optional<std::string>("kOpenFileNotificationIdentifier"));
  EXPECT_FALSE(hub->shown[0].hasActionButton);
  // The box hears the notification's click under its identifier and opens the file's folder.
  ZQDelegateManager::notify<ZQSystemNotificationEvent>(std::string("kOpenFileNotificationIdentifier"),
                                                       [&](ZQSystemNotificationEvent& l) { l.onNotificationClick(click); });
  ZQServiceSettings::urlOpener() = saved;
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], QUrl::fromLocalFile(QString::fromStdString((dir / "Movies/a").string())));

  // Nothing playing: no window.
  facade->url = ZQPlayerControlBoxInterface::emptyURL();
  ZQDelegateManager::sync([] {});
  ControlTestWindow empty;
  auto lonely = empty.make<ZQPlayerOpenFileBox>();
  lonely->fileInfoDidClicked();
  EXPECT_EQ(shown->lists.size(), 1u);
}

TEST(FileInfoWindow, EachRequestOpensAWindowThatLeavesItsEntryWhenClosed) {
  controlTestApp();
  auto module = std::make_shared<ZQFileInfoAppDelegate>();
  module->init();
  ZQFileInfoInputs in;
  in.currentURL = QUrl::fromLocalFile(QString::fromStdString(zqtest::mediaPath("h264_aac.mp4")));
  in.hasEngineBox = true;
  in.header = h264();
  in.audioTrack = aac();
  in.duration = 5'000;
  int clicks = 0;
  auto rows = ZQFileInfoRows::build(in, [&](const ZQFileInfoModelPtr&) { ++clicks; });
  rows.push_back(std::make_shared<ZQFileInfoModel>());  // a row without type
  rows.push_back(ZQFileInfoModel::make(ZQFileInfoModelType::title, std::string("fileinfo.unknown.title")));

  module->showFileInfo(rows);
  module->showFileInfo(rows);
  ASSERT_EQ(module->fileInfoControllerDic.size(), 2u);
  auto first = module->fileInfoControllerDic.begin()->second;
  auto second = std::next(module->fileInfoControllerDic.begin())->second;
  EXPECT_EQ(first->window()->size(), QSize(275, 543));
  EXPECT_EQ(first->window()->pos(), second->window()->pos());

  auto content = std::dynamic_pointer_cast<ZQFileInfoViewController>(first->contentViewController());
  ASSERT_TRUE(content);
  auto* table = content->tableView;
  ASSERT_EQ(table->numberOfRows(), 15);
  EXPECT_EQ(table->heightOfRow(0), 52.5);
  EXPECT_EQ(table->heightOfRow(1), 50);
  EXPECT_EQ(table->heightOfRow(2), 26);
  EXPECT_EQ(table->heightOfRow(13), 0);
  EXPECT_EQ(table->viewForRow(13), nullptr);
  auto* title = dynamic_cast<ZQFileInfoTitleTableViewCell*>(table->viewForRow(1));
  auto* unknown = dynamic_cast<ZQFileInfoTitleTableViewCell*>(table->viewForRow(14));
  ASSERT_TRUE(title && unknown);
  EXPECT_EQ(title->titleLabel->text(), ZQServiceSettings::text("fileinfo.base.title"));
  EXPECT_NE(title->titleLabel->text(), "fileinfo.base.title");
  EXPECT_EQ(unknown->titleLabel->text(), "fileinfo.unknown.title");  // a key without text shows itself
  auto* type = dynamic_cast<ZQFileInfoNormalTableViewCell*>(table->viewForRow(2));
  auto* place = dynamic_cast<ZQFileInfoNormalTableViewCell*>(table->viewForRow(5));
  ASSERT_TRUE(type && place);
  EXPECT_EQ(type->valueColor(), "#656565");
  EXPECT_EQ(place->valueColor(), "#208EFF");
  type->valueButton->click();
  EXPECT_EQ(clicks, 0);
  place->valueButton->click();
  EXPECT_EQ(clicks, 1);

  // The close button and the window system's close each take exactly their own entry.
  content->closeButton->click();
  pumpFor(50);
  ASSERT_EQ(module->fileInfoControllerDic.size(), 1u);
  EXPECT_EQ(module->fileInfoControllerDic.begin()->second, second);
  EXPECT_TRUE(second->window()->isVisible());
  second->window()->close();
  pumpFor(50);
  EXPECT_TRUE(module->fileInfoControllerDic.empty());
}

}  // namespace
