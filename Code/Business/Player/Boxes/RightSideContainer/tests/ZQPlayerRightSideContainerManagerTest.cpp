// The panel's content views on a real layer stack: one shown view, slides to their end states,
// stored widths for a table of window sizes, vetoed writes, ownership and the pause-click guard.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "Business/Player/Boxes/RightSideContainer/ZQPlayerRightSideContainerManager.h"
#include "Business/Player/Boxes/RightSideContainer/ZQPlayerRightSideLayouts.h"
#include "Business/Player/Boxes/RightSideContainer/ZQPlayerRightSideRules.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Business/Preference/Store/ZQPreferenceObserverProtocol.h"
#include "Business/Protocols/ZQPlayerControlViewBoxInterface.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "RightSidePanelTestSupport.h"

using namespace std::chrono_literals;

namespace {

TestContentView::Traits playList() { return {"PlayList", true, true, 300, 230}; }
TestContentView::Traits taskList() { return {"BTTaskList", true, true, 450, 450}; }
TestContentView::Traits mediaSetting() { return {"MediaSetting", false, false, 320, 300}; }

class WidthWriteObserver : public ZQPreferenceObserverProtocol {
 public:
  explicit WidthWriteObserver(bool veto = false) : veto_(veto) {}
  std::optional<bool> valueShouldChanged(const zq::platform::DefaultsValue&, const std::string&) override {
    ++writes;
    return !veto_;
  }
  int writes = 0;

 private:
  bool veto_;
};

class FakeControlViewBox : public ZQPlayerControlViewBoxInterface {
 public:
  bool disablePauseBySingleClick() const override { return disabled; }
  void setDisablePauseBySingleClick(bool disable) override { disabled = disable; }
  bool disabled = false;
};

// Runs the loop until the condition holds; the bound only keeps a broken run from hanging.
bool waitUntil(const std::function<bool()>& condition) {
  QElapsedTimer timer;
  timer.start();
  while (!condition() && timer.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 20);
  return condition();
}

double storedWidth(const std::string& identifier) {
  return ZQPreference::defaults().doubleForKey(ZQPlayerRightSideRules::widthKey(identifier));
}

class RightSideManager : public ::testing::Test {
 protected:
  TemporaryDefaults defaults;
  ManualSlideClock clock;
  std::vector<std::string> journal;
};

}  // namespace

TEST_F(RightSideManager, OneViewAtATimeAndSlidesEndWhereTheyShould) {
  PanelWindow w(QSize(1200, 700));
  auto manager = w.makeManager();
  auto* list = new TestContentView(playList(), &journal);
  auto* media = new TestContentView(mediaSetting(), &journal);
  manager->enterContentView(list);
  manager->enterContentView(media);
  EXPECT_EQ(list->parentWidget(), nullptr);  // registered only: not in the window yet

  manager->show(list, true);
  EXPECT_EQ(manager->currentContentView(), list);
  EXPECT_EQ(list->parentWidget(), w.flip());
  EXPECT_FALSE(list->isShowing());
  EXPECT_EQ(list->geometry(), QRect(1200, 0, 300, 640));  // starts just outside the right edge
  clock.advance(125ms);
  EXPECT_GT(list->x(), 900);
  EXPECT_LT(list->x(), 1200);
  EXPECT_TRUE(journal.empty());
  clock.advance(150ms);
  EXPECT_TRUE(list->isShowing());
  EXPECT_EQ(list->geometry(), QRect(900, 0, 300, 640));
  EXPECT_EQ(journal, std::vector<std::string>{"PlayList:didShow"});

  // The shown view slides out while the next one slides in; each completes on its own.
  manager->show(media, true);
  EXPECT_EQ(manager->currentContentView(), media);
  clock.advance(125ms);
  EXPECT_TRUE(list->isShowing());  // still sliding out
  EXPECT_FALSE(media->isShowing());
  EXPECT_GT(list->x(), 900);
  EXPECT_GT(media->x(), 880);
  clock.advance(150ms);
  EXPECT_EQ(journal, (std::vector<std::string>{"PlayList:didShow", "PlayList:didHide", "MediaSetting:didShow"}));
  EXPECT_FALSE(list->isShowing());
  EXPECT_TRUE(media->isShowing());
  EXPECT_EQ(list->geometry(), QRect(1200, 0, 300, 640));  // parked, still in the layer and the map
  EXPECT_EQ(list->parentWidget(), w.flip());
  EXPECT_EQ(manager->contentView("PlayList"), list);
  EXPECT_EQ(media->geometry(), QRect(880, 0, 320, 640));

  // Without animation the switch is complete at once.
  manager->show(list, false);
  EXPECT_TRUE(ZQPlayerRightSideSlide::running().empty());
  EXPECT_TRUE(list->isShowing());
  EXPECT_FALSE(media->isShowing());
  EXPECT_EQ(list->geometry(), QRect(900, 0, 300, 640));
  EXPECT_EQ(media->geometry(), QRect(1200, 0, 320, 640));
  EXPECT_EQ(manager->rightConstraint()->view(), list);

  manager->hide(list, true);
  EXPECT_EQ(manager->currentContentView(), nullptr);
  ZQPlayerRightSideSlide::finishAll();
  EXPECT_FALSE(list->isShowing());
  EXPECT_EQ(list->geometry(), QRect(1200, 0, 300, 640));
  EXPECT_EQ(journal.back(), "PlayList:didHide");
}

