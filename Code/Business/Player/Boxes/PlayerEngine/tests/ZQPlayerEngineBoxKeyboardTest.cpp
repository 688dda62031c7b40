// The player's own keys as the input hub delivers them (already translated through the user's
// key-code map): Space pauses and resumes through the control facade, Command + period stops,
// every other combination is left to other boxes, and typing in a text field keeps its keys.
#include <gtest/gtest.h>

#include <QLineEdit>

#include "Business/Player/UIManager/ZQPlayerUIManager.h"
#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Player/PlayList/Model/ZQPlayerPlayListPlayItemPicker.h"
#include "Business/Player/PlayList/Model/ZQPlayerPlayListTemporaryDataSource.h"
#include "Business/Protocols/ZQPlayerControlBoxInterface.h"
#include "Business/Protocols/ZQPlayerPlayListBoxInterface.h"
#include "Foundation/Util/UserDefaults/ZQUserDefaults.h"
#include "EngineBoxTestSupport.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"

using Codes = ZQPlayerHardwareEvent::KeyCodes;
using Entries = std::vector<std::string>;

namespace {

// The window's control facade, passing pause and stop on to the engine box as it does while
// no renderer is active.
class FacadeStandIn : public ZQPlayerControlBoxInterface {
 public:
  explicit FacadeStandIn(std::weak_ptr<ZQPlayerEngineBox> engine) : engine_(std::move(engine)) {}
  bool isPlaying() override {
    auto engine = engine_.lock();
    return engine && engine->isPlaying();
  }
  void pausePlay(bool pause) override {
    calls.push_back("pausePlay:" + std::to_string(pause));
    if (auto engine = engine_.lock()) engine->pause(pause);
  }
  void stop(bool withFail) override {
    calls.push_back("stop:" + std::to_string(withFail));
    if (auto engine = engine_.lock()) engine->stop(withFail);
  }
  void play(const std::string& path, bool add) override { calls.push_back("play:" + path + ":" + std::to_string(add)); }
  Entries calls;

 private:
  std::weak_ptr<ZQPlayerEngineBox> engine_;
};

class EngineKeyboard : public ::testing::Test {
 protected:
  void SetUp() override {
    facade = std::make_shared<FacadeStandIn>(window.box);
    ZQDelegateManager::registerListener<ZQPlayerControlBoxInterface>(facade, window.id);
  }
  // What the hub's second pass asks every listener of the window.
  bool press(const Codes& codes) {
    bool handled = false;
    ZQDelegateManager::notify<ZQPlayerHardwareEvent>(
        window.id, [&](ZQPlayerHardwareEvent& l) { handled = l.virtualKeyDownWithFlagKeyCode(codes) || handled; });
    return handled;
  }
  void playFile() {
    window.engine()->playPath(makeMediaFile("keys.mp4"), true);
    settle();
  }

  EngineTestEnvironment environment;
  EngineTestWindow window;
  std::shared_ptr<FacadeStandIn> facade;
};

}  // namespace

TEST_F(EngineKeyboard, SpacePausesAndResumesThroughTheFacade) {
  playFile();
  window.fake()->clearCalls();
  EXPECT_TRUE(press({49}));
  EXPECT_FALSE(window.box->isPlaying());
  EXPECT_TRUE(press({49}));
  EXPECT_TRUE(window.box->isPlaying());
  EXPECT_EQ(facade->calls, (Entries{"pausePlay:1", "pausePlay:0"}));
  EXPECT_EQ(window.fake()->calls(), (Entries{"pausePlay:1", "pausePlay:0"})) << "the keys reach the engine";
}

TEST_F(EngineKeyboard, CommandPeriodStopsThroughTheFacadeAlsoWhenNothingPlays) {
  EXPECT_TRUE(press({55, 47}));
  EXPECT_EQ(facade->calls, Entries{"stop:0"});
  EXPECT_FALSE(window.box->player()) << "a stop makes no engine";

  playFile();
  facade->calls.clear();
  EXPECT_TRUE(press({55, 47}));
  EXPECT_EQ(facade->calls, Entries{"stop:0"});
  EXPECT_TRUE(window.fake()->called("stop"));
  EXPECT_FALSE(window.box->isRunning());
}

TEST_F(EngineKeyboard, SpaceWithNothingOpenIsConsumedWithoutPausing) {
  EXPECT_TRUE(press({49}));
  EXPECT_TRUE(facade->calls.empty());
}

