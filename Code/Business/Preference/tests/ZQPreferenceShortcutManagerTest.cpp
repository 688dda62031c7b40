// The shortcut editor's controller driven as the page drives it: row clicks through the cell
// delegate and key presses delivered to a focused widget of an active window, shortcut
// override first, the way the window system delivers them.
#include <QShortcut>
#include <QTest>
#include <QWidget>

#include "Business/Preference/Shortcut/ZQPreferenceShortcutManager.h"
#include "Business/Preference/Shortcut/ZQPreferenceShortcutStore.h"
#include "Foundation/Util/KeyCode/ZQKeyCodeTable.h"
#include "Foundation/Util/KeyCode/ZQKeyCodeUtil.h"
#include "PreferenceTestSupport.h"

namespace {

using Store = ZQPreferenceShortcutStore;
using Custom = std::optional<ZQKeyCombination>;

// What the focused widget itself received.
class KeySink : public QWidget {
 public:
  std::vector<ZQKeyCombination> received;

 protected:
  void keyPressEvent(QKeyEvent* event) override { received.push_back(ZQKeyCodeUtil::keyCodes(*event)); }
};

struct Press {
  std::uint32_t scanCode;
  Qt::KeyboardModifiers modifiers;
  int qtKey = Qt::Key_unknown;
};

// The press that records the combination: its modifiers held, then its last key.
Press pressOf(const ZQKeyCombination& codes, int qtKey = Qt::Key_unknown) {
  Qt::KeyboardModifiers modifiers;
  for (std::size_t i = 0; i + 1 < codes.size(); ++i) {
    switch (codes[i]) {
      case 59: modifiers |= Qt::MetaModifier; break;
      case 58: modifiers |= Qt::AltModifier; break;
      case 56: modifiers |= Qt::ShiftModifier; break;
      case 55: modifiers |= Qt::ControlModifier; break;
      default: ADD_FAILURE() << "not a modifier: " << codes[i];
    }
  }
  const auto scan = ZQKeyCodeTable::nativeScanCode(codes.back());
  EXPECT_TRUE(scan) << codes.back();
  return {scan.value_or(0), modifiers, qtKey};
}

std::shared_ptr<ZQPreferenceShortcutItemModel> item(std::string name, ZQKeyCombination def, Custom custom = std::nullopt) {
  auto result = std::make_shared<ZQPreferenceShortcutItemModel>();
  result->name = std::move(name);
  result->defaultFlagKeyCode = std::move(def);
  result->customFlagKeyCode = std::move(custom);
  return result;
}

class ShortcutManagerTest : public PreferenceStoreTest {
 protected:
  void SetUp() override {
    PreferenceStoreTest::SetUp();
    sink = std::make_unique<KeySink>();
    sink->setFocusPolicy(Qt::StrongFocus);
    sink->resize(200, 100);
    sink->show();
    sink->activateWindow();
    sink->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(sink.get()));
    manager = std::make_shared<ZQPreferenceShortcutManager>();
    manager->reloadData = [this] { ++reloads; };
  }
  void TearDown() override {
    manager.reset();
    sink.reset();
    PreferenceStoreTest::TearDown();
  }

  void useList(std::vector<std::shared_ptr<ZQPreferenceShortcutItemModel>> items) {
    manager->data = std::make_shared<ZQPreferenceShortcutModel>();
    manager->data->shortcut = std::move(items);
  }

  // Shortcut override and shortcuts first; the press follows unless a shortcut took the key.
  void type(const Press& press) {
    if (qt_sendShortcutOverrideEvent(sink.get(), 0, press.qtKey, press.modifiers)) return;
    QKeyEvent event(QEvent::KeyPress, press.qtKey, press.modifiers, press.scanCode, 0, 0);
    QApplication::sendEvent(sink.get(), &event);
  }

  std::vector<Custom> customs() const {
    std::vector<Custom> result;
    for (const auto& entry : manager->data->shortcut) result.push_back(entry->customFlagKeyCode);
    return result;
  }

  bool nothingSaved() const {
    return !store->dataForKey(Store::kShortcutListKey) && !store->dataForKey(Store::kKeyCodeMapKey);
  }

  void expectIdle() {
    EXPECT_FALSE(manager->isMonitoringKeys());
    EXPECT_FALSE(manager->backupData());
    for (const auto& entry : manager->data->shortcut) {
      SCOPED_TRACE(entry->name);
      EXPECT_NE(entry->isEditing, true);
      EXPECT_NE(entry->hasEdited, true);
      EXPECT_NE(entry->isConflict, true);
    }
  }