TEST_F(RightSideManager, RepeatedShowAndForeignHideChangeNothing) {
  PanelWindow w(QSize(1200, 700));
  auto manager = w.makeManager();
  auto* list = new TestContentView(playList(), &journal);
  auto* tasks = new TestContentView(taskList(), &journal);
  auto observer = std::make_shared<WidthWriteObserver>();
  ZQDelegateManager::registerListener<ZQPreferenceObserverProtocol>(observer, "kPlayListViewWidthKey");

  manager->show(list, true);
  EXPECT_EQ(observer->writes, 1);
  manager->show(list, true);  // current, still sliding in
  EXPECT_EQ(ZQPlayerRightSideSlide::running().size(), 1u);
  ZQPlayerRightSideSlide::finishAll();
  manager->show(list, true);
  EXPECT_EQ(observer->writes, 1);
  EXPECT_TRUE(ZQPlayerRightSideSlide::running().empty());
  EXPECT_EQ(list->didShowCount, 1);

  // A view sliding out still reads isShowing true, yet hiding it again does nothing.
  manager->show(tasks, true);
  ASSERT_TRUE(list->isShowing());
  const auto runningBefore = ZQPlayerRightSideSlide::running().size();
  manager->hide(list, true);
  EXPECT_EQ(ZQPlayerRightSideSlide::running().size(), runningBefore);
  EXPECT_EQ(manager->currentContentView(), tasks);
  ZQPlayerRightSideSlide::finishAll();
  manager->hide(list, false);
  EXPECT_EQ(list->didHideCount, 1);
  EXPECT_EQ(manager->currentContentView(), tasks);
}

TEST_F(RightSideManager, WidthOnShowForATableOfWindowSizes) {
  struct Case {
    int windowWidth;
    TestContentView::Traits traits;
    std::optional<double> stored;
    double shown;
  };
  const Case cases[] = {
      {1200, playList(), std::nullopt, 300},
      {1200, playList(), 500, 500},
      {1200, playList(), 0, 300},
      {1200, playList(), -40, 300},
      {1200, playList(), 1000, 600},
      {1200, playList(), 100, 230},
      {600, playList(), 500, 400},
      {300, playList(), std::nullopt, 200},
      {1200, taskList(), std::nullopt, 450},
      {675, taskList(), std::nullopt, 450},
      {600, taskList(), std::nullopt, 400},
      {1200, mediaSetting(), 500, 320},  // not resizable: a stored width is never applied
      {420, mediaSetting(), std::nullopt, 280},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.traits.identifier << " in " << c.windowWidth << " stored "
                                    << (c.stored ? std::to_string(*c.stored) : "none"));
    const std::string key = ZQPlayerRightSideRules::widthKey(c.traits.identifier);
    ZQPreference::defaults().removeObject(key);
    if (c.stored) ZQPreference::defaults().set(key, *c.stored);
    PanelWindow w(QSize(c.windowWidth, 500));
    auto manager = w.makeManager();
    auto* view = new TestContentView(c.traits);
    manager->show(view, false);
    EXPECT_DOUBLE_EQ(view->viewWidth(), c.shown);
    EXPECT_EQ(view->width(), static_cast<int>(c.shown));
    EXPECT_EQ(view->geometry().right() + 1, c.windowWidth);
    // Every show writes the clamped width, also for the view that never reads it back.
    EXPECT_DOUBLE_EQ(storedWidth(c.traits.identifier), c.shown);
    manager->hide(view, false);
  }
}

