// The clip panel: only the row named "视频截取" opens it, placed over the video; its texts for a
// 95 s medium; the fine-tune steps on the last-moved knob, bounded by the medium and by the
// other knob, inert for a medium of no length; cancel and the medium's end close it.
#include <gtest/gtest.h>

#include <QTest>

#include "Business/Player/Boxes/ClipCapture/ZQPlayerVideoCaptureBox.h"
#include "Business/Player/Boxes/FloatingMenu/tests/SurfaceTestSupport.h"
#include "Business/Player/UIManager/ZQPlayerAttachLayoutView.h"
#include "Business/Protocols/ZQPlayerControlBoxInterface.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"

namespace {

using View = ZQPlayerVideoCaptureContainerView;

class LengthControlBox : public ZQPlayerControlBoxInterface {
 public:
  void stop(bool) override {}
  void pausePlay(bool) override {}
  bool isPlaying() override { return true; }
  int64_t videoTimeLength() override { return length; }
  int64_t length = 95000;
};

ZQPlayerToolItemRef row(const std::string& name) {
  return std::make_shared<ZQPlayerToolItem>(ZQPlayerToolType::File, name, std::nullopt, 3, true, name, nullptr,
                                            std::nullopt);
}

std::string text(QLabel* label) { return label->text().toStdString(); }

TEST(ClipFineTune, StepsAreBoundedByTheMediumAndTheOtherKnob) {
  struct Case {
    SelectionRange from;
    bool startKnob, forward;
    int64_t duration;
    SelectionRange to;
  };
  const double s = 1000.0 / 95000;
  for (const Case& c : {Case{{0, 1}, true, true, 95000, {s, 1}}, Case{{0, 1}, true, false, 95000, {0, 1}},
                        Case{{0, 1}, false, true, 95000, {0, 1}}, Case{{0, 1}, false, false, 95000, {0, 1 - s}},
                        Case{{0.5, 0.5}, true, true, 95000, {0.5, 0.5}}, Case{{0.5, 0.5}, false, false, 95000, {0.5, 0.5}},
                        Case{{0.2, 0.7}, true, true, 0, {0.2, 0.7}}}) {
    const SelectionRange got = View::fineTuned(c.from, c.startKnob, c.forward, c.duration, 0, 1);
    EXPECT_NEAR(got.start, c.to.start, 1e-12) << c.from.start << " " << c.startKnob << c.forward << c.duration;
    EXPECT_NEAR(got.end, c.to.end, 1e-12) << c.from.end << " " << c.startKnob << c.forward << c.duration;
  }
}

TEST(ClipCapture, OnlyItsRowOpensThePanelWhoseKnobsMoveBySecondsAndWhichTheEndCloses) {
  SurfaceWindow w;
  auto control = std::make_shared<LengthControlBox>();
  ZQDelegateManager::registerListener<ZQPlayerControlBoxInterface>(control, w.id);
  auto box = w.make<ZQPlayerVideoCaptureBox>();
  box->onPlayerPrepared();
  EXPECT_EQ(box->duration(), 95000);

  box->onToolItemClickWithItem(row("screenshot"));
  EXPECT_EQ(box->videoCaptureView(), nullptr);
  box->onToolItemClickWithItem(row("视频截取"));
  View* panel = box->videoCaptureView();
  ASSERT_NE(panel, nullptr);
  SurfaceWindow::settle();
  QWidget* layer = w.ui->attachLayout;
  EXPECT_EQ(panel->parentWidget(), layer);
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(panel->geometry(), QRect(30, layer->height() - 160, layer->width() - 60, 80));
  EXPECT_EQ(panel->slider()->geometry(), QRect(58, 80 - 40 - 18, panel->width() - 116, 18));
  EXPECT_EQ(text(panel->startTime()), "00:00:00");
  EXPECT_EQ(text(panel->endTime()), "00:01:35");
  EXPECT_EQ(text(panel->captureTime()), "截屏时长 00:01:35");

  // The forward button moves the start knob first; the back button at 0 changes nothing.
  panel->leftButton()->click();
  EXPECT_EQ(text(panel->startTime()), "00:00:00");
  panel->rightButton()->click();
  EXPECT_EQ(text(panel->startTime()), "00:00:01");
  EXPECT_EQ(text(panel->captureTime()), "截屏时长 00:01:34");
  EXPECT_EQ(panel->startTime()->geometry().right() + 1,
            panel->slider()->x() + static_cast<int>(std::lround(panel->slider()->selection().start * panel->slider()->width())))
      << "the start text sits left of its knob";

  // Dragging the end knob gives the buttons to it: forward at the end changes nothing, back one second.
  ZQRangeSlider* slider = panel->slider();
  const QPoint knob = slider->endKnobFrame().center().toPoint();
  QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, knob);
  QTest::mouseMove(slider, knob - QPoint(40, 0));
  QTest::mouseMove(slider, QPoint(slider->width() + 50, knob.y()));
  QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider->width() + 50, knob.y()));
  EXPECT_FALSE(panel->isLeftFouce);
  EXPECT_EQ(text(panel->endTime()), "00:01:35");
  panel->rightButton()->click();
  EXPECT_EQ(text(panel->endTime()), "00:01:35");
  panel->leftButton()->click();
  EXPECT_EQ(text(panel->endTime()), "00:01:34");
  EXPECT_EQ(text(panel->startTime()), "00:00:01") << "the other knob stays";

  // The end of the medium closes it; opening again takes the length of the last prepared medium.
  box->onPlayerDidEnd();
  SurfaceWindow::settle();
  EXPECT_EQ(box->videoCaptureView(), nullptr);
  control->length = 0;
  box->onPlayerPrepared();
  box->onToolItemClickWithItem(row("视频截取"));
  panel = box->videoCaptureView();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(text(panel->endTime()), "00:00:00");
  panel->rightButton()->click();
  EXPECT_EQ(text(panel->startTime()), "00:00:00") << "no length, no step";
  panel->saveButton()->click();
  EXPECT_TRUE(panel->isVisible()) << "saving has nothing behind it";
  panel->cancelButton()->click();
  SurfaceWindow::settle();
  EXPECT_EQ(box->videoCaptureView(), nullptr);
}

}  // namespace
