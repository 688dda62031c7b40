// Keys: the application-wide filter, the key window only, the two passes, consumption, text
// fields, and the translation through the user's key-code map.
#include <QApplication>
#include <QPointer>

#include "Business/Preference/Shortcut/ZQPreferenceShortcutModel.h"
#include "Business/Preference/Shortcut/ZQPreferenceShortcutStore.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "Foundation/Util/KeyCode/ZQKeyCodeTable.h"
#include "Foundation/Util/KeyCode/ZQKeyCodeUtil.h"
#include "InputHubTestSupport.h"

namespace {

using Journal = std::vector<std::string>;

constexpr std::uint16_t kA = 0, kS = 1, kQ = 12, kN = 45, kSpace = 49, kLeft = 123;

std::string scanText(std::uint16_t keyCode) { return std::to_string(*ZQKeyCodeTable::nativeScanCode(keyCode)); }

}  // namespace

TEST_F(InputHubTest, KeysReachOnlyTheListenersOfTheActiveWindow) {
  HubWindow a("101", "A");
  HubWindow b("202", "B");
  a.addListener("a");
  b.addListener("b");
  a.loadBoxes();
  b.loadBoxes();

  a.activate();
  pressKey(a.window.get(), kSpace);
  EXPECT_EQ(hubJournal(), (Journal{"a:sync:[49]", "a:keyDown:" + scanText(kSpace), "a:virtual:[49]",
                                   "A.canvas:widgetKeyPress"}));

  hubJournal().clear();
  b.activate();
  pressKey(b.window.get(), kLeft);
  EXPECT_EQ(hubJournal(), (Journal{"b:sync:[123]", "b:keyDown:" + scanText(kLeft), "b:virtual:[123]",
                                   "B.canvas:widgetKeyPress"}));
}

TEST_F(InputHubTest, AWindowThatIsNotActiveLetsItsKeysPassUntouched) {
  HubWindow a("101", "A");
  a.addListener("a")->answerSync = true;
  a.loadBoxes();
  HubWindow other("303", "Other");  // no hub listener, takes the activation
  QApplication::setActiveWindow(other.window.get());
  a.canvas->setFocus();
  pressKey(a.window.get(), kSpace);
  EXPECT_EQ(hubJournal(), (Journal{"A.canvas:widgetKeyPress"}));
}

TEST_F(InputHubTest, WithoutAWindowControllerTheWindowIsNotKey) {
  HubWindow a("101", "A");
  a.addListener("a")->answerSync = true;
  a.loadBoxes();
  a.activate();
  a.controller.reset();  // the bus held it weakly
  pressKey(a.window.get(), kSpace);
  EXPECT_EQ(hubJournal(), (Journal{"A.canvas:widgetKeyPress"}));
}

TEST_F(InputHubTest, AKeyPressIsHandledOnceWhileQtPassesItToTheParents) {
  HubWindow a("101", "A");
  a.addListener("a");
  a.loadBoxes();
  a.activate();
  a.canvas->ignoreKeys = true;  // the press travels on to the window widget
  pressKey(a.window.get(), kS, Qt::ControlModifier);
  EXPECT_EQ(hubJournal(), (Journal{"a:sync:[55,1]", "a:keyDown:" + scanText(kS), "a:virtual:[55,1]",
                                   "A.canvas:widgetKeyPress"}));
}

TEST_F(InputHubTest, AWindowWithoutFocusWidgetStillHearsItsKeys) {
  HubWindow a("101", "A");
  a.addListener("a");
  a.loadBoxes();
  QApplication::setActiveWindow(a.window.get());
  if (QWidget* focus = a.window->focusWidget()) focus->clearFocus();
  pressKey(a.window.get(), kSpace);
  EXPECT_EQ(hubJournal(), (Journal{"a:sync:[49]", "a:keyDown:" + scanText(kSpace), "a:virtual:[49]"}));
}

