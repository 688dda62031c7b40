// The facade: every call reaches the window's engine box with its arguments, commands reach
// every engine box, queries answer with the last one, and a window without one gets defaults.
#include <gtest/gtest.h>

#include "Business/Player/Boxes/ControlBar/ZQPlayerControlBox.h"
#include "Business/Protocols/ZQPlayerEngineBoxEvent.h"
#include "ControlBarTestSupport.h"

namespace {

class PauseListener : public ZQPlayerEngineBoxEvent {
 public:
  void onPlayerPauseChangedWithPause(bool pause) override { heard.push_back(pause); }
  std::vector<bool> heard;
};

TEST(ControlFacade, CommandsReachTheEngineBoxWithTheirArguments) {
  struct Case {
    const char* name;
    std::function<void(ZQPlayerControlBox&)> call;
    std::vector<std::string> engineBox;  // what the engine box hears
    std::vector<std::string> engine;     // what its engine object hears
  };
  const std::vector<Case> cases = {
      {"play path with entry", [](auto& f) { f.play("/m/a.mp4", true); }, {"play:/m/a.mp4:1"}, {}},
      {"play address without entry", [](auto& f) { f.play("http://127.0.0.1/x.m3u8", false); },
       {"play:http://127.0.0.1/x.m3u8:0"}, {}},
      {"replay of a cast address", [](auto& f) { f.replay("http://127.0.0.1/cast.mp4"); },
       {"play:http://127.0.0.1/cast.mp4:1"}, {}},
      {"stop", [](auto& f) { f.stop(false); }, {"stop:0"}, {}},
      {"stop after failure", [](auto& f) { f.stop(true); }, {"stop:1"}, {}},
      {"seek, preference decides", [](auto& f) { f.seek(5000, std::nullopt); }, {"seek:5000:none"}, {}},
      {"seek accurate", [](auto& f) { f.seek(120000, true); }, {"seek:120000:1"}, {}},
      {"seek fast", [](auto& f) { f.seek(0, false); }, {"seek:0:0"}, {}},
      {"volume 0", [](auto& f) { f.updateVolume(0); }, {}, {"setVolume:0"}},
      {"volume 150", [](auto& f) { f.updateVolume(150); }, {}, {"setVolume:150"}},
      {"volume 200", [](auto& f) { f.updateVolume(200); }, {}, {"setVolume:200"}},
  };
  for (const auto& c : cases) {
    ControlTestWindow window;
    auto engine = window.addEngine();
    auto facade = window.make<ZQPlayerControlBox>();
    c.call(*facade);
    EXPECT_EQ(engine->calls, c.engineBox) << c.name;
    EXPECT_EQ(engine->engine->calls(), c.engine) << c.name;
  }
}

TEST(ControlFacade, PauseActsOnlyOnAChangeOfState) {
  struct Case {
    const char* name;
    bool playing;
    bool withEngine;
    bool pause;
    bool playingAfter;
    std::vector<std::string> engine;
    std::vector<bool> heard;
  };
  const std::vector<Case> cases = {
      {"pause while playing", true, true, true, false, {"pausePlay:1"}, {true}},
      {"resume while paused", false, true, false, true, {"pausePlay:0"}, {false}},
      {"pause while paused", false, true, true, false, {}, {}},
      {"resume while playing", true, true, false, true, {}, {}},
      {"resume before anything was loaded", false, false, false, true, {}, {false}},
  };
  for (const auto& c : cases) {
    ControlTestWindow window;
    auto engine = window.addEngine();
    if (!c.withEngine) engine->engine.reset();
    engine->playing = c.playing;
    auto listener = std::make_shared<PauseListener>();
    ZQDelegateManager::registerListener<ZQPlayerEngineBoxEvent>(listener, window.id);
    auto facade = window.make<ZQPlayerControlBox>();
    facade->pausePlay(c.pause);
    EXPECT_EQ(engine->playing, c.playingAfter) << c.name;
    if (c.withEngine) {
      std::vector<std::string> pauses;
      for (const auto& call : engine->engine->calls()) if (call.rfind("pausePlay", 0) == 0) pauses.push_back(call);
      EXPECT_EQ(pauses, c.engine) << c.name;
    }
    EXPECT_EQ(listener->heard, c.heard) << c.name;
  }
}

TEST(ControlFacade, QueriesAnswerFromTheEngineBox) {
  ControlTestWindow window;
  auto engine = window.addEngine();
  engine->engine->setDuration(93000);
  engine->url = QUrl::fromLocalFile("/m/b.mkv");
  engine->time = 4100;
  engine->running = true;
  engine->playing = true;
  auto facade = window.make<ZQPlayerControlBox>();
  EXPECT_EQ(facade->currentURL(), QUrl::fromLocalFile("/m/b.mkv"));
  EXPECT_EQ(facade->videoTimeLength(), 93000);
  EXPECT_EQ(facade->videoNowTime(), 4100);
  EXPECT_TRUE(facade->isRunning());
  EXPECT_TRUE(facade->isPlaying());
  EXPECT_FALSE(facade->isSeeking());
  EXPECT_FALSE(facade->isDMRActive());
  facade->setSeeking(true);
  EXPECT_TRUE(engine->seeking);
  EXPECT_TRUE(facade->isSeeking());
  facade->setSeeking(false);
  EXPECT_FALSE(engine->seeking);
  engine->engine.reset();
  EXPECT_EQ(facade->videoTimeLength(), 0) << "no engine object yet";
}

TEST(ControlFacade, CommandsReachEveryEngineBoxAndQueriesTheLast) {
  ControlTestWindow window;
  auto first = window.addEngine();
  auto second = window.addEngine();
  first->time = 1000;
  second->time = 2000;
  auto facade = window.make<ZQPlayerControlBox>();
  facade->stop(false);
  EXPECT_EQ(first->calls, std::vector<std::string>{"stop:0"});
  EXPECT_EQ(second->calls, std::vector<std::string>{"stop:0"});
  EXPECT_EQ(facade->videoNowTime(), 2000);
}

TEST(ControlFacade, AWindowWithoutEngineBoxGetsTheDefaults) {
  ControlTestWindow window;
  auto facade = window.make<ZQPlayerControlBox>();
  facade->play("/m/a.mp4", true);
  facade->pausePlay(false);
  EXPECT_EQ(facade->currentURL(), ZQPlayerControlBoxInterface::emptyURL());
  EXPECT_EQ(facade->videoTimeLength(), 0);
  EXPECT_EQ(facade->videoNowTime(), 0);
  EXPECT_FALSE(facade->isPlaying());
  EXPECT_FALSE(facade->isRunning());
  EXPECT_FALSE(facade->isSeeking());
}

TEST(ControlFacade, IsFoundOnTheBusUnderItsWindow) {
  ControlTestWindow window;
  auto facade = window.make<ZQPlayerControlBox>();
  EXPECT_EQ(ZQDelegateManager::first<ZQPlayerControlBoxInterface>(window.id).get(),
            static_cast<ZQPlayerControlBoxInterface*>(facade.get()));
  EXPECT_EQ(facade->TAG(), "ControlBox");
}

}  // namespace