  std::unique_ptr<KeySink> sink;
  std::shared_ptr<ZQPreferenceShortcutManager> manager;
  int reloads = 0;
};

}  // namespace

TEST_F(ShortcutManagerTest, ARecordedCombinationRebindsSavesAndTranslatesForThePlayer) {
  struct Case {
    const char* what;
    std::vector<std::shared_ptr<ZQPreferenceShortcutItemModel>> items;
    int row;
    ZQKeyCombination pressed;
    std::vector<Custom> customs;
    Store::KeyCodeMap map;
  };
  const std::vector<Case> cases = {
      {"plain rebind", {item("a", {49}), item("b", {55, 47})}, 1, {55, 49}, {ZQKeyCombination{55, 49}, {}},
       {{{49}, {}}, {{55, 49}, {49}}}},
      {"onto another's default", {item("a", {1}), item("b", {2})}, 1, {2}, {ZQKeyCombination{2}, ZQKeyCombination{}},
       {{{1}, {}}, {{2}, {1}}, {{}, {2}}}},
      {"back to its own default", {item("a", {1}, ZQKeyCombination{2}), item("b", {2}, ZQKeyCombination{})}, 1, {1},
       {{}, ZQKeyCombination{}}, {{{2}, {}}, {{}, {2}}}},
      {"taken from another's own combination", {item("a", {1}), item("b", {2}, ZQKeyCombination{3})}, 1, {3},
       {ZQKeyCombination{3}, ZQKeyCombination{}}, {{{1}, {}}, {{2}, {}}, {{3}, {1}}, {{}, {2}}}},
      {"second row", {item("a", {1}), item("b", {2}), item("c", {3})}, 2, {56, 2}, {{}, ZQKeyCombination{56, 2}, {}},
       {{{2}, {}}, {{56, 2}, {2}}}},
      {"escape is a key like any other", {item("a", {49})}, 1, {53}, {ZQKeyCombination{53}}, {{{49}, {}}, {{53}, {49}}}},
      // Either option key gives 58, so the right-option reserved entries never match.
      {"right option + command + Z", {item("a", {49})}, 1, {58, 55, 6}, {ZQKeyCombination{58, 55, 6}},
       {{{49}, {}}, {{58, 55, 6}, {49}}}},
      {"all four modifiers", {item("a", {49})}, 1, {59, 58, 56, 55, 1}, {ZQKeyCombination{59, 58, 56, 55, 1}},
       {{{49}, {}}, {{59, 58, 56, 55, 1}, {49}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    store->removeObject(Store::kShortcutListKey);
    store->removeObject(Store::kKeyCodeMapKey);
    useList(c.items);
    sink->received.clear();

    manager->shortcutCellDidClickKey(c.row);
    EXPECT_TRUE(manager->isMonitoringKeys());
    EXPECT_EQ(manager->data->shortcut[c.row - 1]->customFlagKeyCode, ZQKeyCombination{});
    EXPECT_EQ(manager->data->shortcut[c.row - 1]->isEditing, true);
    EXPECT_TRUE(nothingSaved());

    reloads = 0;
    type(pressOf(c.pressed));
    EXPECT_TRUE(sink->received.empty()) << "the recorded press went on to the widget";
    EXPECT_GT(reloads, 0);
    EXPECT_EQ(customs(), c.customs);
    EXPECT_FALSE(manager->editingData());
    EXPECT_FALSE(manager->editingIndex());
    expectIdle();

    const auto list = store->dataForKey(Store::kShortcutListKey);
    ASSERT_TRUE(list);
    const auto saved = Store::fromStoredForm(*list);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->encode(), manager->data->encode());
    const auto map = store->dataForKey(Store::kKeyCodeMapKey);
    ASSERT_TRUE(map);
    EXPECT_EQ(Store::decodeKeyCodeMap(*map), c.map);

    // What the player's input box makes of presses now.
    for (const auto& entry : manager->data->shortcut) {
      SCOPED_TRACE(entry->name);
      const auto& effective = entry->effectiveFlagKeyCode();
      if (effective.empty()) {
        EXPECT_NE(Store::translate(entry->defaultFlagKeyCode, *store), entry->defaultFlagKeyCode);
      } else {
        EXPECT_EQ(Store::translate(effective, *store), entry->defaultFlagKeyCode);
      }
    }

    // Recording is over: the next press reaches the widget.
    type(pressOf({14}));
    EXPECT_EQ(sink->received, (std::vector<ZQKeyCombination>{ZQKeyCombination{14}}));
  }
}

TEST_F(ShortcutManagerTest, ReservedCombinationsAreRefusedAndRecordingGoesOn) {
  useList({item("a", {49}, ZQKeyCombination{55, 49}), item("b", {55, 47})});
  manager->shortcutCellDidClickKey(1);
  for (const auto& reserved : ZQKeyCodeUtil::reservedKeyCodes()) {
    if (reserved.front() == 61) continue;  // no press yields the right option key's own code
    SCOPED_TRACE(::testing::PrintToString(reserved));
    reloads = 0;
    type(pressOf(reserved));
    const auto editing = manager->editingData();
    ASSERT_TRUE(editing);
    EXPECT_EQ(editing->isConflict, true);
    EXPECT_EQ(editing->customFlagKeyCode, ZQKeyCombination{});
    EXPECT_GT(reloads, 0);
    EXPECT_TRUE(manager->isMonitoringKeys());
    EXPECT_TRUE(nothingSaved());
  }
  EXPECT_TRUE(sink->received.empty());

  // The next ordinary combination clears the conflict and is recorded.
  type(pressOf({55, 2}));
  EXPECT_EQ(customs(), (std::vector<Custom>{ZQKeyCombination{55, 2}, {}}));
  expectIdle();
  EXPECT_FALSE(nothingSaved());
}

TEST_F(ShortcutManagerTest, WindowShortcutsDoNotTakeKeysFromTheRecorder) {
  int quits = 0, nexts = 0;
  QShortcut quit(QKeySequence(Qt::CTRL | Qt::Key_Q), sink.get());
  QShortcut next(QKeySequence(Qt::CTRL | Qt::Key_Right), sink.get());
  QObject::connect(&quit, &QShortcut::activated, [&] { ++quits; });
  QObject::connect(&next, &QShortcut::activated, [&] { ++nexts; });
  useList({item("playpause", {49}), item("next", {55, 124})});

  // Idle: the window's shortcuts work, so the delivery path is the real one.
  type(pressOf({55, 12}, Qt::Key_Q));
  ASSERT_EQ(quits, 1);

  manager->shortcutCellDidClickKey(1);
  type(pressOf({55, 12}, Qt::Key_Q));
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(manager->data->shortcut[0]->isConflict, true);
  type(pressOf({55, 124}, Qt::Key_Right));
  EXPECT_EQ(nexts, 0);
  EXPECT_EQ(customs(), (std::vector<Custom>{ZQKeyCombination{55, 124}, ZQKeyCombination{}}));

  type(pressOf({55, 124}, Qt::Key_Right));
  EXPECT_EQ(nexts, 1);
}

TEST_F(ShortcutManagerTest, KeysPassThroughUnlessARowIsRecording) {
  useList({item("a", {49}), item("b", {55, 47})});
  type(pressOf({49}));
  EXPECT_EQ(sink->received.size(), 1u);

  // The header row and rows past the list start no recording and leave no monitor.
  for (int row : {0, 3, 40}) {
    SCOPED_TRACE(row);
    manager->shortcutCellDidClickKey(row);
    EXPECT_FALSE(manager->isMonitoringKeys());
    EXPECT_FALSE(manager->editingIndex());
    type(pressOf({55, 49}));
  }
  EXPECT_EQ(sink->received.size(), 4u);
  EXPECT_EQ(customs(), (std::vector<Custom>{{}, {}}));

  // A modifier pressed alone goes on and records nothing; a key unknown to the code table is
  // held back and records nothing either.
  manager->shortcutCellDidClickKey(1);
  sink->received.clear();
  type({*ZQKeyCodeTable::nativeScanCode(55), Qt::NoModifier, Qt::Key_Control});
  type({*ZQKeyCodeTable::nativeScanCode(56), Qt::ControlModifier, Qt::Key_Shift});
  EXPECT_EQ(sink->received.size(), 2u);
  type({255, Qt::NoModifier});
  EXPECT_EQ(sink->received.size(), 2u);
  EXPECT_EQ(manager->data->shortcut[0]->customFlagKeyCode, ZQKeyCombination{});
  EXPECT_TRUE(manager->isMonitoringKeys());
  EXPECT_TRUE(nothingSaved());

  type(pressOf({55, 56, 1}));
  EXPECT_EQ(customs(), (std::vector<Custom>{ZQKeyCombination{56, 55, 1}, {}}));
  EXPECT_EQ(sink->received.size(), 2u);
}

TEST_F(ShortcutManagerTest, ClickingAgainRestartsFromTheStateBeforeTheEdit) {
  useList({item("a", {1}, ZQKeyCombination{55, 1}), item("b", {2}), item("c", {3}, ZQKeyCombination{})});
  const std::vector<Custom> before = customs();

  manager->shortcutCellDidClickKey(1);
  type(pressOf({55, 12}));  // a conflict on the first row
  manager->shortcutCellDidClickKey(2);
  EXPECT_EQ(customs(), (std::vector<Custom>{ZQKeyCombination{55, 1}, ZQKeyCombination{}, ZQKeyCombination{}}));
  EXPECT_EQ(manager->editingIndex(), 1);
  EXPECT_EQ(manager->editingData(), manager->data->shortcut[1]);
  const std::vector<std::optional<bool>> editing = {manager->data->shortcut[0]->isEditing,
                                                    manager->data->shortcut[1]->isEditing,
                                                    manager->data->shortcut[2]->isEditing};
  EXPECT_EQ(editing, (std::vector<std::optional<bool>>{false, true, false}));
  EXPECT_NE(manager->data->shortcut[0]->isConflict, true);

  // The same row again: still prompting, restarted from the saved list.
  manager->shortcutCellDidClickKey(2);
  EXPECT_EQ(manager->editingIndex(), 1);
  ASSERT_TRUE(manager->backupData());
  std::vector<Custom> backup;
  for (const auto& entry : manager->backupData()->shortcut) backup.push_back(entry->customFlagKeyCode);
  EXPECT_EQ(backup, before);
  EXPECT_TRUE(nothingSaved());
  EXPECT_TRUE(manager->isMonitoringKeys());

  type(pressOf({55, 1}));  // the first row's combination moves to the second
  EXPECT_EQ(customs(), (std::vector<Custom>{ZQKeyCombination{}, ZQKeyCombination{55, 1}, ZQKeyCombination{}}));
  expectIdle();
}

TEST_F(ShortcutManagerTest, CancelDiscardsTheEditAndTheMonitor) {
  useList({item("a", {49}, ZQKeyCombination{55, 49}), item("b", {55, 47})});
  manager->data->shortcut[0]->localizedName = "Play";
  manager->shortcutCellDidClickKey(1);
  type(pressOf({55, 13}));
  reloads = 0;
  manager->cancelEditing();
  EXPECT_GT(reloads, 0);
  EXPECT_EQ(customs(), (std::vector<Custom>{ZQKeyCombination{55, 49}, {}}));
  EXPECT_EQ(manager->data->shortcut[0]->localizedName, "Play");
  EXPECT_FALSE(manager->editingData());
  expectIdle();
  EXPECT_TRUE(nothingSaved());
  type(pressOf({55, 47}));
  EXPECT_EQ(sink->received, (std::vector<ZQKeyCombination>{ZQKeyCombination{55, 47}}));

  // Cancelling when nothing records changes nothing.
  const std::string list = manager->data->encode();
  manager->cancelEditing();
  EXPECT_EQ(manager->data->encode(), list);

  // A later click starts a fresh edit.
  manager->shortcutCellDidClickKey(2);
  type(pressOf({55, 49}));
  EXPECT_EQ(customs(), (std::vector<Custom>{ZQKeyCombination{}, ZQKeyCombination{55, 49}}));
  EXPECT_FALSE(nothingSaved());
}

TEST_F(ShortcutManagerTest, TheMonitorGoesWithTheManager) {
  useList({item("a", {49})});
  manager->shortcutCellDidClickKey(1);
  ASSERT_TRUE(manager->isMonitoringKeys());
  std::weak_ptr<ZQPreferenceShortcutManager> weak = manager;
  manager.reset();
  EXPECT_TRUE(weak.expired());
  type(pressOf({55, 49}));
  EXPECT_EQ(sink->received, (std::vector<ZQKeyCombination>{ZQKeyCombination{55, 49}}));
  EXPECT_TRUE(nothingSaved());
}

TEST_F(ShortcutManagerTest, TheShippedListRebindsEndToEnd) {
  manager->data = Store::loadShortcutModel(*store, shippedResource("Shortcut.json"), {"en-US"});
  ASSERT_TRUE(manager->data);
  const auto& items = manager->data->shortcut;
  const auto playpause = std::find_if(items.begin(), items.end(),
                                      [](const auto& entry) { return entry->name == "perference.shortcut.playpause"; });
  ASSERT_NE(playpause, items.end());
  const int row = static_cast<int>(playpause - items.begin()) + 1;

  manager->shortcutCellDidClickKey(row);
  type(pressOf({55, 47}));  // the stop action's default
  EXPECT_EQ(Store::translate({55, 47}, *store), (ZQKeyCombination{49}));
  EXPECT_EQ(Store::translate({49}, *store), ZQKeyCombination{});

  const auto reloaded = Store::loadShortcutModel(*store, shippedResource("Shortcut.json"), {"en-US"});
  ASSERT_TRUE(reloaded);
  EXPECT_EQ(reloaded->encode(), manager->data->encode());
}
