// The shortcut page in an active window over the shipped list: a click on a row's key starts
// recording, a reserved combination shows the conflict tip, a taken combination moves to the
// recording row and leaves its holder, and losing the key window ends a recording unsaved.
#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "Business/Preference/Shortcut/View/ZQPreferenceShortcutListCell.h"
#include "Business/Preference/Shortcut/View/ZQPreferenceShortcutListView.h"
#include "Business/Preference/Shortcut/View/ZQPreferenceShortcutView.h"
#include "Business/Preference/Shortcut/ZQPreferenceShortcutManager.h"
#include "Business/Preference/Shortcut/ZQPreferenceShortcutStore.h"
#include "Business/Preference/View/Support/ZQPreferenceBorderedButton.h"
#include "Foundation/UIKit/Alert/ZQAlert.h"
#include "Foundation/UIKit/Label/ZQLabel.h"
#include "Foundation/UIKit/WindowController/ZQWindowController.h"
#include "Foundation/UIKit/WindowController/ZQWindowControllerEvent.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "Foundation/Util/KeyCode/ZQKeyCodeTable.h"
#include "Foundation/Util/KeyCode/ZQKeyCodeUtil.h"
#include "Platform/Resources/LocalizedStrings.h"
#include "PreferenceTestSupport.h"

namespace {

using Store = ZQPreferenceShortcutStore;

QString tip(const char* key) { return "   " + QString::fromStdString(zq::platform::localizedString(key, key)); }

// Answers the next alert as a user would, once it is up.
void answerNextAlert(bool confirm) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, poll, [poll, confirm] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    for (auto* button : box->buttons()) {
      if (button->text() == (confirm ? ZQAlert::confirmTitle() : ZQAlert::cancelTitle())) button->click();
    }
    poll->deleteLater();
  });
  poll->start(20);
}

class ShortcutPageTest : public PreferenceStoreTest {
 protected:
  void SetUp() override {
    PreferenceStoreTest::SetUp();
    zq::platform::setPreferredLanguages({"en"});
    window = std::make_unique<QWidget>();
    window->resize(650, 560);
    page = new ZQPreferenceShortcutView(window.get());
    page->setGeometry(20, 20, 610, 520);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QApplication::processEvents();
    ASSERT_TRUE(page->manager()->data);
  }
  void TearDown() override {
    window.reset();
    zq::platform::setPreferredLanguages({});
    PreferenceStoreTest::TearDown();
  }

  // The row of the first item whose default combination is the given one.
  int rowOf(const ZQKeyCombination& defaults) const {
    const auto& items = page->manager()->data->shortcut;
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (items[i]->defaultFlagKeyCode == defaults) return static_cast<int>(i) + 1;
    }
    return -1;
  }
  QString keyText(int row) const { return page->listView()->cellAt(row)->keyButton()->title(); }

  // The press of a combination, modifiers held, as the window system delivers it.
  void press(const ZQKeyCombination& codes) {
    Qt::KeyboardModifiers modifiers;
    for (std::size_t i = 0; i + 1 < codes.size(); ++i) {
      if (codes[i] == 59) modifiers |= Qt::MetaModifier;
      if (codes[i] == 58) modifiers |= Qt::AltModifier;
      if (codes[i] == 56) modifiers |= Qt::ShiftModifier;
      if (codes[i] == 55) modifiers |= Qt::ControlModifier;
    }
    const auto scan = ZQKeyCodeTable::nativeScanCode(codes.back());
    ASSERT_TRUE(scan);
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
    if (qt_sendShortcutOverrideEvent(target, 0, Qt::Key_unknown, modifiers)) return;
    QKeyEvent event(QEvent::KeyPress, Qt::Key_unknown, modifiers, *scan, 0, 0);
    QApplication::sendEvent(target, &event);
    QApplication::processEvents();
  }

  std::unique_ptr<QWidget> window;
  ZQPreferenceShortcutView* page = nullptr;
};

}  // namespace

