// A player window's layer stack with a registered test view shown in the panel, drawn under a
// real display and saved as a picture.
#include <gtest/gtest.h>

#include <QImage>

#include "Business/Player/Boxes/RightSideContainer/ZQPlayerRightSideContainerBox.h"
#include "Business/Player/Boxes/RightSideContainer/ZQPlayerRightSideContainerManager.h"
#include "Business/Player/Boxes/RightSideContainer/ZQPlayerRightSideSlide.h"
#include "Foundation/UIKit/Button/ZQButton.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "Foundation/Util/Runtime/ZQClassRegistry.h"
#include "RightSidePanelTestSupport.h"

TEST(RightSidePanelScreenshot, RegisteredViewShownInThePanel) {
  TemporaryDefaults defaults;
  ZQClassRegistry::registerClass<ZQPlayerRightSideContainerBox>("ZQPlayerRightSideContainerBox");
  PanelWindow w(QSize(960, 600), QPoint(40, 40), PanelWindow::Layers::Full);
  std::shared_ptr<ZQPlayerRightSideContainerBox> box;
  for (auto& b : w.boxManager->boxArray()) {
    if (auto found = std::dynamic_pointer_cast<ZQPlayerRightSideContainerBox>(b)) box = found;
  }
  ASSERT_TRUE(box);
  box->boxLoadView();
  box->boxDidAppear();

  auto* view = new TestContentView({"PlayList", true, true, 300, 230});
  view->lines = {"01  Sunrise over the harbour.mp4", "02  Evening train.mkv", "03  Field recording.flac",
                 "04  Lecture, part one.mp4", "05  Lecture, part two.mp4"};
  auto panel = ZQDelegateManager::first<ZQPlayerRightSideContainerBoxInterface>(w.id);
  ASSERT_TRUE(panel);
  panel->registerContentView(view);
  panel->showContentView(view);
  ZQPlayerRightSideSlide::finishAll();
  for (int i = 0; i < 10; ++i) QApplication::processEvents();

  ASSERT_TRUE(view->isShowing());
  EXPECT_EQ(view->geometry(), QRect(660, 0, 300, 540));
  const QImage shot = w.window->grab().toImage();
  ASSERT_FALSE(shot.isNull());
  ASSERT_TRUE(shot.save(QString::fromUtf8(RIGHTSIDE_SCREENSHOT)));

  // The panel is drawn over the backdrop, and the entrance button hangs on its edge, selected.
  const QPoint inPanel(800, 300);
  const QPoint beside(300, 300);
  EXPECT_NE(shot.pixelColor(inPanel * shot.devicePixelRatio()), shot.pixelColor(beside * shot.devicePixelRatio()));
  const QRect entrance = box->containerManager()->entranceButton()->geometry();
  EXPECT_EQ(entrance.right() + 1, 660);
  bool accent = false;
  for (int y = entrance.top(); y <= entrance.bottom(); ++y) {
    for (int x = entrance.left(); x <= entrance.right(); ++x) {
      const QColor c = shot.pixelColor(QPoint(x, y) * shot.devicePixelRatio());
      accent = accent || (c.blue() > 200 && c.red() < 100);
    }
  }
  EXPECT_TRUE(accent);
}
