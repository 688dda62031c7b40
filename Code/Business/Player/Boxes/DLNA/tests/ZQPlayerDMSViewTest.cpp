// The renderer list's state machine and the list window's appearance count, against stand-ins
// for the window's casting box and facade on the real bus.
#include <gtest/gtest.h>

#include "Corvex/AppleDLNAPlayer.h"

#include "Business/Player/Boxes/ControlBar/tests/ControlBarTestSupport.h"
#include "Business/Player/Boxes/DLNA/View/ZQPlayerDMSView.h"
#include "Business/Player/Boxes/DLNA/View/ZQPlayerDMSViewController.h"
#include "Business/Player/Boxes/DLNA/ZQPlayerDMSText.h"
#include "Business/Player/Boxes/DLNA/tests/DMSTestSupport.h"
#include "Business/Protocols/ZQPlayerControlBoxInterface.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "Foundation/Util/Notification/ZQNotificationCenter.h"
#include "Platform/Dispatch/DispatchQueue.h"

namespace {

std::shared_ptr<Corvex::DMRInfo> renderer(const std::string& uuid, const std::string& name) {
  auto info = std::make_shared<Corvex::DMRInfo>();
  info->dmrUUID = uuid;
  info->dmrName = name;
  return info;
}

class StubCaster : public ZQPlayerDMSInterface {
 public:
  void play(const std::string& path) override { calls.push_back("play:" + path); }
  void stop(bool fail) override { calls.push_back("stop"); }
  void pause(bool) override {}
  void notifyPauseChanged(bool) override {}
  std::optional<QUrl> castingURL() override { return std::nullopt; }
  void loadRenderers(ZQPlayerDMSView& view) override { view.setData(known); }
  void updateActDMRUUID(const std::string& uuid) override { calls.push_back("act:" + uuid); }
  std::shared_ptr<Corvex::AppleDLNAPlayer> player() const override { return player_; }
  std::shared_ptr<Corvex::AppleDLNAPlayer> player_;
  bool seeking() const override { return false; }
  void setSeeking(bool) override {}
  bool running() const override { return false; }
  std::vector<std::shared_ptr<Corvex::DMRInfo>> known;
  std::vector<std::string> calls;
};

class StubFacade : public ZQPlayerControlBoxInterface {
 public:
  void play(const std::string& path, bool add) override { calls.push_back("play:" + path); }
  QUrl currentURL() override { return url; }
  void stop(bool) override { calls.push_back("stop"); }
  void pausePlay(bool) override {}
  bool isPlaying() override { return false; }
  QUrl url = emptyURL();
  std::vector<std::string> calls;
};

class Delegate : public ZQPlayerDMSViewEvent {
 public:
  void onConnect(bool isConnect, const std::string& name) override {
    calls.push_back(std::string(isConnect ? "connect:" : "back:") + name);
  }
  std::vector<std::string> calls;
};

struct ListFixture {
  ListFixture() {
    caster = std::make_shared<StubCaster>();
    facade = std::make_shared<StubFacade>();
    delegate = std::make_shared<Delegate>();
    ZQDelegateManager::registerListener<ZQPlayerDMSInterface>(caster, window.id);
    ZQDelegateManager::registerListener<ZQPlayerControlBoxInterface>(facade, window.id);
    caster->known = {renderer("a", "Kitchen"), renderer("b", "Bedroom")};
    view = std::make_unique<ZQPlayerDMSView>(window.manager);
    view->resize(380, 400);
    view->setDeletgate(delegate);
  }
  void drain() {
    bool done = false;
    zq::platform::DispatchQueue::main()->async([&done] { done = true; });
    pumpUntil([&] { return done; });
  }
  ControlTestWindow window;
  std::shared_ptr<StubCaster> caster;
  std::shared_ptr<StubFacade> facade;
  std::shared_ptr<Delegate> delegate;
  std::unique_ptr<ZQPlayerDMSView> view;
};

}  // namespace

