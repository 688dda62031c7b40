// The play-mode button and popover: the button shows the shared selection, a click opens the
// list of modes with the selected one marked, and a click on a row selects, stores and closes.
#include <gtest/gtest.h>

#include <QTest>

#include "Business/Player/Boxes/ControlBar/tests/ControlBarTestSupport.h"
#include "Business/Player/Boxes/PlayMode/View/ZQPlayerPlayModeViewCell.h"
#include "Business/Player/Boxes/PlayMode/View/ZQPlayerPlayModeViewController.h"
#include "Business/Player/Boxes/PlayMode/ZQPlayerPlayModeBox.h"
#include "Business/Player/UIManager/ZQPlayerImages.h"
#include "Foundation/Util/Extensions/NSWindowUtil.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"
#include "Platform/Defaults/UserDefaults.h"

namespace {

zq::platform::UserDefaults& standard() { return zq::platform::UserDefaults::standard(); }

void storeSelection(const std::optional<std::string>& json) {
  if (json) {
    standard().set(ZQPlayerPlayModeManager::kCacheKey, zq::platform::DefaultsBytes(json->begin(), json->end()));
  } else {
    standard().removeObject(ZQPlayerPlayModeManager::kCacheKey);
  }
  // The next use reads the defaults as a new launch would.
  ZQPlayerPlayModeManager::resetShared();
}

std::shared_ptr<ZQPlayerPlayModeInfo> storedSelection() {
  auto data = standard().dataForKey(ZQPlayerPlayModeManager::kCacheKey);
  return data ? ZQPlayerPlayModeInfo::decode(*data) : nullptr;
}

int menuRow(ZQPlayMode mode) {
  const auto& modes = ZQPlayerPlayModeManager::shared().modes();
  for (std::size_t i = 0; i < modes.size(); ++i) {
    if (modes[i]->mode == mode) return static_cast<int>(i);
  }
  return -1;
}

// A window with its play-mode box and a shown panel header holding the box's buttons.
struct ModeWindow {
  ModeWindow() {
    controlTestApp();
    box = window.make<ZQPlayerPlayModeBox>();
    header = std::make_unique<QWidget>();
    header->resize(300, 40);
    header->show();
  }
  ZQButton* placeButton() {
    ZQButton* button = box->modeButton();
    button->setParent(header.get());
    button->setGeometry(10, 8, 24, 24);
    button->show();
    return button;
  }
  ZQPlayerPlayModeViewController* openPopover(ZQButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
    if (!box->popover()) return nullptr;
    return qobject_cast<ZQPlayerPlayModeViewController*>(box->popover()->contentViewController());
  }
  void clickRow(ZQPlayerPlayModeViewController* list, int row) {
    QTest::mouseClick(list->tableView, Qt::LeftButton, {}, list->tableView->rowView(row)->geometry().center());
  }

  ControlTestWindow window;
  std::shared_ptr<ZQPlayerPlayModeBox> box;
  std::unique_ptr<QWidget> header;
};

TEST(PlayModeBox, ARowClickSelectsStoresAndClosesAndOnlyTheNewestButtonFollows) {
  storeSelection(std::nullopt);
  ModeWindow w;
  ZQButton* first = w.placeButton();
  EXPECT_EQ(first->toolTip(), ZQUIKitStyle::localized("boxes.playlist.playMode.tip", ""));
  const QImage singleOnce = zqPlayerImageNamed("single_once");
  ASSERT_FALSE(singleOnce.isNull());
  EXPECT_EQ(first->currentImage(), singleOnce);
  ZQButton* second = w.placeButton();
  EXPECT_EQ(w.box->modeBtn(), second);

  auto* list = w.openPopover(second);
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(w.box->popover()->isVisible());
  ASSERT_EQ(list->tableView->numberOfRows(), 5);
  EXPECT_EQ(list->tableView->selectedRow(), menuRow(ZQPlayMode::singleOnce));

  w.clickRow(list, menuRow(ZQPlayMode::singleRepeat));
  EXPECT_FALSE(w.box->popover()->isVisible());
  EXPECT_EQ(ZQPlayerPlayModeManager::shared().selectedPlayMode(), ZQPlayMode::singleRepeat);
  auto stored = storedSelection();
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->mode, ZQPlayMode::singleRepeat);
  EXPECT_EQ(stored->icon, "single_repeat");
  EXPECT_EQ(second->currentImage(), zqPlayerImageNamed("single_repeat"));
  EXPECT_EQ(first->currentImage(), singleOnce);
}