TEST_F(InputHubTest, TheAnswersOfTheTwoPassesDecideWhetherTheKeyIsConsumed) {
  struct Case {
    const char* what;
    bool firstSync, firstKeyDown, firstVirtual, secondSync, secondKeyDown, secondVirtual;
    Journal expected;
  };
  const std::string scan = scanText(kSpace);
  const std::vector<Case> cases = {
      {"nobody handles: both passes, the widget gets the key", false, false, false, false, false, false,
       {"1:sync:[49]", "2:sync:[49]", "1:keyDown:" + scan, "1:virtual:[49]", "2:keyDown:" + scan, "2:virtual:[49]",
        "A.canvas:widgetKeyPress"}},
      {"a first-pass yes ends it: no second pass, the widget gets nothing", true, false, false, false, false, false,
       {"1:sync:[49]", "2:sync:[49]"}},
      {"the last listener's first-pass yes also ends it", false, false, false, true, false, false,
       {"1:sync:[49]", "2:sync:[49]"}},
      {"keyDownWith yes: every listener still hears both, the key is consumed", false, true, false, false, false,
       false,
       {"1:sync:[49]", "2:sync:[49]", "1:keyDown:" + scan, "1:virtual:[49]", "2:keyDown:" + scan, "2:virtual:[49]"}},
      {"the translated message's yes consumes too", false, false, false, false, false, true,
       {"1:sync:[49]", "2:sync:[49]", "1:keyDown:" + scan, "1:virtual:[49]", "2:keyDown:" + scan, "2:virtual:[49]"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    hubJournal().clear();
    HubWindow a("101", "A");
    auto first = a.addListener("1");
    auto second = a.addListener("2");
    first->answerSync = c.firstSync;
    first->answerKeyDown = c.firstKeyDown;
    first->answerVirtual = c.firstVirtual;
    second->answerSync = c.secondSync;
    second->answerKeyDown = c.secondKeyDown;
    second->answerVirtual = c.secondVirtual;
    a.loadBoxes();
    a.activate();
    pressKey(a.window.get(), kSpace);
    EXPECT_EQ(hubJournal(), c.expected);
  }
}

TEST_F(InputHubTest, WithoutListenersTheKeyGoesToTheWindow) {
  HubWindow a("101", "A");
  a.loadBoxes();
  a.activate();
  pressKey(a.window.get(), kSpace);
  EXPECT_EQ(hubJournal(), (Journal{"A.canvas:widgetKeyPress"}));
}

TEST_F(InputHubTest, KeyReleasesAreRelayedAndAlwaysPassOn) {
  HubWindow a("101", "A");
  auto listener = a.addListener("a");
  listener->answerSync = listener->answerKeyDown = listener->answerVirtual = true;
  a.loadBoxes();
  a.activate();
  sendKey(a.window.get(), QEvent::KeyRelease, kSpace);
  EXPECT_EQ(hubJournal(), (Journal{"a:keyUp:" + scanText(kSpace), "A.canvas:widgetKeyRelease"}));
}

TEST_F(InputHubTest, TypingInATextFieldSendsNoKeyMessages) {
  HubWindow a("101", "A");
  a.addListener("a")->answerSync = true;
  a.loadBoxes();
  a.activate();
  a.textField->setFocus();
  pressKey(a.window.get(), kA);
  sendKey(a.window.get(), QEvent::KeyRelease, kA);
  EXPECT_EQ(hubJournal(), Journal{});
}

TEST_F(InputHubTest, PressedCombinationsAreTranslatedThroughTheKeyCodeMap) {
  struct Case {
    const char* what;
    std::uint16_t key;
    Qt::KeyboardModifiers modifiers;
    std::string pressed, translated;
  };
  // Command-N stands for command-S, command-S for nothing.
  setKeyCodeMapText("[[55,45],[55,1],[55,1],[]]");
  const std::vector<Case> cases = {
      {"an edited combination gives the default it stands for", kN, Qt::ControlModifier, "[55,45]", "[55,1]"},
      {"a default moved away gives the empty list", kS, Qt::ControlModifier, "[55,1]", "[]"},
      {"a reserved combination is not in the map and stays", kQ, Qt::ControlModifier, "[55,12]", "[55,12]"},
      {"the same key without the modifier is another combination", kN, {}, "[45]", "[45]"},
      {"modifiers in the fixed order control, option, shift, command", kA,
       Qt::MetaModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::ControlModifier, "[59,58,56,55,0]",
       "[59,58,56,55,0]"},
  };
  HubWindow a("101", "A");
  a.addListener("a");
  a.loadBoxes();
  a.activate();
  ASSERT_TRUE(ZQKeyCodeUtil::isReserved({55, 12}));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    hubJournal().clear();
    pressKey(a.window.get(), c.key, c.modifiers);
    EXPECT_EQ(hubJournal(), (Journal{"a:sync:" + c.pressed, "a:keyDown:" + scanText(c.key),
                                     "a:virtual:" + c.translated, "A.canvas:widgetKeyPress"}));
  }
}

TEST_F(InputHubTest, AMissingBrokenOrEmptyMapLeavesTheKeyAsPressed) {
  struct Case {
    const char* what;
    std::optional<std::string> mapText;
  };
  const std::vector<Case> cases = {
      {"absent", std::nullopt},
      {"not JSON", std::string("not json")},
      {"an odd number of lists", std::string("[[55,45]]")},
      {"a code out of range", std::string("[[55,45],[55,70000]]")},
      {"empty", std::string("[]")},
  };
  HubWindow a("101", "A");
  a.addListener("a");
  a.loadBoxes();
  a.activate();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.mapText) {
      setKeyCodeMapText(*c.mapText);
    } else {
      store->removeObject(ZQPreferenceShortcutStore::kKeyCodeMapKey);
    }
    hubJournal().clear();
    pressKey(a.window.get(), kN, Qt::ControlModifier);
    EXPECT_EQ(hubJournal(), (Journal{"a:sync:[55,45]", "a:keyDown:" + scanText(kN), "a:virtual:[55,45]",
                                     "A.canvas:widgetKeyPress"}));
  }
}