TEST(ZQPlayerDMSView, SearchCountsDownAndShowsTheListOrTheEmptyPage) {
  ListFixture f;
  // A new view searches at once and lists what the casting box knows.
  ASSERT_EQ(f.view->data().size(), 2u);
  EXPECT_EQ(f.view->rows().size(), 2u);
  EXPECT_FALSE(f.view->loadingTips()->isHidden());
  EXPECT_EQ(f.view->countdown(), 5);
  for (int expected = 1; expected <= 5; ++expected) {
    f.view->searchTick();
    EXPECT_EQ(f.view->progress()->value(), expected);
  }
  EXPECT_FALSE(f.view->loadingTips()->isHidden());
  f.view->searchTick();  // the sixth second shows the result
  EXPECT_TRUE(f.view->loadingTips()->isHidden());
  EXPECT_FALSE(f.view->normalLayout()->isHidden());
  EXPECT_TRUE(f.view->emptyLayout()->isHidden());

  // A refresh during a search starts over; an empty result shows the empty page.
  f.caster->known.clear();
  f.view->refresh();
  f.view->searchTick();
  f.view->searchTick();
  f.view->refresh();
  EXPECT_EQ(f.view->progress()->value(), 0);
  EXPECT_EQ(f.view->countdown(), 5);
  for (int i = 0; i < 6; ++i) f.view->searchTick();
  EXPECT_FALSE(f.view->emptyLayout()->isHidden());
  EXPECT_TRUE(f.view->normalLayout()->isHidden());
  // A renderer found afterwards replaces the empty page with its row.
  f.view->addDMR(renderer("c", "Hall"));
  f.drain();
  EXPECT_EQ(f.view->rows().size(), 1u);
  EXPECT_TRUE(f.view->emptyLayout()->isHidden());
  EXPECT_FALSE(f.view->normalLayout()->isHidden());

  // While discovery's first search has not had its time, the countdown waits for it, up to a limit.
  f.caster->player_ = std::make_shared<Corvex::AppleDLNAPlayer>();
  f.caster->known.clear();
  f.view->refresh();
  for (int i = 0; i < 6; ++i) f.view->searchTick();
  EXPECT_FALSE(f.view->loadingTips()->isHidden());
  EXPECT_TRUE(f.view->emptyLayout()->isHidden());
  for (int i = 0; i < ZQPlayerDMSView::kLongestSearchSeconds; ++i) f.view->searchTick();
  EXPECT_TRUE(f.view->loadingTips()->isHidden());
  EXPECT_FALSE(f.view->emptyLayout()->isHidden());
  f.caster->player_.reset();
}

TEST(ZQPlayerDMSView, RowsAreUniqueAndSelectionDrivesTheButton) {
  ListFixture f;
  f.drain();
  const int reloads = f.view->reloadCount();
  f.view->addDMR(renderer("a", "Kitchen again"));
  f.drain();
  EXPECT_EQ(f.view->data().size(), 2u);
  EXPECT_EQ(f.view->reloadCount(), reloads);  // a listed UUID queues no reload

  EXPECT_FALSE(f.view->connectButtonBorder()->isEnabled());
  f.view->rows()[1]->onMouseUpWith(1);
  EXPECT_EQ(f.view->selectedUUID(), "b");
  EXPECT_TRUE(f.view->connectButtonBorder()->isEnabled());
  EXPECT_TRUE(f.view->rows()[1]->isSelectedLook());
  EXPECT_FALSE(f.view->rows()[0]->isSelectedLook());
  const int afterSelect = f.view->reloadCount();
  f.view->onTabRowClick(std::string("b"));  // the selected row again: nothing
  EXPECT_EQ(f.view->reloadCount(), afterSelect);
  EXPECT_EQ(f.view->connectText()->text().value_or(""), zqDMSText("boxes.tool.dlna.dms.connect"));
}