// A playlist box whose shown list holds three entries.
class ThreeEntryPlayList : public ZQPlayerPlayListBoxInterface {
 public:
  ThreeEntryPlayList(const std::shared_ptr<ZQPlayerBoxManager>& manager, zq::platform::UserDefaults& store)
      : manager_(manager), list_(std::make_shared<ZQPlayerPlayListTemporaryDataSource>("keys", nullptr, &store)) {
    for (const char* name : {"/media/a.mp4", "/media/b.mp4", "/media/c.mp4"}) {
      items_.push_back(std::make_shared<ZQPlayerPlayListItem>(QUrl::fromLocalFile(name)));
    }
    list_->reloadPlayList(items_);
  }
  std::vector<QUrl> addMedia(const std::vector<std::string>&) override { return {}; }
  std::shared_ptr<ZQPlayerPlayListPlayItemPicker> makePicker() override {
    auto picker = std::make_shared<ZQPlayerPlayListPlayItemPicker>();
    picker->dataSource = list_;
    picker->boxManager = manager_;
    return picker;
  }

 private:
  std::shared_ptr<ZQPlayerBoxManager> manager_;
  std::shared_ptr<ZQPlayerPlayListTemporaryDataSource> list_;
  ZQPlayerPlayListItems items_;
};

TEST_F(EngineKeyboard, SpaceWithNothingOpenStartsTheLastPlayedOrTheFirstEntry) {
  auto playlist = std::make_shared<ThreeEntryPlayList>(window.boxManager, environment.defaults());
  ZQDelegateManager::registerListener<ZQPlayerPlayListBoxInterface>(playlist, window.id);
  auto& store = environment.defaults();
  ZQUserDefaults::setObject<std::string>(std::string("/media/c.mp4"), "kLastPlayItemURL", store);
  struct Case {
    const char* name;
    bool openLast;
    bool privateMode;
    std::string played;
  };
  for (const Case& c : {Case{"the first entry by default", false, false, "play:/media/a.mp4:1"},
                        Case{"the last played one when asked", true, false, "play:/media/c.mp4:1"},
                        Case{"never the last played one in private", true, true, "play:/media/a.mp4:1"}}) {
    store.set("openLastOpenedFileByDefault", c.openLast);
    store.set("enableInPrivateKey", c.privateMode);
    facade->calls.clear();
    EXPECT_TRUE(press({49})) << c.name;
    EXPECT_EQ(facade->calls, Entries{c.played}) << c.name;
  }
  // A last played path the list does not hold falls back to the first entry.
  store.set("openLastOpenedFileByDefault", true);
  store.set("enableInPrivateKey", false);
  ZQUserDefaults::setObject<std::string>(std::string("/elsewhere/z.mp4"), "kLastPlayItemURL", store);
  facade->calls.clear();
  EXPECT_TRUE(press({49}));
  EXPECT_EQ(facade->calls, Entries{"play:/media/a.mp4:1"});
}

TEST_F(EngineKeyboard, OnlyTheExactCombinationsAreTheEngineBoxs) {
  playFile();
  struct Case {
    const char* name;
    Codes codes;
  };
  const std::vector<Case> cases = {
      {"shift space", {56, 49}}, {"command space", {55, 49}}, {"period", {47}},
      {"left arrow", {123}},     {"right arrow", {124}},      {"up arrow", {126}},
      {"down arrow", {125}},     {"empty (a shortcut mapped to nothing)", {}},
      {"command period twice", {55, 47, 47}},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(press(c.codes)) << c.name;
  }
  EXPECT_TRUE(facade->calls.empty());
  EXPECT_TRUE(window.box->isPlaying());
}

TEST_F(EngineKeyboard, AKeyMovedInTheMapArrivesAsTheDefaultCombination) {
  // The hub translated the user's combination (say command-P) into Space before asking.
  playFile();
  EXPECT_TRUE(press({49}));
  EXPECT_EQ(facade->calls, Entries{"pausePlay:1"});
}

TEST_F(EngineKeyboard, TypingInATextFieldOfTheWindowKeepsTheKeys) {
  playFile();
  // A plain window stands in for the player's (its canvas cannot be shown offscreen).
  QWidget host;
  auto* field = new QLineEdit(&host);
  window.ui->containerLayout = &host;
  host.show();
  host.activateWindow();
  field->setFocus();
  settle();
  ASSERT_EQ(host.focusWidget(), field);
  EXPECT_FALSE(press({49}));
  EXPECT_FALSE(press({55, 47}));
  EXPECT_TRUE(facade->calls.empty());
  field->clearFocus();
  EXPECT_TRUE(press({49})) << "without the focus in the field Space is the player's again";
}
