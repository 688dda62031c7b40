#pragma once
// A player window role with neutral answers, for tests that need a window on the bus and care
// about a few of its operations only (override those).
#include "Business/Player/WindowController/ZQPlayerWindowInterface.h"

class ZQPlayerWindowInterfaceStub : public ZQPlayerWindowInterface {
 public:
  bool alwaysOnTop() override { return false; }
  void setAlwaysOnTop(bool) override {}
  std::shared_ptr<ZQPlayerUIManager> UIManager() override { return nullptr; }
  bool isFirstResponder() override { return true; }
  QRect windowFrame() override { return {}; }
  void setWindowFrame(const QRect&) override {}
  bool isMiniMode() override { return false; }
  bool enableMovableByDragging() override { return true; }
  void setEnableMovableByDragging(bool) override {}
  bool isFullScreen() override { return false; }
  bool supportTouchBar() override { return false; }
  std::shared_ptr<ZQViewController> getContentViewController() override { return nullptr; }
  void updateWindowFrameAnimated(const QRect&) override {}
};
