// The sort box: its button in the panel, the popover's choice, what is stored and who is told.
#include <gtest/gtest.h>

#include <QTest>

#include "Business/Player/Boxes/ControlBar/tests/ControlBarTestSupport.h"
#include "Business/Player/Boxes/PlaySort/View/ZQPlayerPlayListSortViewCell.h"
#include "Business/Player/Boxes/PlaySort/ZQPlayerPlaySortBox.h"
#include "Business/Protocols/ZQPlayerPlaySortBoxEvent.h"
#include "Foundation/UIKit/Button/ZQButton.h"
#include "Foundation/UIKit/Popover/ZQPopover.h"
#include "Foundation/Util/UserDefaults/ZQUserDefaults.h"

namespace {

struct SortListener : ZQPlayerPlaySortBoxEvent {
  int changes = 0;
  void playListSortDidChange() override { ++changes; }
};

std::optional<long long> stored(const char* key) { return ZQUserDefaults::decodable<long long>(key); }

struct SortBoxFixture : ::testing::Test {
  void SetUp() override {
    controlTestApp();
    zq::platform::UserDefaults::standard().removeObject(ZQPlayerPlayListSortManager::kSortTypeKey);
    zq::platform::UserDefaults::standard().removeObject(ZQPlayerPlayListSortManager::kSortIncreaseDecreaseTypeKey);
    box = window.make<ZQPlayerPlaySortBox>();
    ZQDelegateManager::registerListener<ZQPlayerPlaySortBoxEvent>(listener, window.id);
  }
  // Presses the sort button made inside a panel.
  ZQButton* pressSortButton() {
    ZQButton* made = nullptr;
    box->addSortButton(&panel, [&](QWidget* button) { made = qobject_cast<ZQButton*>(button); });
    EXPECT_TRUE(made);
    if (!made) return nullptr;
    EXPECT_EQ(made->parentWidget(), &panel);
    panel.show();
    made->click();
    return made;
  }

  ControlTestWindow window;
  QWidget panel;
  std::shared_ptr<ZQPlayerPlaySortBox> box;
  std::shared_ptr<SortListener> listener = std::make_shared<SortListener>();
};

TEST_F(SortBoxFixture, ChoosingAnOrderStoresItAndTellsThePlaylist) {
  EXPECT_EQ(box->sortType(), std::nullopt) << "nothing loaded before the popover shows";
  ASSERT_TRUE(pressSortButton());
  ASSERT_TRUE(box->sortPopover());
  EXPECT_TRUE(box->sortPopover()->isShown());
  EXPECT_EQ(box->sortType(), ZQPlayListSortType::normal);
  EXPECT_EQ(box->sortIncreaseDecreaseType(), ZQPlayListSortIncreaseDecreaseType::increase);

  auto* controller = box->viewController();
  ASSERT_EQ(controller->cells().size(), 4u);
  QTest::mouseClick(controller->cells()[2], Qt::LeftButton);  // duration
  EXPECT_EQ(box->sortType(), ZQPlayListSortType::duration);
  EXPECT_EQ(box->sortIncreaseDecreaseType(), ZQPlayListSortIncreaseDecreaseType::increase);
  EXPECT_EQ(stored(ZQPlayerPlayListSortManager::kSortTypeKey), 2);
  EXPECT_EQ(stored(ZQPlayerPlayListSortManager::kSortIncreaseDecreaseTypeKey), 0);
  EXPECT_EQ(listener->changes, 1);
  EXPECT_FALSE(box->sortPopover()->isShown()) << "a choice closes the popover";
  EXPECT_TRUE(controller->cells()[2]->isSelected());
  EXPECT_FALSE(controller->cells()[0]->isSelected());

  controller->selectRow(2);  // the same order again flips the direction
  EXPECT_EQ(box->sortIncreaseDecreaseType(), ZQPlayListSortIncreaseDecreaseType::decrease);
  EXPECT_EQ(stored(ZQPlayerPlayListSortManager::kSortIncreaseDecreaseTypeKey), 1);
  controller->selectRow(2);
  EXPECT_EQ(box->sortIncreaseDecreaseType(), ZQPlayListSortIncreaseDecreaseType::increase);
  controller->selectRow(7);
  EXPECT_EQ(listener->changes, 3) << "a row beyond the orders does nothing";
}

TEST_F(SortBoxFixture, PopoverStartsFromTheStoredChoice) {
  ZQUserDefaults::setObject<int>(3, ZQPlayerPlayListSortManager::kSortTypeKey);
  ZQUserDefaults::setObject<int>(1, ZQPlayerPlayListSortManager::kSortIncreaseDecreaseTypeKey);
  pressSortButton();
  EXPECT_EQ(box->sortType(), ZQPlayListSortType::fileType);
  EXPECT_EQ(box->sortIncreaseDecreaseType(), ZQPlayListSortIncreaseDecreaseType::decrease);

  auto other = window.make<ZQPlayerPlaySortBox>();
  ZQUserDefaults::setObject<int>(7, ZQPlayerPlayListSortManager::kSortTypeKey);
  other->viewController()->loadView();
  EXPECT_EQ(other->sortType(), ZQPlayListSortType::normal);
}

TEST_F(SortBoxFixture, EveryPressMakesANewPopoverAroundTheSameChoice) {
  ZQButton* button = pressSortButton();
  ASSERT_TRUE(button);
  QPointer<ZQPopover> first = box->sortPopover();
  box->viewController()->selectRow(1);
  button->click();
  ASSERT_TRUE(box->sortPopover());
  EXPECT_NE(box->sortPopover(), first.data());
  EXPECT_EQ(box->viewController()->parentWidget(), box->sortPopover()) << "the rows move to the new popover";
  EXPECT_EQ(box->sortType(), ZQPlayListSortType::fileName);
  EXPECT_GE(ZQPlayerPlayListSortViewController::contentWidth(), 130);
}

}  // namespace
