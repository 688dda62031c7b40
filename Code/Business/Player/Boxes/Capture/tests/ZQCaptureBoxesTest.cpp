// The capture boxes: the file rules (tilde, collision suffix, date), the GIF settings tables,
// the screenshot box's keys, rows and notifications, and the GIF box's busy state driven tick
// by tick, with the end of a recording told once and after the engines stopped.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QPushButton>
#include <cstdlib>
#include <filesystem>

#include "Business/Player/Boxes/Capture/ZQCaptureFiles.h"
#include "Business/Player/Boxes/Capture/ZQCaptureNotifier.h"
#include "Business/Player/Boxes/Capture/tests/CaptureTestSupport.h"
#include "Business/Player/Boxes/FloatingMenu/tests/SurfaceTestSupport.h"
#include "Business/Player/Boxes/Gif/ZQPlayerGifBox.h"
#include "Business/Player/Boxes/Gif/ZQPlayerGifSettings.h"
#include "Business/Player/Boxes/ScreenShot/ZQPlayerScreenshotBox.h"
#include "Business/Player/UIManager/ZQPlayerUIManager.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Business/Protocols/ZQPlayerToolBoxInterface.h"
#include "Corvex/FakeCorvex.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "Foundation/Util/FileManager/ZQFileManager.h"

namespace fs = std::filesystem;

namespace {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "zq-capture-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  std::string path;
};

class RecordingToolBox : public ZQPlayerToolBoxInterface {
 public:
  void addToolItem(const ZQPlayerToolItemRef& item) override { items.push_back(item); }
  std::vector<ZQPlayerToolItemRef> items;
};

// A window with the roles the capture boxes talk to.
struct CaptureWindow {
  CaptureWindow() {
    engine = std::make_shared<CaptureEngineBox>();
    notices = std::make_shared<CaptureNoticeBox>();
    tools = std::make_shared<RecordingToolBox>();
    ZQDelegateManager::registerListener<ZQPlayerEngineBoxInterface>(engine, window.id);
    ZQDelegateManager::registerListener<ZQPlayerNoticeBoxInterface>(notices, window.id);
    ZQDelegateManager::registerListener<ZQPlayerToolBoxInterface>(tools, window.id);
  }
  SurfaceWindow window;
  std::shared_ptr<CaptureEngineBox> engine;
  std::shared_ptr<CaptureNoticeBox> notices;
  std::shared_ptr<RecordingToolBox> tools;
};

class CaptureBoxes : public ::testing::Test {
 protected:
  void SetUp() override {
    surfaceTestSetUp();
    for (const char* key : {"screenShotSavedPath", "GIFSavedPath", "gifQuality", "gifTime"}) {
      ZQPreference::defaults().removeObject(key);
    }
    ZQCaptureNotifier::setPoster(nullptr);
  }
  void TearDown() override { ZQCaptureNotifier::setPoster(nullptr); }
};

TEST(CaptureFiles, TildeCollisionAndDateRules) {
  struct Case {
    const char* path;
    const char* expanded;
  };
  for (const Case& c : {Case{"~", "/home/u"}, Case{"~/Pictures/Shots", "/home/u/Pictures/Shots"},
                        Case{"~other/x", "~other/x"}, Case{"/tmp/~/x", "/tmp/~/x"}, Case{"", ""},
                        Case{"relative/~", "relative/~"}}) {
    EXPECT_EQ(ZQCaptureFiles::expandTilde(c.path, "/home/u"), c.expanded) << c.path;
  }
  EXPECT_EQ(ZQCaptureFiles::expandTilde("~/x", ""), "~/x") << "without a home the text stays";

  const QDateTime time(QDate(2024, 3, 9), QTime(18, 5, 7), Qt::LocalTime);
  EXPECT_EQ(ZQCaptureFiles::dateText(time), "2024_03_09_18_05_07");

  TempFolder dir;
  const std::string first = dir.path + "/screenshot_2024_03_09_18_05_07.png";
  EXPECT_EQ(ZQCaptureFiles::freePath(dir.path, "screenshot_", "2024_03_09_18_05_07", ".png"), first);
  writeFile(first, "x");
  EXPECT_EQ(ZQCaptureFiles::freePath(dir.path, "screenshot_", "2024_03_09_18_05_07", ".png"),
            dir.path + "/screenshot_2024_03_09_18_05_07_1.png");
  writeFile(dir.path + "/screenshot_2024_03_09_18_05_07_1.png", "");
  EXPECT_EQ(ZQCaptureFiles::freePath(dir.path, "screenshot_", "2024_03_09_18_05_07", ".png"),
            dir.path + "/screenshot_2024_03_09_18_05_07_2.png")
      << "an empty file also holds its name";

  EXPECT_TRUE(ZQCaptureFiles::isWritten(first));
  EXPECT_FALSE(ZQCaptureFiles::isWritten(dir.path + "/screenshot_2024_03_09_18_05_07_1.png")) << "empty";
  EXPECT_FALSE(ZQCaptureFiles::isWritten(dir.path + "/missing.png"));
  EXPECT_FALSE(ZQCaptureFiles::isWritten(dir.path)) << "a folder is no capture";
}

