// The renderer box with real engine boxes (on the engine fake): which window runs the renderer,
// its tool row, the preferences, the renderer list and casting that stop it, and the settings
// window's controls.
#include <gtest/gtest.h>

#include <QHostInfo>
#include <QSignalSpy>
#include <QTest>

#include "Business/Player/Boxes/DLNA/View/ZQPlayerDMSViewController.h"
#include "Business/Player/Boxes/DMR/View/ZQPlayerDMRView.h"
#include "Business/Player/Boxes/DMR/View/ZQPlayerDMRViewController.h"
#include "Business/Player/Boxes/DMR/ZQPlayerDMRBox.h"
#include "Business/Player/Boxes/DMR/ZQRendererIdentity.h"
#include "Business/Player/Boxes/PlayerEngine/tests/EngineBoxTestSupport.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Business/Protocols/ZQPlayerToolBoxInterface.h"
#include "Foundation/UIKit/Button/ZQButton.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"
#include "Foundation/UIKit/TextField/ZQTextField.h"
#include "Foundation/UIKit/WindowController/ZQWindowController.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "Foundation/Util/LogUpload/ZQDeviceSerialNumber.h"
#include "Foundation/Util/Notification/ZQNotificationCenter.h"
#include "Platform/Defaults/UserDefaults.h"
#include "zqtest/TempDir.h"

using Entries = std::vector<std::string>;

namespace {

// The window's tool box: the rows it was given and taken, one per key.
class Tools : public ZQPlayerToolBoxInterface {
 public:
  void addToolItem(const ZQPlayerToolItemRef& item) override {
    for (const auto& held : items) {
      if (held->key == item->key) return;
    }
    items.push_back(item);
  }
  void removeToolItem(const std::string& key) override {
    for (auto it = items.begin(); it != items.end(); ++it) {
      if ((*it)->key == key) {
        items.erase(it);
        return;
      }
    }
  }
  Entries keys() const {
    Entries out;
    for (const auto& item : items) out.push_back(item->key.value_or(""));
    return out;
  }
  std::vector<ZQPlayerToolItemRef> items;
};

struct RendererWindow {
  RendererWindow() {
    tools = std::make_shared<Tools>();
    ZQDelegateManager::registerListener<ZQPlayerToolBoxInterface>(tools, window.id);
    box = std::make_shared<ZQPlayerDMRBox>();
    box->init({{"id", window.id}, {"boxManager", window.boxManager}});
  }
  ~RendererWindow() {
    if (!closed) close();
  }
  void close() {
    closed = true;
    box->playerWindowWiilClose();
  }
  // The engine calls of the renderer role, in order.
  Entries roleCalls() const {
    Entries out;
    if (auto fake = window.fake()) {
      for (const auto& call : fake->calls()) {
        if (call.rfind("startDMR", 0) == 0 || call.rfind("stopDMR", 0) == 0) out.push_back(call);
      }
    }
    return out;
  }
  std::string uuid() const { return ZQPlayerEngineBox::rendererUUID(window.boxManager); }
  EngineTestWindow window;
  std::shared_ptr<Tools> tools;
  std::shared_ptr<ZQPlayerDMRBox> box;
  bool closed = false;
};

::testing::AssertionResult roleCallsAre(const RendererWindow& w, const Entries& expected) {
  if (settleUntil([&] { return w.roleCalls() == expected; })) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "role calls: " << ::testing::PrintToString(w.roleCalls());
}

class DMRBox : public ::testing::Test {
 protected:
  void SetUp() override { environment.defaults().set("dlnaNameKey", zq::platform::DefaultsValue(std::string("Den"))); }
  EngineTestEnvironment environment;
};

}  // namespace

