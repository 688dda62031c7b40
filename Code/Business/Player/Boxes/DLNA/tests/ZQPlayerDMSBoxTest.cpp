// The casting box end to end: a scripted renderer in a private network namespace is found, the
// window's file is cast to it through the facade, controlled there, and comes back to local
// playback at the renderer's position when the renderer leaves.
#include <gtest/gtest.h>

#include <algorithm>

#include "Business/Player/Boxes/ControlBar/ZQPlayerControlBox.h"
#include "Business/Player/Boxes/ControlBar/tests/ControlBarTestSupport.h"
#include "Business/Player/Boxes/DLNA/View/ZQPlayerDMSView.h"
#include "Business/Player/Boxes/DLNA/View/ZQPlayerDMSViewController.h"
#include "Business/Player/Boxes/DLNA/ZQPlayerDMSBox.h"
#include "Business/Player/Boxes/DLNA/tests/DMSTestSupport.h"
#include "Business/Protocols/ZQPlayerToolBoxInterface.h"
#include "Foundation/UIKit/WindowController/ZQWindowController.h"
#include "zqtest/NetNamespace.h"
#include "zqtest/ScriptedRenderer.h"
#include "zqtest/TempDir.h"
#include "zqtest/TestMedia.h"

namespace {

bool g_inNamespace = false;

class ListingTools : public ZQPlayerToolBoxInterface {
 public:
  void addToolItem(const ZQPlayerToolItemRef& item) override { items.push_back(item); }
  std::vector<ZQPlayerToolItemRef> items;
};

// Hears which renderer the window casts to.
class DMSEventLog : public ZQPlayerDMSEvent {
 public:
  void onActDMRUUIDChange(const std::string& uuid) override { uuids.push_back(uuid); }
  std::vector<std::string> uuids;
};

struct CastWindow {
  CastWindow() {
    Corvex::DLNAPlayerSettings settings;
    settings.statusPollMs = 100;
    settings.soapTimeoutMs = 20000;
    ZQPlayerDMSBox::setPlayerSettings(settings);
    ZQPlayerDMSBox::setErrorPresenter([this](const QString& message) { errors.push_back(message); });
    tools = std::make_shared<ListingTools>();
    ZQDelegateManager::registerListener<ZQPlayerToolBoxInterface>(tools, window.id);
    engine = window.addEngine();
    facade = window.make<ZQPlayerControlBox>();
    box = window.make<ZQPlayerDMSBox>();
    box->boxLoadView();
    log = std::make_shared<EngineEventLog>();
    ZQDelegateManager::registerListener<ZQPlayerEngineBoxEvent>(log, window.id);
    dmsLog = std::make_shared<DMSEventLog>();
    ZQDelegateManager::registerListener<ZQPlayerDMSEvent>(dmsLog, window.id);
  }
  ~CastWindow() {
    // The list window goes off screen as the user would close it.
    if (box->controller() && box->controller()->window()) box->controller()->window()->hide();
    box->playerWindowWiilClose();
    ZQPlayerDMSBox::setErrorPresenter(nullptr);
  }
  bool engineCalled(const std::string& call) const {
    return std::find(engine->calls.begin(), engine->calls.end(), call) != engine->calls.end();
  }

  ControlTestWindow window;
  std::shared_ptr<ListingTools> tools;
  std::shared_ptr<RecordingEngineBox> engine;
  std::shared_ptr<ZQPlayerControlBox> facade;
  std::shared_ptr<ZQPlayerDMSBox> box;
  std::shared_ptr<EngineEventLog> log;
  std::shared_ptr<DMSEventLog> dmsLog;
  std::vector<QString> errors;
};

}  // namespace