TEST(GifSettings, QualityAndTimeTables) {
  using Text = std::optional<std::string>;
  struct Quality {
    Text text;
    int32_t height;
  };
  for (const Quality& q : {Quality{std::nullopt, 280}, Quality{"0", 280}, Quality{"1", 360}, Quality{"2", 460},
                           Quality{"3", 630}, Quality{"4", 280}, Quality{"", 280}, Quality{"high", 280},
                           Quality{"-1", 280}, Quality{"2x", 280}}) {
    EXPECT_EQ(ZQPlayerGifSettings::imageHeight(q.text), q.height) << q.text.value_or("(absent)");
  }
  struct Time {
    Text text;
    int64_t seconds;
  };
  for (const Time& t : {Time{std::nullopt, 10}, Time{"", 10}, Time{"abc", 10}, Time{"5", 5}, Time{"30", 30},
                        Time{"0", 0}, Time{"-3", -3}, Time{"+7", 7}, Time{"7s", 10}, Time{"3600", 3600}}) {
    EXPECT_EQ(ZQPlayerGifSettings::countdownSeconds(t.text), t.seconds) << t.text.value_or("(absent)");
  }
}

TEST_F(CaptureBoxes, TheScreenshotRowAndTheSKeyAskTheEngineForANewFile) {
  CaptureWindow w;
  TempFolder dir;
  ZQPreference::defaults().set("screenShotSavedPath", dir.path + "/shots");
  auto box = w.window.make<ZQPlayerScreenshotBox>();
  ASSERT_EQ(w.tools->items.size(), 1u);
  const auto& item = w.tools->items.front();
  EXPECT_EQ(item->key, std::optional<std::string>("screenshot"));
  EXPECT_EQ(item->priority, 1);
  EXPECT_EQ(item->type, ZQPlayerToolType::File);
  EXPECT_TRUE(item->onlyShowPlaying);

  // Nothing open: the key is still handled, the engine is not asked.
  EXPECT_TRUE(box->virtualKeyDownWithFlagKeyCode({1}));
  EXPECT_TRUE(w.engine->calls.empty());

  w.engine->running = true;  // a paused medium counts as running
  struct Key {
    ZQPlayerHardwareEvent::KeyCodes codes;
    bool handled;
  };
  for (const Key& k : {Key{{56, 1}, false}, Key{{59, 1}, false}, Key{{58, 1}, false}, Key{{55, 1}, false},
                       Key{{2}, false}, Key{{1}, true}}) {
    EXPECT_EQ(box->virtualKeyDownWithFlagKeyCode(k.codes), k.handled) << k.codes.size();
  }
  ASSERT_EQ(w.engine->calls.size(), 1u) << "only the bare S takes a screenshot";
  const std::string requested = w.engine->calls.front().substr(std::string("takePicture:").size());
  EXPECT_EQ(fs::path(requested).parent_path(), fs::path(dir.path + "/shots")) << "the folder is made on the way";
  EXPECT_TRUE(fs::is_directory(dir.path + "/shots"));
  EXPECT_EQ(fs::path(requested).filename().string().rfind("screenshot_", 0), 0u);
  EXPECT_EQ(fs::path(requested).extension(), ".png");

  // The engine wrote the file: the notice names it; a second one within the second gets its own name.
  writeFile(requested, "png bytes");
  w.engine->pending.front()(true);
  ASSERT_EQ(w.notices->notices.size(), 1u);
  EXPECT_NE(w.notices->notices.front().find(requested), std::string::npos);
  box->onToolItemClickWithItem(item);
  ASSERT_EQ(w.engine->calls.size(), 2u) << "a click on the row's text takes one";
  EXPECT_NE(w.engine->calls.back(), w.engine->calls.front()) << "the second capture does not reuse the first name";

  // An engine that wrote nothing: a failure notice, never a saved one.
  w.engine->pending.back()(false);
  ASSERT_EQ(w.notices->notices.size(), 2u);
  EXPECT_EQ(w.notices->notices.back().find(dir.path), std::string::npos) << w.notices->notices.back();
}