TEST(ZQPlayerDMSView, ConnectDisconnectAndRemovingTheConnectedRenderer) {
  ListFixture f;
  f.facade->url = QUrl::fromLocalFile("/media/film.mp4");
  f.view->onTabRowClick(std::string("b"));
  f.view->connect();
  // The facade stopped first, the renderer became active, and the queued half casts the file.
  EXPECT_EQ(f.facade->calls, std::vector<std::string>{"stop"});
  EXPECT_EQ(f.caster->calls, std::vector<std::string>{"act:b"});
  EXPECT_EQ(f.view->connectedUUID(), "b");
  f.drain();
  EXPECT_EQ(f.delegate->calls, std::vector<std::string>{"connect:Bedroom"});
  EXPECT_EQ(f.facade->calls, (std::vector<std::string>{"stop", "play:/media/film.mp4"}));
  EXPECT_EQ(f.view->connectText()->text().value_or(""), zqDMSText("boxes.tool.dlna.dms.disConnect"));
  EXPECT_EQ(f.view->deviceLayout()->y() + 35, ZQPlayerDMSView::kDeviceTopConnected);
  EXPECT_TRUE(f.view->rows()[1]->status()->isVisibleTo(f.view->rows()[1]));

  // Double-clicking the connected row does nothing; the button asks the delegate to go back.
  f.view->onTabRowDoubleClick(std::string("b"));
  EXPECT_EQ(f.caster->calls.size(), 1u);
  f.view->onConnectClick();
  EXPECT_EQ(f.delegate->calls.back(), "back:");

  // Removing the connected renderer disconnects, then drops its row.
  f.view->removeDMR(renderer("b", "Bedroom"));
  EXPECT_EQ(f.caster->calls.back(), "act:");
  EXPECT_TRUE(f.view->connectedUUID().empty());
  EXPECT_EQ(f.view->selectedUUID(), "b");  // a disconnect keeps the selection
  f.drain();
  EXPECT_EQ(f.view->data().size(), 1u);
  EXPECT_EQ(f.view->connectText()->text().value_or(""), zqDMSText("boxes.tool.dlna.dms.connect"));
  EXPECT_EQ(f.view->deviceLayout()->y() + 35, ZQPlayerDMSView::kDeviceTop);

  // Connecting with no medium open stops, switches and names the renderer, and casts nothing.
  f.facade->calls.clear();
  f.facade->url = ZQPlayerControlBoxInterface::emptyURL();
  f.view->onTabRowClick(std::string("a"));
  f.view->connect();
  f.drain();
  EXPECT_EQ(f.facade->calls, std::vector<std::string>{"stop"});
  EXPECT_EQ(f.delegate->calls.back(), "connect:Kitchen");

  // A refresh that no longer finds the connected renderer disconnects.
  f.caster->known = {renderer("b", "Bedroom")};
  f.view->refresh();
  EXPECT_TRUE(f.view->connectedUUID().empty());
  EXPECT_EQ(f.caster->calls.back(), "act:");
}

TEST(ZQPlayerDMSViewController, OneAppearAndOneDisappearAcrossWindows) {
  controlTestApp();
  int appear = 0, disappear = 0;
  const int a = ZQNotificationCenter::addObserver(ZQPlayerDMSViewController::kZQPlayerViewControllerAppear,
                                                  [&] { ++appear; });
  const int d = ZQNotificationCenter::addObserver(ZQPlayerDMSViewController::kZQPlayerViewControllerDisappear,
                                                  [&] { ++disappear; });
  ZQPlayerDMSViewController first, second;
  first.viewWillAppear();
  first.viewWillAppear();  // brought forward while on screen
  second.viewWillAppear();
  EXPECT_EQ(appear, 1);
  EXPECT_EQ(ZQPlayerDMSViewController::appearCount(), 2);
  first.viewDidDisappear();
  EXPECT_EQ(disappear, 0);
  second.viewDidDisappear();
  EXPECT_EQ(disappear, 1);
  EXPECT_EQ(ZQPlayerDMSViewController::appearCount(), 0);
  ZQNotificationCenter::removeObserver(a);
  ZQNotificationCenter::removeObserver(d);
}