TEST(ZQPlayerDMSBoxPolling, TicksFallOnMultiplesOf400AndEndWithin1000) {
  struct DelayCase {
    int64_t position, delay;
  } delays[] = {{0, 400}, {345, 55}, {400, 400}, {799, 1}, {1200, 400}, {5055, 145}};
  for (const auto& d : delays) EXPECT_EQ(ZQPlayerDMSBox::progressDelay(d.position), d.delay) << d.position;

  using Step = ZQPlayerDMSBox::TickStep;
  struct StepCase {
    int32_t status;
    int64_t position, duration;
    Step step;
  } steps[] = {
      {0, 9000, 10000, Step::End},       // exactly 1000 left
      {0, 8999, 10000, Step::Continue},  // 1001 left
      {0, 10500, 10000, Step::End},      // past the end
      {2, 9500, 10000, Step::End},       // stopped 500 short of the end
      {2, 5000, 10000, Step::Stop},      // stopped in the middle
      {-1, 5000, 10000, Step::Stop},     // lost the medium
      {2, 5000, 0, Step::Stop},          // stopped without a duration
      {0, 5000, 0, Step::Continue},      // no duration yet: the cast goes on
      {1, 5000, 10000, Step::Continue},  // paused in the middle
      {7, 5000, 10000, Step::Continue},  // a status outside the known ones goes on
  };
  for (const auto& s : steps) {
    EXPECT_EQ(ZQPlayerDMSBox::progressStep(s.status, s.position, s.duration), s.step)
        << s.status << " " << s.position << " " << s.duration;
  }
}

