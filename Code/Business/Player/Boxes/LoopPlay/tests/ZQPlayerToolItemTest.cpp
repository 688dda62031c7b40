// The tool item keeps a custom view alive until a row adopts it, and never frees an adopted one.
#include <gtest/gtest.h>

#include <QPointer>

#include "Business/Player/Boxes/ToolItem/ZQPlayerToolItem.h"

namespace {

ZQPlayerToolItemRef customItem(QWidget* view) {
  return std::make_shared<ZQPlayerToolItem>(ZQPlayerToolType::Custom, "boxes.tool.dlna", std::nullopt, 4, false,
                                            "dmrKey", view, std::nullopt);
}

TEST(ZQPlayerToolItem, ACustomViewLivesAsLongAsItsOwner) {
  QPointer<QWidget> alone = new QWidget;
  auto item = customItem(alone);
  EXPECT_EQ(item->customView(), alone.data());
  item.reset();
  EXPECT_TRUE(alone.isNull());

  auto row = std::make_unique<QWidget>();
  QPointer<QWidget> adopted = new QWidget;
  item = customItem(adopted);
  adopted->setParent(row.get());
  item.reset();
  ASSERT_FALSE(adopted.isNull());
  // The row frees it; the item does not try a second time.
  item = customItem(adopted);
  row.reset();
  EXPECT_TRUE(adopted.isNull());
  EXPECT_EQ(item->customView(), nullptr);
  item.reset();
}

}  // namespace