TEST_F(CaptureBoxes, TheFolderOpensFromTheIconAndTheNotificationExpandedAndOnlyWhenChosen) {
  CaptureWindow w;
  FolderOpenCatcher catcher;
  TempFolder home;
  const char* oldHome = std::getenv("HOME");
  const std::string savedHome = oldHome ? oldHome : "";
  ::setenv("HOME", home.path.c_str(), 1);
  auto box = w.window.make<ZQPlayerScreenshotBox>();
  auto gif = w.window.make<ZQPlayerGifBox>();
  ASSERT_EQ(w.tools->items.size(), 2u);
  const auto shotItem = w.tools->items[0];
  const auto gifItem = w.tools->items[1];

  // Not chosen: nothing opens, though the files would go to the caches folder.
  box->onToolImageClickWithItem(shotItem);
  gif->onToolImageClickWithItem(gifItem);
  box->onNotificationClick({"toolBoxScreenshot/x.png", "", ""});
  EXPECT_TRUE(catcher.opened.empty());

  ZQPreference::defaults().set("screenShotSavedPath", "~/Shots");
  ZQPreference::defaults().set("GIFSavedPath", "~/Gifs");
  w.engine->running = true;
  box->onToolImageClickWithItem(shotItem);
  EXPECT_TRUE(w.engine->calls.empty()) << "the icon takes no screenshot";
  box->onToolImageClickWithItem(gifItem);  // another row's icon is not the screenshot's
  gif->onToolImageClickWithItem(gifItem);
  box->onNotificationClick({"toolBoxScreenshot" + home.path + "/Shots/a.png", "", ""});
  box->onNotificationClick({"somethingElse", "", ""});
  gif->onNotificationClick({"toolBoxGif" + home.path + "/Gifs/a.gif", "", ""});
  ASSERT_EQ(catcher.opened.size(), 4u);
  EXPECT_EQ(catcher.opened[0].toLocalFile().toStdString(), home.path + "/Shots/");
  EXPECT_EQ(catcher.opened[1].toLocalFile().toStdString(), home.path + "/Gifs/");
  EXPECT_EQ(catcher.opened[2].toLocalFile().toStdString(), home.path + "/Shots/");
  EXPECT_EQ(catcher.opened[3].toLocalFile().toStdString(), home.path + "/Gifs/");

  // The tilde is expanded for the file itself too: the capture lands in the home, not in a folder named "~".
  box->takeScreenshot();
  ASSERT_EQ(w.engine->calls.size(), 1u);
  EXPECT_EQ(w.engine->calls[0].rfind("takePicture:" + home.path + "/Shots/screenshot_", 0), 0u) << w.engine->calls[0];
  ::setenv("HOME", savedHome.c_str(), 1);
}