TEST_F(RightSideManager, VetoedWidthWriteKeepsTheStoredWidth) {
  ZQPreference::defaults().set("kPlayListViewWidthKey", 500.0);
  auto veto = std::make_shared<WidthWriteObserver>(true);
  ZQDelegateManager::registerListener<ZQPreferenceObserverProtocol>(veto, "kPlayListViewWidthKey");
  PanelWindow w(QSize(600, 500));
  auto manager = w.makeManager();
  auto* list = new TestContentView(playList());
  manager->show(list, false);
  EXPECT_EQ(veto->writes, 1);
  EXPECT_DOUBLE_EQ(list->viewWidth(), 400);
  EXPECT_DOUBLE_EQ(storedWidth("PlayList"), 500);
}

namespace {
// An adopter that is no widget.
class NotAView : public ZQPlayerRightSideContentViewProtocol {
 public:
  std::string viewIdentifier() const override { return "PlayList"; }
  bool isShowing() const override { return false; }
  void setIsShowing(bool) override {}
  bool isResizable() const override { return true; }
  double viewWidth() override { return 300; }
  void setViewWidth(double) override {}
  double minViewWidth() const override { return 230; }
  void setMinViewWidth(double) override {}
  bool associateWithContainerEntrance() const override { return true; }
  void contentViewDidShow() override { ++shows; }
  void contentViewDidHide() override {}
  int shows = 0;
};
}  // namespace

TEST_F(RightSideManager, WithoutLayersOrWidgetsNothingIsShown) {
  PanelWindow w(QSize(1200, 700));
  auto manager = w.makeManager();
  auto* list = new TestContentView(playList());
  manager->show(list, false);

  // A manager that lost its layer stack leaves everything as it was.
  auto orphan = std::make_shared<ZQPlayerRightSideContainerManager>();
  auto* other = new TestContentView(taskList());
  orphan->show(other, false);
  EXPECT_EQ(orphan->currentContentView(), nullptr);
  EXPECT_EQ(other->parentWidget(), nullptr);
  delete other;

  NotAView notAView;
  manager->enterContentView(&notAView);
  manager->show(&notAView, false);
  EXPECT_EQ(manager->currentContentView(), list);
  EXPECT_EQ(manager->contentView("PlayList"), list);
  EXPECT_EQ(notAView.shows, 0);
}

TEST_F(RightSideManager, RegisteredViewsLiveWithTheManagerShownOnesWithTheWindow) {
  PanelWindow w(QSize(1200, 700));
  auto manager = w.makeManager();
  QPointer<TestContentView> registeredOnly = new TestContentView(taskList());
  QPointer<TestContentView> replaced = new TestContentView(playList());
  QPointer<TestContentView> shown = new TestContentView(playList());
  manager->enterContentView(registeredOnly);
  manager->enterContentView(replaced);
  manager->enterContentView(shown);  // same identifier: replaces the entry
  EXPECT_EQ(manager->contentView("PlayList"), shown.data());
  manager->show(shown, false);
  manager.reset();
  EXPECT_TRUE(registeredOnly.isNull());
  EXPECT_TRUE(replaced.isNull());
  ASSERT_FALSE(shown.isNull());
  EXPECT_EQ(shown->parentWidget(), w.flip());
}

TEST_F(RightSideManager, SingleClickPauseIsGuardedAfterTheChange) {
  PanelWindow w(QSize(1200, 700));
  auto manager = w.makeManager();
  auto box = std::make_shared<FakeControlViewBox>();
  auto leaving = std::make_shared<FakeControlViewBox>();
  ZQDelegateManager::registerListener<ZQPlayerControlViewBoxInterface>(box, w.id);
  ZQDelegateManager::registerListener<ZQPlayerControlViewBoxInterface>(leaving, w.id);
  auto* list = new TestContentView(playList());

  manager->show(list, true);
  leaving.reset();  // freed before the delayed change arrives: that change is dropped
  EXPECT_FALSE(box->disabled);  // a click right after the show still toggles pause
  EXPECT_TRUE(waitUntil([&] { return box->disabled; }));

  ZQPlayerRightSideSlide::finishAll();
  manager->hide(list, true);
  EXPECT_TRUE(box->disabled);  // and right after the hide it is still ignored
  EXPECT_TRUE(waitUntil([&] { return !box->disabled; }));
}
