// The audio tracks: the title rule with stand-in name tables, the delay and channel maps, the
// switch a new list asks for, the "audiotrack" menu and the tab that follow the engine's report,
// and the reset at a stop.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QSlider>

#include "Business/Player/Boxes/AudioTrack/ZQPlayerAudioTrackBox.h"
#include "Business/Player/Boxes/AudioTrack/ZQPlayerAudioTrackTitleGenerator.h"
#include "Business/Player/Boxes/ControlBar/tests/ControlBarTestSupport.h"
#include "Business/Player/Boxes/FloatingMenu/ZQPlayerFloatingMenuBox.h"
#include "Business/Player/Boxes/MediaSetting/ZQPlayerMediaSettingBox.h"
#include "Foundation/UIKit/Menu/ZQMenuController.h"
#include <QMenu>
#include "Business/Protocols/ZQPlayerFloatingMenuBoxInterface.h"
#include "Foundation/UIKit/Segmented/ZQSegmentedView.h"

namespace {

using Corvex::CXAudioTrack;
using Generator = ZQPlayerAudioTrackTitleGenerator;

CXAudioTrack track(int32_t stream, std::string language = {}, std::string title = {}) {
  CXAudioTrack t;
  t.streamIdx = stream;
  t.language = std::move(language);
  t.title = std::move(title);
  t.codecId = 86018;
  t.sampleRate = 48000;
  t.channelLayout = 3;
  return t;
}

Generator::Names fakeNames() {
  return {[](const std::string& code) -> std::string {
            if (code == "eng") return "English";
            if (code == "aac") return "Advanced Audio Coding";
            return {};
          },
          [](int32_t id) -> std::string { return id == 86018 ? "aac" : std::string(); },
          [](int32_t layout) -> std::string { return layout == 3 ? "Stereo" : std::string(); }};
}

TEST(AudioTrackTitle, LanguageTitleAndTheNumberedFallBack) {
  struct Case {
    const char* what;
    CXAudioTrack track;
    int index;
    std::string title;
  };
  CXAudioTrack bare = track(0);
  CXAudioTrack unnamedCodec = track(0);
  unnamedCodec.codecId = 1;
  unnamedCodec.sampleRate = 0;
  unnamedCodec.channelLayout = 0;
  const std::vector<Case> cases = {
      {"language and title", track(1, "eng", "Commentary"), 0, "English Commentary"},
      {"title only", track(1, "", "Director"), 3, "Director"},
      {"unknown language and title", track(1, "xx", "Director"), 0, "Director"},
      {"language only", track(1, "eng"), 5, "English"},
      {"neither", bare, 0, "Audio 1 Advanced Audio Coding 48000HZ Stereo"},
      {"neither, second place", bare, 1, "Audio 2 Advanced Audio Coding 48000HZ Stereo"},
      {"unknown language only", track(1, "xx"), 2, "Audio 3 Advanced Audio Coding 48000HZ Stereo"},
      {"nothing named", unnamedCodec, 0, "Audio 1"},
  };
  for (const auto& c : cases) EXPECT_EQ(Generator::title(c.track, c.index, fakeNames()), c.title) << c.what;
  // The engine's own tables name the language.
  EXPECT_EQ(Generator::title(track(1, "eng", "Main"), 0), "English Main");
}

TEST(AudioTab, DelayAndChannelMaps) {
  using View = ZQPlayerAudioTrackMediaSettingView;
  for (auto [index, layout] : std::vector<std::pair<std::optional<int>, int32_t>>{{0, 4}, {1, 1}, {2, 2}, {std::nullopt, 4}}) {
    EXPECT_EQ(View::channelLayoutForSegment(index), layout);
  }
  for (auto [value, seconds] : std::vector<std::pair<double, double>>{{12, 1.2}, {12.7, 1.2}, {-50, -5}, {-0.5, 0}, {50, 5}}) {
    EXPECT_DOUBLE_EQ(View::secondsForSliderValue(value), seconds) << value;
  }
  EXPECT_TRUE(View::delayCaption(1.2).contains("1.2"));
  EXPECT_TRUE(View::delayCaption(-5).contains("-5.0"));
}

class MenuRecorder : public ZQPlayerFloatingMenuBoxInterface {
 public:
  void updatePlaylistMenu(bool) override {}
  void updateMenuItem(const ZQMenuItemInfo& info) override { entry = info; }
  void removeMenuItem(const std::string& ID) override {
    if (entry && entry->ID == ID) entry.reset();
    removed.push_back(ID);
  }
  std::optional<ZQMenuItemInfo> entry;
  std::vector<std::string> removed;
};

// An engine box whose switch goes to the recording engine, which reports it back on request.
class SwitchingEngineBox : public RecordingEngineBox {
 public:
  std::optional<CXAudioTrack> audioTrack() const override { return current; }
  void switchAudioTrack(const CXAudioTrack& t) override { engine->switchAudioTrack(t.streamIdx, {}); }
  std::optional<CXAudioTrack> current;
};

struct AudioWindow {
  AudioWindow() {
    controlTestApp();
    mediaBox = window.make<ZQPlayerMediaSettingBox>();
    mediaBox->boxLoadView();
    menu = std::make_shared<MenuRecorder>();
    ZQDelegateManager::registerListener<ZQPlayerFloatingMenuBoxInterface>(menu, window.id);
    engineBox = std::make_shared<SwitchingEngineBox>();
    engineBox->engine = std::make_shared<Corvex::FakeCorvex>();
    ZQDelegateManager::registerListener<ZQPlayerEngineBoxInterface>(
        std::static_pointer_cast<ZQPlayerEngineBoxInterface>(engineBox), window.id);
    box = window.make<ZQPlayerAudioTrackBox>();
  }
  ~AudioWindow() {
    box.reset();
    mediaBox.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  std::vector<std::string> calls() {
    auto out = engineBox->engine->calls();
    engineBox->engine->clearCalls();
    return out;
  }
  std::vector<ZQControlState> checks() const {
    std::vector<ZQControlState> out;
    for (const auto& child : menu->entry->children) out.push_back(child.state);
    return out;
  }
  // The engine reports the switch it was asked for.
  void report(const CXAudioTrack& t) {
    engineBox->current = t;
    box->onPlayerAudioTrackSelected(t);
  }
  ZQPlayerAudioTrackMediaSettingView* tab() const { return box->mediaSettingView(); }

  ControlTestWindow window;
  std::shared_ptr<ZQPlayerMediaSettingBox> mediaBox;
  std::shared_ptr<MenuRecorder> menu;
  std::shared_ptr<SwitchingEngineBox> engineBox;
  std::shared_ptr<ZQPlayerAudioTrackBox> box;
};

TEST(AudioTrackBox, ANewListAsksForTheEnginesDefaultAndShowsWhatTheEngineReports) {
  struct Case {
    const char* what;
    std::optional<int32_t> engineDefault;
    std::vector<std::string> sent;
    std::vector<ZQControlState> checks;
  };
  using S = ZQControlState;
  const std::vector<Case> cases = {
      {"the engine's default", 2, {"switchAudioTrack:2:"}, {S::off, S::on, S::off}},
      {"no default: the first track", std::nullopt, {"switchAudioTrack:1:"}, {S::off, S::off, S::off}},
      {"a default outside the list: the first track", 9, {"switchAudioTrack:1:"}, {S::off, S::off, S::off}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AudioWindow w;
    if (c.engineDefault) w.engineBox->current = track(*c.engineDefault);
    w.box->onPlayerAudioTracksUpdated({track(1, "eng", "Main"), track(2, "", "Commentary"), track(3)});
    EXPECT_EQ(w.calls(), c.sent);
    ASSERT_TRUE(w.menu->entry);
    EXPECT_EQ(w.menu->entry->ID, "audiotrack");
    EXPECT_EQ(w.menu->entry->priorityValue, 5000);
    EXPECT_EQ(w.checks(), c.checks);
    ASSERT_NE(w.tab(), nullptr);
    EXPECT_EQ(w.tab()->trackComboBox()->count(), 3);
  }
}

TEST(AudioTrackBox, AnEmptyListSendsNothingRemovesTheMenuAndStillMakesTheTab) {
  AudioWindow w;
  w.box->onPlayerAudioTracksUpdated({});
  EXPECT_TRUE(w.calls().empty());
  EXPECT_FALSE(w.menu->entry);
  EXPECT_EQ(w.menu->removed, (std::vector<std::string>{"audiotrack"}));
  ASSERT_NE(w.tab(), nullptr);
  EXPECT_EQ(w.tab()->trackComboBox()->count(), 0);
  ASSERT_EQ(w.mediaBox->itemList().size(), 1u);
  EXPECT_EQ(w.mediaBox->itemList()[0].priority, 1);
}

TEST(AudioTrackBox, TheCheckMarkMovesOnlyWhenTheEngineReportsTheSwitch) {
  AudioWindow w;
  w.engineBox->current = track(1);
  w.box->onPlayerAudioTracksUpdated({track(1, "eng", "Main"), track(2, "", "Commentary"), track(3)});
  w.calls();
  // A tap on the third entry sends its stream; nothing moves yet.
  w.menu->entry->children[2].tapEvent(nullptr);
  EXPECT_EQ(w.calls(), (std::vector<std::string>{"switchAudioTrack:3:"}));
  using S = ZQControlState;
  EXPECT_EQ(w.checks(), (std::vector<S>{S::on, S::off, S::off}));
  EXPECT_EQ(w.tab()->trackComboBox()->currentIndex(), 0);
  w.report(track(3));
  EXPECT_EQ(w.checks(), (std::vector<S>{S::off, S::off, S::on}));
  EXPECT_EQ(w.tab()->trackComboBox()->currentIndex(), 2);
  EXPECT_EQ(std::any_cast<CXAudioTrack>(w.menu->entry->children[2].bizObject).streamIdx, 3);

  // The combo: the current track sends nothing, another one its stream, and the shown
  // entry stays on the engine's current one until it reports.
  w.tab()->comboBoxSelectionDidChange(2);
  EXPECT_TRUE(w.calls().empty());
  w.tab()->comboBoxSelectionDidChange(1);
  EXPECT_EQ(w.calls(), (std::vector<std::string>{"switchAudioTrack:2:"}));
  EXPECT_EQ(w.tab()->trackComboBox()->currentIndex(), 2);
  w.tab()->comboBoxSelectionDidChange(7);
  EXPECT_TRUE(w.calls().empty());
}

TEST(AudioTrackBox, DelayAndChannelsGoToTheEngine) {
  AudioWindow w;
  w.box->onPlayerAudioTracksUpdated({track(1)});
  w.calls();
  auto* tab = w.tab();
  tab->delaySlider()->setValue(12);
  tab->delaySlider()->setValue(-50);
  EXPECT_TRUE(tab->delayLbl()->text().contains("-5.0"));
  // Picking the selected segment sends nothing; the others their layout.
  auto* segment = tab->channelSegment();
  segment->btns()[0]->click();
  segment->btns()[1]->click();
  segment->btns()[2]->click();
  segment->btns()[0]->click();
  EXPECT_EQ(w.calls(), (std::vector<std::string>{"setAudioDelay:1200", "setAudioDelay:-5000", "setAudioChannelLayout:1",
                                                 "setAudioChannelLayout:2", "setAudioChannelLayout:4"}));
  // Without an engine object the caption still changes.
  w.engineBox->engine.reset();
  tab->delaySlider()->setValue(3);
  EXPECT_TRUE(tab->delayLbl()->text().contains("0.3"));
}

TEST(AudioTrackBox, AStopRemovesTheMenuAndTheTabAndTheNextListStartsAFreshTab) {
  AudioWindow w;
  w.box->onPlayerAudioTracksUpdated({track(1), track(2)});
  QPointer<ZQPlayerAudioTrackMediaSettingView> first = w.tab();
  first->delaySlider()->setValue(20);
  first->channelSegment()->btns()[1]->click();
  EXPECT_TRUE(w.mediaBox->view()->isAncestorOf(first));
  w.calls();

  w.box->onPlayerDidStopWithFail(false);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull());
  EXPECT_TRUE(w.box->tracks().empty());
  EXPECT_FALSE(w.menu->entry);
  EXPECT_EQ(w.mediaBox->itemList().size(), 1u);  // the panel keeps its tab until it is replaced
  EXPECT_TRUE(w.calls().empty());

  w.box->onPlayerAudioTracksUpdated({track(4)});
  auto* second = w.tab();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->delaySlider()->value(), 0);
  EXPECT_EQ(second->channelSegment()->selectedIndex, std::optional<int>(0));
  EXPECT_EQ(w.mediaBox->itemList().size(), 1u);
  EXPECT_EQ(w.mediaBox->itemList()[0].contentView.data(), second);
  EXPECT_EQ(w.calls(), (std::vector<std::string>{"switchAudioTrack:4:"}));  // no delay or layout sent
}

TEST(AudioTrackBox, TheContextMenuShowsTheTracksWithTheCurrentOneChecked) {
  controlTestApp();
  ControlTestWindow window;
  auto floating = window.make<ZQPlayerFloatingMenuBox>();
  auto engineBox = std::make_shared<SwitchingEngineBox>();
  engineBox->engine = std::make_shared<Corvex::FakeCorvex>();
  engineBox->current = track(2);
  ZQDelegateManager::registerListener<ZQPlayerEngineBoxInterface>(
      std::static_pointer_cast<ZQPlayerEngineBoxInterface>(engineBox), window.id);
  auto box = window.make<ZQPlayerAudioTrackBox>();
  box->onPlayerAudioTracksUpdated({track(1, "eng", "Main"), track(2, "", "Commentary")});

  auto submenu = [&]() -> QMenu* {
    for (QAction* action : floating->contextMenuController()->menu()->actions()) {
      const ZQMenuItemInfo* info = ZQMenuController::info(action);
      if (info && info->ID == "audiotrack") return action->menu();
    }
    return nullptr;
  };
  auto checked = [&] {
    std::vector<std::string> out;
    for (QAction* action : submenu()->actions()) {
      if (action->isChecked()) out.push_back(action->text().toStdString());
    }
    return out;
  };
  ASSERT_NE(submenu(), nullptr);
  ASSERT_EQ(submenu()->actions().size(), 2);
  EXPECT_EQ(checked(), (std::vector<std::string>{"Commentary"}));
  // Choosing the first entry asks the engine; its report moves the check.
  submenu()->actions()[0]->trigger();
  EXPECT_EQ(engineBox->engine->calls().back(), "switchAudioTrack:1:");
  box->onPlayerAudioTrackSelected(track(1));
  EXPECT_EQ(checked(), (std::vector<std::string>{"English Main"}));
  box->onPlayerDidStopWithFail(false);
  EXPECT_EQ(submenu(), nullptr);
  box.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