TEST_F(DMRBox, TheOldestWindowRunsTheRendererAndHandsItOnWhenItCloses) {
  RendererWindow a;
  RendererWindow b;
  EXPECT_TRUE(a.box->isShowDMR());
  EXPECT_FALSE(b.box->isShowDMR());
  EXPECT_EQ(a.tools->keys(), (Entries{"dividerKey", "dmrKey"}));
  EXPECT_TRUE(b.tools->keys().empty());
  ASSERT_EQ(a.tools->items[1]->type, ZQPlayerToolType::Custom);
  EXPECT_EQ(a.tools->items[1]->customView(), a.box->dlnaToolView());
  EXPECT_TRUE(a.tools->items[0]->onlyShowPlaying);
  EXPECT_FALSE(a.tools->items[1]->onlyShowPlaying);
  EXPECT_TRUE(roleCallsAre(a, {"startDMR:Den:" + a.uuid()}));
  EXPECT_EQ(ZQPlayerEngineBox::activeDMRUUID(), a.uuid());

  a.close();
  EXPECT_TRUE(roleCallsAre(a, {"startDMR:Den:" + a.uuid(), "stopDMR"}));
  EXPECT_TRUE(b.box->isShowDMR());
  EXPECT_EQ(b.tools->keys(), (Entries{"dividerKey", "dmrKey"}));
  EXPECT_TRUE(roleCallsAre(b, {"startDMR:Den:" + b.uuid()}));
  EXPECT_EQ(ZQPlayerEngineBox::activeDMRUUID(), b.uuid());
  b.close();
  EXPECT_EQ(ZQPlayerEngineBox::activeDMRUUID(), "");
  EXPECT_TRUE(ZQPlayerDMRBox::dmrBoxIds().empty());
}

TEST_F(DMRBox, EachInstallationAnnouncesItsOwnIdAndTheHostsName) {
  environment.defaults().removeObject("dlnaNameKey");
  const std::string id = ZQRendererIdentity::installationId();
  EXPECT_EQ(id.size(), 32u);
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
  // Made once and kept: the same id, read back from the stored defaults.
  EXPECT_EQ(ZQRendererIdentity::installationId(), id);
  EXPECT_EQ(environment.defaults().stringForKey(ZQRendererIdentity::kInstallationIdKey), std::optional<std::string>(id));
  // Another installation on the same machine has its own.
  zqtest::TempDir other;
  zq::platform::UserDefaults otherStore{other / "defaults.json"};
  EXPECT_NE(ZQRendererIdentity::installationIdIn(otherStore), id);

  RendererWindow a;
  EXPECT_EQ(a.uuid(), "dmr" + id + a.window.id);
  // Nothing of the machine's id goes out: neither it nor its plain digest.
  if (const auto serial = deviceSerialNumber()) EXPECT_EQ(a.uuid().find(*serial), std::string::npos) << a.uuid();
  // Unnamed, the renderer carries the host's name beside the application's.
  const std::string host = QHostInfo::localHostName().toStdString();
  ASSERT_FALSE(host.empty());
  const std::string name = ZQRendererIdentity::nameWithHost(ZQUIKitStyle::localized("app.name", "").toStdString(), host);
  EXPECT_NE(name.find(host), std::string::npos);
  EXPECT_TRUE(roleCallsAre(a, {"startDMR:" + name + ":" + a.uuid()}));
  EXPECT_EQ(ZQRendererIdentity::nameWithHost("Player", "kitchen"), "Player (kitchen)");
}

TEST_F(DMRBox, TheSwitchAndTheNameStartStopAndRenameTheRenderer) {
  RendererWindow a;
  ASSERT_TRUE(roleCallsAre(a, {"startDMR:Den:" + a.uuid()}));
  a.box->onToolAddView();
  ASSERT_TRUE(a.box->dlnaToolView()->check->isChecked());

  // The row's switch writes the preference; the box stops the renderer.
  a.box->dlnaToolView()->check->click();
  EXPECT_FALSE(ZQPreference::defaults().boolForKey("dmrKey"));
  EXPECT_TRUE(roleCallsAre(a, {"startDMR:Den:" + a.uuid(), "stopDMR"}));
  // A new name while off announces nothing.
  ZQPreference::setValue(zq::platform::DefaultsValue(std::string("Kitchen")), "dlnaNameKey");
  settle();
  ZQPreference::setValue(zq::platform::DefaultsValue(true), "dmrKey");
  EXPECT_TRUE(settleUntil([&] { return a.box->dlnaToolView()->check->isChecked(); }));
  // Each change of the name restarts it under the same uuid; an empty name is announced as such.
  ZQPreference::setValue(zq::platform::DefaultsValue(std::string("")), "dlnaNameKey");
  EXPECT_TRUE(roleCallsAre(a, {"startDMR:Den:" + a.uuid(), "stopDMR", "startDMR:Kitchen:" + a.uuid(),
                               "startDMR::" + a.uuid()}));
}