TEST_F(CaptureBoxes, AGifRecordingIsBusyUntilItsOwnEndWhichComesOnceAfterTheEngineStopped) {
  CaptureWindow w;
  auto fake = std::make_shared<Corvex::FakeCorvex>();
  struct EngineWithPlayer : CaptureEngineBox {
    std::shared_ptr<Corvex::AppleCorvex> player() const override { return corvex; }
    std::shared_ptr<Corvex::AppleCorvex> corvex;
  };
  auto engine = std::make_shared<EngineWithPlayer>();
  engine->corvex = fake;
  ZQDelegateManager::unregisterAll(w.window.id);
  ZQDelegateManager::registerListener<ZQPlayerWindowInterface>(w.window.role, w.window.id);
  ZQDelegateManager::registerListener<ZQPlayerEngineBoxInterface>(engine, w.window.id);
  ZQDelegateManager::registerListener<ZQPlayerNoticeBoxInterface>(w.notices, w.window.id);
  TempFolder dir;
  ZQPreference::defaults().set("GIFSavedPath", dir.path);
  ZQPreference::defaults().set("gifQuality", "2");
  ZQPreference::defaults().set("gifTime", "2");
  auto box = w.window.make<ZQPlayerGifBox>();

  // Paused: Ctrl+S is handled and refused.
  EXPECT_TRUE(box->virtualKeyDownWithFlagKeyCode({55, 1}));
  EXPECT_FALSE(box->virtualKeyDownWithFlagKeyCode({1}));
  EXPECT_FALSE(box->isGifShowing());
  EXPECT_TRUE(engine->calls.empty());

  engine->playing = true;
  EXPECT_TRUE(box->virtualKeyDownWithFlagKeyCode({55, 1}));
  ASSERT_TRUE(box->isGifShowing());
  ASSERT_EQ(engine->calls.size(), 1u);
  const std::string path = *box->showGifPath();
  EXPECT_EQ(engine->calls[0], "startRecordGIF:" + path + ":460");
  EXPECT_EQ(fs::path(path).parent_path(), fs::path(dir.path));
  box->startRecording();
  EXPECT_EQ(engine->calls.size(), 1u) << "busy: a second start is ignored";

  ZQPlayerGifView* view = box->gifManager()->gifControlView();
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->timer(), nullptr);
  view->timer()->stop();  // the test drives the seconds itself
  EXPECT_EQ(view->timeLabel()->text(), "00:00:02");
  EXPECT_TRUE(view->isVisible());
  const QRect host = w.window.ui->attachLayout->rect();
  EXPECT_LE(std::abs(view->geometry().center().x() - host.center().x()), 1) << "centred";
  EXPECT_EQ(host.height() - view->geometry().bottom() - 1, 86);
  EXPECT_EQ(view->height(), 48);

  // Another window's GIF notification does not free this box.
  box->onNotificationShow({"toolBoxGif/elsewhere/gif_1.gif", "", ""});
  EXPECT_TRUE(box->isGifShowing());

  // The engine writes the file when it is told to stop; the end must come after that.
  std::vector<std::string> order;
  ZQCaptureNotifier::setPoster([&](const ZQCaptureNotification& n, const std::weak_ptr<ZQCaptureNotificationObserver>&,
                                   const std::optional<std::string>&) {
    const auto calls = fake->calls();
    order.push_back("posted after " + std::to_string(std::count(calls.begin(), calls.end(), "stopRecordGIF")) +
                    " stop(s): " + n.identifier);
  });
  view->tick();
  EXPECT_EQ(view->timeLabel()->text(), "00:00:01");
  view->tick();
  EXPECT_EQ(view->timeLabel()->text(), "00:00:00");
  EXPECT_TRUE(box->isGifShowing());
  writeFile(path, "GIF89a");
  view->tick();  // one second after 00:00:00 shows, the recording ends
  EXPECT_FALSE(view->isVisible());
  EXPECT_FALSE(box->isGifShowing()) << "free again without any notification being delivered";
  ASSERT_EQ(order.size(), 1u);
  EXPECT_EQ(order[0], "posted after 1 stop(s): toolBoxGif" + path);

  // A stop after the end, by button, tick or playback stop, does nothing more.
  view->stopButtonAction();
  view->tick();
  box->onPlayerDidStopWithFail(false);
  const auto calls = fake->calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "stopRecordGIF"), 1);
  EXPECT_EQ(order.size(), 1u);

  // A second recording ends with the playback stop; its engine left no file: a failure notice.
  ZQCaptureNotifier::setPoster(nullptr);
  box->startRecording();
  ASSERT_TRUE(box->isGifShowing());
  ASSERT_NE(*box->showGifPath(), path);
  box->gifManager()->gifControlView()->timer()->stop();
  box->onPlayerDidStopWithFail(false);
  EXPECT_FALSE(box->isGifShowing());
  ASSERT_EQ(w.notices->notices.size(), 1u);
  EXPECT_EQ(w.notices->notices[0].find("toolBoxGif"), std::string::npos);
  EXPECT_EQ(w.notices->notices[0].find(dir.path), std::string::npos) << "no saved file is claimed";

  // The stop button of a third one: saved, announced in the window.
  box->startRecording();
  ZQPlayerGifView* third = box->gifManager()->gifControlView();
  third->timer()->stop();
  writeFile(*box->showGifPath(), "GIF89a");
  third->stopButton()->click();
  EXPECT_FALSE(box->isGifShowing());
  ASSERT_EQ(w.notices->notices.size(), 2u);
  EXPECT_NE(w.notices->notices[1].find(*box->showGifPath()), std::string::npos);
}

}  // namespace
