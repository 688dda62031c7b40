// Whether a text input is being edited, and ending the editing on a click outside it.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>

#include "Foundation/UIKit/Responder/ZQFirstResponder.h"
#include "Foundation/UIKit/TextField/ZQTextField.h"
#include "UIKitTestApp.h"

class ZQFirstResponderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    uikitTestApp();
    window.resize(400, 300);
    search = new ZQTextField(&window);
    search->setGeometry(10, 10, 200, 24);
    video = new QPushButton(&window);  // stands in for the video area: it takes clicks
    video->setGeometry(0, 100, 400, 200);
    video->setFocusPolicy(Qt::NoFocus);
    notes = new QTextEdit(&window);
    notes->setGeometry(220, 10, 170, 80);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The window hands its first focusable widget the focus on activation; start from none.
    if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
  }
  void clickAt(QWidget* w, QPoint p) { QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, w->mapTo(&window, p)); }

  QWidget window;
  ZQTextField* search = nullptr;
  QPushButton* video = nullptr;
  QTextEdit* notes = nullptr;
};

TEST_F(ZQFirstResponderTest, EditingIsTextInputUntilAClickOutside) {
  EXPECT_TRUE(ZQEndEditingOnClickOutside::isInstalled());
  EXPECT_FALSE(ZQFirstResponder::firstResponderIsTextInput());
  search->setFocus();
  EXPECT_TRUE(ZQFirstResponder::firstResponderIsTextInput());

  clickAt(search, QPoint(5, 5));  // inside: keeps the editing
  EXPECT_TRUE(search->hasFocus());

  QSignalSpy clicks(video, &QPushButton::clicked);
  clickAt(video, QPoint(50, 50));
  EXPECT_FALSE(search->hasFocus());
  EXPECT_FALSE(ZQFirstResponder::firstResponderIsTextInput());
  EXPECT_EQ(clicks.count(), 1);  // the click itself still arrives
}

TEST_F(ZQFirstResponderTest, TextViewsEndEditingToo) {
  notes->setFocus();
  EXPECT_TRUE(ZQFirstResponder::firstResponderIsTextInput());
  clickAt(notes->viewport(), QPoint(5, 5));
  EXPECT_TRUE(notes->hasFocus());
  clickAt(video, QPoint(5, 5));
  EXPECT_FALSE(notes->hasFocus());
}

TEST_F(ZQFirstResponderTest, FreedFieldLeavesNothingBehind) {
  search->setFocus();
  delete search;
  search = nullptr;
  clickAt(video, QPoint(5, 5));  // the one filter holds no view
  EXPECT_FALSE(ZQFirstResponder::firstResponderIsTextInput());
}