TEST(PlayModeBox, TheListMarksTheSelectionOnlyWhenItsNameIsTheListsOwn) {
  struct Case {
    const char* name;
    std::function<std::string()> stored;  // the stored record's JSON text
    int selectedRow;
    const char* icon;
  };
  const std::vector<Case> cases = {
      {"stored in this language",
       [] {
         storeSelection(std::nullopt);
         ZQPlayerPlayModeManager::shared().select(ZQPlayMode::listOrder);
         auto data = ZQPlayerPlayModeManager::shared().selectMode()->encoded();
         return std::string(data->begin(), data->end());
       },
       1, "list_order"},
      {"stored in another language", [] { return std::string(R"({"mode":2,"name":"Liste de lecture","icon":"list_order"})"); },
       -1, "list_order"},
  };
  for (const auto& c : cases) {
    storeSelection(c.stored());
    ModeWindow w;
    ZQButton* button = w.placeButton();
    const QImage icon = zqPlayerImageNamed(c.icon);
    ASSERT_FALSE(icon.isNull()) << c.name;
    EXPECT_EQ(button->currentImage(), icon) << c.name;
    auto* list = w.openPopover(button);
    ASSERT_NE(list, nullptr) << c.name;
    // Opening marks the row without choosing it: the popover stays open.
    EXPECT_TRUE(w.box->popover()->isVisible()) << c.name;
    EXPECT_EQ(list->tableView->selectedRow(), c.selectedRow) << c.name;
    for (int row = 0; row < list->tableView->numberOfRows(); ++row) {
      EXPECT_EQ(list->tableView->rowView(row)->isSelected(), row == c.selectedRow) << c.name << " row " << row;
    }
    w.box->popover()->hide();
  }
}

TEST(PlayModeBox, ChoosingTheSelectedModeAgainStoresItAndCloses) {
  storeSelection(std::nullopt);
  ModeWindow w;
  auto* list = w.openPopover(w.placeButton());
  ASSERT_NE(list, nullptr);
  standard().removeObject(ZQPlayerPlayModeManager::kCacheKey);
  w.clickRow(list, menuRow(ZQPlayMode::singleOnce));
  EXPECT_FALSE(w.box->popover()->isVisible());
  auto stored = storedSelection();
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->mode, ZQPlayMode::singleOnce);

  // A second click on the button makes a new list in a new popover.
  QPointer<ZQPopover> before = w.box->popover();
  auto* again = w.openPopover(w.box->modeBtn());
  ASSERT_NE(again, nullptr);
  EXPECT_NE(w.box->popover(), before.data());
  EXPECT_TRUE(w.box->popover()->isVisible());
}

TEST(PlayModeBox, ThePopoverIsWideEnoughForEveryName) {
  const QFont font = ZQUIKitStyle::systemFont(12);
  struct Case {
    std::vector<std::string> names;
    int width;
  };
  const std::string wide = "A name of a play mode far wider than the narrowest popover";
  const std::vector<Case> cases = {
      {{}, 130},
      {{"x"}, 130},
      {{"x", wide}, static_cast<int>(std::ceil(NSWindowUtil::maxTextWidth({wide}, font) + 61))},
  };
  for (const auto& c : cases) EXPECT_EQ(ZQPlayerPlayModeViewController::popoverWidth(c.names), c.width);
  ASSERT_GT(cases.back().width, 130);

  storeSelection(std::nullopt);
  ModeWindow w;
  auto* list = w.openPopover(w.placeButton());
  ASSERT_NE(list, nullptr);
  EXPECT_GE(list->width(), 130);
  EXPECT_EQ(list->height(), 170);
  for (int row = 0; row < list->tableView->numberOfRows(); ++row) {
    auto* cell = qobject_cast<ZQPlayerPlayModeViewCell*>(list->tableView->cellAt(row));
    ASSERT_NE(cell, nullptr);
    EXPECT_FALSE(cell->titleLabel->isTruncated()) << row;
    EXPECT_EQ(cell->modeIcon->geometry(), QRect(11, 3, 24, 24)) << row;
    EXPECT_FALSE(cell->modeIcon->image().isNull()) << row;
  }
}

}  // namespace