TEST(ZQPlayerDMSBox, ToolItemAndRefusedMediaWithoutARenderer) {
  CastWindow w;
  ASSERT_EQ(w.tools->items.size(), 1u);
  const auto& item = w.tools->items[0];
  EXPECT_EQ(item->key, std::optional<std::string>("dmsKey"));
  EXPECT_EQ(item->type, ZQPlayerToolType::File);
  EXPECT_EQ(item->priority, 5);
  EXPECT_FALSE(item->onlyShowPlaying);
  EXPECT_FALSE(w.facade->isDMRActive());

  // Streams and missing files are refused with the error; the placeholder silently.
  w.box->play("http://127.0.0.1/stream.m3u8");
  w.box->play("torrent://0123/1");
  EXPECT_EQ(w.errors.size(), 2u);
  w.box->play("/nowhere/quorvel_emptyurl");
  EXPECT_EQ(w.errors.size(), 2u);
  EXPECT_FALSE(w.box->running());
  EXPECT_EQ(w.box->castingURL(), std::nullopt);

  // A stop ends the status check for good: no tick under way arms another.
  w.box->startStatusTimer(0);
  ASSERT_TRUE(pumpUntil([&] { return w.box->hasTimer(); }));
  w.box->stop(false);
  EXPECT_FALSE(w.box->hasTimer());
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
  while (std::chrono::steady_clock::now() < giveUp) {
    ASSERT_FALSE(w.box->hasTimer());
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

  // Without a player, pausing does nothing and resuming still reports the change.
  w.box->pause(true);
  w.box->pause(false);
  ASSERT_TRUE(pumpUntil([&] { return w.log->has("resume"); }));
  EXPECT_FALSE(w.log->has("pause"));
}

TEST(ZQPlayerDMSBox, CastsControlsAndComesBackToLocalPlaybackWhenTheRendererLeaves) {
  if (!g_inNamespace) GTEST_SKIP() << "no private network namespace";
  zqtest::TempDir peerDir;
  zqtest::ScriptedRenderer peer("renderer-tv", "Living room TV", peerDir.str());
  ASSERT_TRUE(peer.ok());
  CastWindow w;
  const std::string file = zqtest::mediaPath("h264_aac.mp4");
  w.engine->url = QUrl::fromLocalFile(QString::fromStdString(file));
  w.engine->running = true;

  // The tool item starts discovery and opens the list, which finds the renderer.
  w.box->onToolItemClickWithItem(w.tools->items[0]);
  ASSERT_TRUE(w.box->player());
  ASSERT_TRUE(w.box->viewController());
  ZQPlayerDMSView* view = w.box->viewController()->dlnaView;
  ASSERT_TRUE(view);
  ASSERT_TRUE(pumpUntil([&] { return view->data().size() == 1; }));
  EXPECT_EQ(view->data()[0]->dmrName, std::optional<std::string>("Living room TV"));
  // Closing the list hides it; a second click shows the same list again and keeps discovery.
  QWidget* listWindow = w.box->controller()->window();
  const int shown = ZQPlayerDMSViewController::appearCount();
  listWindow->close();
  ASSERT_TRUE(pumpUntil([&] { return listWindow->isHidden(); }));
  EXPECT_EQ(ZQPlayerDMSViewController::appearCount(), shown - 1);
  auto player = w.box->player();
  w.box->onToolItemClickWithItem(w.tools->items[0]);
  EXPECT_EQ(w.box->player(), player);
  EXPECT_EQ(w.box->controller()->window(), listWindow);
  EXPECT_EQ(ZQPlayerDMSViewController::appearCount(), shown);
  EXPECT_EQ(w.box->viewController()->dlnaView, view);

  // Connecting stops local playback and casts the window's file to the renderer.
  view->onTabRowClick(std::string("renderer-tv"));
  peer.setPosition(5000);
  peer.setTrackDuration("0:01:00");
  view->connect();
  EXPECT_TRUE(w.engineCalled("stop:0"));
  ASSERT_EQ(w.dmsLog->uuids, std::vector<std::string>{"renderer-tv"});
  zqtest::ScriptedRenderer::Call set;
  ASSERT_TRUE(pumpUntil([&] { return peer.waitForCall("SetAVTransportURI", 1, &set); }));
  EXPECT_EQ(set.args["CurrentURI"].rfind("http://127.0.0.1:", 0), 0u);
  EXPECT_TRUE(w.facade->isDMRActive());
  EXPECT_EQ(w.facade->currentURL(), QUrl::fromLocalFile(QString::fromStdString(file)));
  EXPECT_EQ(w.box->connectName(), "Living room TV");
  // Once the renderer plays, the window hears prepared and progress as from its own engine.
  ASSERT_TRUE(pumpUntil([&] { return w.log->has("prepared") && !w.log->progress.empty(); }));
  EXPECT_TRUE(w.log->has("willChange"));
  EXPECT_TRUE(w.log->has("didChange"));
  EXPECT_EQ(w.log->progress.back(), 5000);
  EXPECT_TRUE(w.box->connectMessage()->text().value_or("").contains("Living room TV"));
  EXPECT_EQ(w.facade->videoTimeLength(), 60000);
  EXPECT_TRUE(w.facade->isPlaying());
  // The overlay shows while casting; in mini mode only its picture and message stay.
  EXPECT_FALSE(w.box->dmsView()->isHidden());
  w.box->playerWindowSwitchMiniMode(true);
  EXPECT_TRUE(w.box->titleView()->isHidden());
  EXPECT_TRUE(w.box->backButton()->isHidden());
  w.box->playerWindowSwitchMiniMode(false);
  EXPECT_FALSE(w.box->backButton()->isHidden());

  // Pause, seek and volume go to the renderer through the facade.
  w.facade->pausePlay(true);
  ASSERT_TRUE(pumpUntil([&] { return peer.waitForCall("Pause", 1); }));
  ASSERT_TRUE(pumpUntil([&] { return !w.facade->isPlaying(); }));
  ASSERT_TRUE(pumpUntil([&] { return w.log->has("pause"); }));
  // Pausing what is paused sends nothing.
  w.facade->pausePlay(true);
  w.facade->pausePlay(false);
  ASSERT_TRUE(pumpUntil([&] { return peer.waitForCall("Play", 1, nullptr, 1); }));
  EXPECT_EQ(peer.countOf("Pause"), 1u);
  peer.setPosition(12000);
  w.facade->seek(12000, std::nullopt);
  zqtest::ScriptedRenderer::Call seek;
  ASSERT_TRUE(pumpUntil([&] { return peer.waitForCall("Seek", 1, &seek); }));
  EXPECT_EQ(seek.args["Target"], "0:00:12");
  w.facade->updateVolume(80);
  zqtest::ScriptedRenderer::Call volume;
  ASSERT_TRUE(pumpUntil([&] { return peer.waitForCall("SetVolume", 1, &volume); }));
  EXPECT_EQ(volume.args["DesiredVolume"], "40");
  EXPECT_TRUE(std::none_of(w.engine->calls.begin(), w.engine->calls.end(),
                           [](const std::string& c) { return c.rfind("seek:", 0) == 0; }));
  ASSERT_TRUE(pumpUntil([&] { return w.facade->videoNowTime() == 12000; }));

  // The renderer leaves mid-cast: the file plays here again, from where the renderer was.
  const std::string local = "play:" + file + ":1";
  peer.setAvailable(false);
  ASSERT_TRUE(pumpUntil([&] { return w.engineCalled(local) && w.engineCalled("seek:12000:0"); }));
  const auto playAt = std::find(w.engine->calls.begin(), w.engine->calls.end(), local);
  const auto seekAt = std::find(w.engine->calls.begin(), w.engine->calls.end(), "seek:12000:0");
  EXPECT_LT(playAt, seekAt);
  EXPECT_FALSE(w.facade->isDMRActive());
  EXPECT_FALSE(w.box->running());
  EXPECT_EQ(w.box->playingPath(), std::nullopt);
  EXPECT_EQ(w.dmsLog->uuids.back(), "");
  EXPECT_TRUE(view->connectedUUID().empty());
  EXPECT_TRUE(w.log->has("didStop"));
  EXPECT_TRUE(w.box->dmsView()->isHidden());
}

TEST(ZQPlayerDMSBox, ALostReplyKeepsTheCastAStopEndsItAndTheEndAdvances) {
  if (!g_inNamespace) GTEST_SKIP() << "no private network namespace";
  zqtest::TempDir peerDir;
  zqtest::ScriptedRenderer peer("renderer-end", "Study TV", peerDir.str());
  ASSERT_TRUE(peer.ok());
  CastWindow w;
  const std::string file = zqtest::mediaPath("h264_aac.mp4");
  w.engine->url = QUrl::fromLocalFile(QString::fromStdString(file));
  w.box->onToolItemClickWithItem(w.tools->items[0]);
  ZQPlayerDMSView* view = w.box->viewController()->dlnaView;
  ASSERT_TRUE(pumpUntil([&] { return view->data().size() == 1; }));
  view->onTabRowClick(std::string("renderer-end"));
  peer.setPosition(5000);
  peer.setTrackDuration("0:01:00");
  view->connect();
  ASSERT_TRUE(pumpUntil([&] { return w.log->has("prepared"); }));

  // Replies that fail do not end the cast; the next good one moves it on.
  peer.failNext("GetTransportInfo", 4);
  peer.failNext("GetPositionInfo", 4);
  peer.setPosition(6000);
  ASSERT_TRUE(pumpUntil([&] { return !w.log->progress.empty() && w.log->progress.back() == 6000; }));
  EXPECT_TRUE(w.box->running());
  EXPECT_FALSE(w.log->has("didStop"));

  // The renderer stopping in the middle stops the cast without an end; the renderer stays chosen.
  peer.setTransportState("STOPPED");
  ASSERT_TRUE(pumpUntil([&] { return w.log->has("didStop"); }));
  EXPECT_FALSE(w.box->running());
  EXPECT_FALSE(w.log->has("willEnd"));
  EXPECT_FALSE(w.box->hasTimer());
  EXPECT_TRUE(w.facade->isDMRActive());

  // The next play is cast again; a renderer within a second of the end ends the medium.
  peer.setPosition(59500);
  w.facade->play(file, true);
  ASSERT_TRUE(pumpUntil([&] { return peer.countOf("SetAVTransportURI") == 2; }));
  EXPECT_TRUE(std::none_of(w.engine->calls.begin(), w.engine->calls.end(),
                           [](const std::string& c) { return c.rfind("play:", 0) == 0; }));
  ASSERT_TRUE(pumpUntil([&] { return w.log->has("didEnd"); }));
  const auto willEnd = std::find(w.log->events.begin(), w.log->events.end(), "willEnd");
  const auto didEnd = std::find(w.log->events.begin(), w.log->events.end(), "didEnd");
  ASSERT_NE(willEnd, w.log->events.end());
  EXPECT_NE(std::find(willEnd, didEnd, "didStop"), didEnd);  // the stop comes between the two
  EXPECT_EQ(w.box->playingPath(), std::nullopt);
  EXPECT_FALSE(w.box->hasTimer());
  EXPECT_GE(peer.countOf("Stop"), 2u);
}

int main(int argc, char** argv) {
  std::string why;
  g_inNamespace = zqtest::enterPrivateNetNamespace(&why);
  if (!g_inNamespace) fprintf(stderr, "casting tests skipped: %s\n", why.c_str());
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