TEST_F(InputHubTest, TheShortcutEditorsMapAppliesFromTheNextKey) {
  HubWindow a("101", "A");
  a.addListener("a");
  a.loadBoxes();
  a.activate();
  pressKey(a.window.get(), kN, Qt::ControlModifier);
  EXPECT_EQ(hubJournal().at(2), "a:virtual:[55,45]");

  // The user moves "save" (command-S) to command-N in the shortcut editor.
  ZQPreferenceShortcutModel model;
  auto item = std::make_shared<ZQPreferenceShortcutItemModel>();
  item->name = "perference.shortcut.save";
  item->defaultFlagKeyCode = {55, 1};
  item->customFlagKeyCode = ZQKeyCombination{55, 45};
  model.shortcut.push_back(item);
  ZQPreferenceShortcutStore::saveKeyCodeMap(&model, *store);

  hubJournal().clear();
  pressKey(a.window.get(), kN, Qt::ControlModifier);
  pressKey(a.window.get(), kS, Qt::ControlModifier);
  EXPECT_EQ(hubJournal(), (Journal{"a:sync:[55,45]", "a:keyDown:" + scanText(kN), "a:virtual:[55,1]",
                                   "A.canvas:widgetKeyPress", "a:sync:[55,1]", "a:keyDown:" + scanText(kS),
                                   "a:virtual:[]", "A.canvas:widgetKeyPress"}));
}

TEST_F(InputHubTest, KeysAreNotFilteredBeforeTheViewsLoadNorAfterTheBoxIsGone) {
  HubWindow a("101", "A");
  auto listener = a.addListener("a");
  listener->answerSync = true;
  a.activate();
  EXPECT_EQ(a.hub()->keyFilter(), nullptr);
  pressKey(a.window.get(), kSpace);
  EXPECT_EQ(hubJournal(), (Journal{"A.canvas:widgetKeyPress"}));

  a.loadBoxes();
  a.loadBoxes();  // a second load installs nothing more
  hubJournal().clear();
  pressKey(a.window.get(), kSpace);
  EXPECT_EQ(hubJournal(), (Journal{"a:sync:[49]"}));

  QPointer<QObject> filter = a.hub()->keyFilter();
  ASSERT_FALSE(filter.isNull());
  std::weak_ptr<ZQPlayerHardwareBox> hub = a.hub();
  a.boxManager.reset();
  EXPECT_TRUE(hub.expired());
  EXPECT_TRUE(filter.isNull());  // deleted, and with it off the application
  hubJournal().clear();
  pressKey(a.window.get(), kSpace);
  EXPECT_EQ(hubJournal(), (Journal{"A.canvas:widgetKeyPress"}));
}

namespace {

// Closes its window's boxes from inside the key handling, as a close command would.
class ClosingListener : public ZQPlayerHardwareEvent {
 public:
  explicit ClosingListener(HubWindow& window) : window_(window) {}
  bool virtualKeyDownSyncWithFlagKeyCode(const KeyCodes&) override {
    window_.boxManager.reset();
    return true;
  }

 private:
  HubWindow& window_;
};

}  // namespace

TEST_F(InputHubTest, AListenerMayReleaseTheHubWhileItHandlesAKey) {
  HubWindow a("101", "A");
  auto closer = std::make_shared<ClosingListener>(a);
  ZQDelegateManager::registerListener<ZQPlayerHardwareEvent>(closer, a.id);
  a.loadBoxes();
  a.activate();
  QPointer<QObject> filter = a.hub()->keyFilter();
  pressKey(a.window.get(), kSpace);
  EXPECT_TRUE(filter.isNull());
  EXPECT_EQ(hubJournal(), Journal{});  // consumed by the answer given before the release
  pressKey(a.window.get(), kSpace);
  EXPECT_EQ(hubJournal(), (Journal{"A.canvas:widgetKeyPress"}));
}