TEST_F(DMRBox, ARendererListOrCastingKeepsTheRendererStopped) {
  RendererWindow a;
  ASSERT_TRUE(roleCallsAre(a, {"startDMR:Den:" + a.uuid()}));
  // A medium cast to this window stops when a renderer list shows.
  const std::string cast = "http://192.168.1.9/cast.mp4";
  a.window.box->OnDMRPlay(cast);
  ASSERT_TRUE(settleUntil([&] { return a.window.box->mediaType() == ZQMediaType::DLNA; }));
  ZQNotificationCenter::post(ZQPlayerDMSViewController::kZQPlayerViewControllerAppear);
  EXPECT_EQ(a.tools->keys(), (Entries{"dividerKey"}));
  EXPECT_EQ(a.window.box->mediaType(), std::nullopt);
  EXPECT_TRUE(roleCallsAre(a, {"startDMR:Den:" + a.uuid(), "stopDMR"}));

  ZQNotificationCenter::post(ZQPlayerDMSViewController::kZQPlayerViewControllerDisappear);
  EXPECT_EQ(a.tools->keys(), (Entries{"dividerKey", "dmrKey"}));
  EXPECT_TRUE(roleCallsAre(a, {"startDMR:Den:" + a.uuid(), "stopDMR", "startDMR:Den:" + a.uuid()}));

  // Casting that begins changes nothing; casting that ends starts it again.
  a.box->onActDMRUUIDChange("dmr-some-renderer");
  a.box->onActDMRUUIDChange("");
  EXPECT_TRUE(roleCallsAre(a, {"startDMR:Den:" + a.uuid(), "stopDMR", "startDMR:Den:" + a.uuid(),
                               "startDMR:Den:" + a.uuid()}));
}

TEST_F(DMRBox, TheSettingsWindowShowsAndWritesTheStoredValues) {
  RendererWindow a;
  ASSERT_TRUE(roleCallsAre(a, {"startDMR:Den:" + a.uuid()}));
  a.box->onToolItemClickWithItem(a.tools->items[1]);
  ASSERT_TRUE(a.box->viewController());
  ZQPlayerDMRView* panel = a.box->viewController()->preferenceView;
  ASSERT_TRUE(panel);
  EXPECT_TRUE(panel->checkButton->isChecked());
  EXPECT_EQ(panel->deviceNameMessage->stringValue(), "Den");

  // Every keystroke stores the name; clearing it stores the empty name.
  QTest::keyClicks(panel->deviceNameMessage, "!");
  EXPECT_EQ(ZQPreference::defaults().stringForKey("dlnaNameKey"), "Den!");
  settle();
  panel->deviceNameMessage->selectAll();
  QTest::keyClick(panel->deviceNameMessage, Qt::Key_Backspace);
  EXPECT_EQ(ZQPreference::defaults().stringForKey("dlnaNameKey"), "");
  settle();

  // The panel's switch stops the renderer and turns the row's switch off.
  a.box->onToolAddView();
  panel->checkButton->click();
  EXPECT_FALSE(ZQPreference::defaults().boolForKey("dmrKey"));
  EXPECT_TRUE(settleUntil([&] { return !a.box->dlnaToolView()->check->isChecked(); }));
  // The refresh link announces the application's name with the host's, also while the switch is off.
  panel->refreshMessage->click();
  const std::string app = ZQRendererIdentity::defaultName();
  EXPECT_TRUE(roleCallsAre(a, {"startDMR:Den:" + a.uuid(), "startDMR:Den!:" + a.uuid(), "startDMR::" + a.uuid(),
                               "stopDMR", "startDMR:" + app + ":" + a.uuid()}));

  // Opened again, a fresh panel shows the stored values.
  a.box->showDMRWindow();
  panel = a.box->viewController()->preferenceView;
  ASSERT_TRUE(panel);
  EXPECT_FALSE(panel->checkButton->isChecked());
  EXPECT_EQ(panel->deviceNameMessage->stringValue(), "");
  if (a.box->controller() && a.box->controller()->window()) a.box->controller()->window()->close();
}