TEST_F(ShortcutPageTest, RowsShowTheListWithAHeaderAndAlternatingBackgrounds) {
  auto* list = page->listView();
  const auto count = static_cast<int>(page->manager()->data->shortcut.size());
  // The header, the list, and the loop key's row, which shows its key and records nothing.
  EXPECT_EQ(list->rowCount(), count + 2);
  EXPECT_EQ(list->cellAt(count + 1)->keyTitle(std::vector<std::uint16_t>{50}), list->cellAt(count + 1)->keyButton()->title());
  EXPECT_EQ(list->cellAt(count + 1)->delegate, nullptr);
  EXPECT_EQ(list->rowHeight(0), 30);
  EXPECT_TRUE(qobject_cast<ZQPreferenceShortcutListHeaderCell*>(list->cellWidget(0, 0)));
  EXPECT_EQ(list->cellAt(1)->backgroundColor(), QColor(Qt::white));
  EXPECT_EQ(list->cellAt(2)->backgroundColor(), QColor(0xF7, 0xF7, 0xF7));
  const int forward = rowOf({124});
  ASSERT_GT(forward, 0);
  EXPECT_EQ(keyText(forward), "   Right");
  EXPECT_TRUE(list->cellAt(forward)->nameLabel()->stringValue().startsWith("   "));
}

TEST_F(ShortcutPageTest, RecordingRefusesAReservedCombinationAndTakesATakenOneFromItsHolder) {
  const int playPause = rowOf({49});
  const int next = rowOf({55, 124});
  ASSERT_GT(playPause, 0);
  ASSERT_GT(next, 0);

  page->listView()->cellAt(playPause)->keyButton()->click();
  QApplication::processEvents();
  EXPECT_EQ(keyText(playPause), tip("perference.shortcut.bindtips"));

  ZQKeyCombination reserved;
  for (const auto& codes : ZQKeyCodeUtil::reservedKeyCodes()) {
    if (codes.front() != 61) {
      reserved = codes;
      break;
    }
  }
  ASSERT_FALSE(reserved.empty());
  press(reserved);
  EXPECT_EQ(keyText(playPause), tip("perference.shortcut.bindconflicttips"));
  EXPECT_FALSE(store->dataForKey(Store::kShortcutListKey)) << "nothing is saved for a refused combination";

  press({55, 124});  // the combination "next" holds
  const std::string names = "Ctrl+Right";
  EXPECT_EQ(keyText(playPause), "   " + QString::fromStdString(names));
  EXPECT_EQ(keyText(next), "   ") << "its former holder has none now";
  EXPECT_TRUE(store->dataForKey(Store::kShortcutListKey));
  const auto map = store->dataForKey(Store::kKeyCodeMapKey);
  ASSERT_TRUE(map);
  EXPECT_EQ(Store::translate({55, 124}, *store), ZQKeyCombination{49}) << "the player hears play/pause";

  // A reset asks first: cancelled, nothing changes; confirmed, the shipped list is back and
  // what was stored is gone.
  answerNextAlert(false);
  page->confirmReset();
  EXPECT_TRUE(store->dataForKey(Store::kShortcutListKey));
  EXPECT_EQ(keyText(next), "   ");
  answerNextAlert(true);
  page->confirmReset();
  EXPECT_FALSE(store->dataForKey(Store::kShortcutListKey));
  EXPECT_FALSE(store->dataForKey(Store::kKeyCodeMapKey));
  EXPECT_EQ(keyText(next), "   " + QString::fromStdString(names));
}

TEST_F(ShortcutPageTest, LosingTheKeyWindowEndsARecordingUnsaved) {
  const int forward = rowOf({124});
  ASSERT_GT(forward, 0);
  const QString before = keyText(forward);
  page->listView()->cellAt(forward)->keyButton()->click();
  ASSERT_TRUE(page->manager()->isMonitoringKeys());

  // The window's controller announces the resign-key moment under the window's key.
  const std::string hash = ZQWindowController::windowHash(window.get());
  QWidget* top = window.get();
  ZQDelegateManager::notify<ZQWindowControllerEvent>(hash, [top](ZQWindowControllerEvent& l) { l.windowDidResignKey(top); });
  QApplication::processEvents();

  EXPECT_FALSE(page->manager()->isMonitoringKeys());
  EXPECT_EQ(keyText(forward), before);
  EXPECT_FALSE(store->dataForKey(Store::kShortcutListKey));
}
