#pragma once
// Shared pieces of the right-side panel tests: the application, a content view that records
// what the panel tells it, a stand-in window controller, a window with the real layer stack, a
// clock the slides run on, and a store for the width keys on a temporary file.
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Player/Boxes/RightSideContainer/ZQPlayerRightSideContainerManager.h"
#include "Business/Player/UIManager/ZQPlayerUIManager.h"
#include "Business/Player/tests/ZQPlayerWindowInterfaceStub.h"
#include "Business/Protocols/ZQPlayerRightSideContentViewProtocol.h"
#include "Platform/Defaults/UserDefaults.h"

QApplication& rightSideTestApp();

// A panel view that logs its calls into a shared journal ("<id>:didShow", "<id>:didHide").
class TestContentView : public QWidget, public ZQPlayerRightSideContentViewProtocol {
 public:
  struct Traits {
    std::string identifier;
    bool resizable = true;
    bool associate = true;
    double width = 300;
    double minWidth = 230;
  };
  explicit TestContentView(Traits traits, std::vector<std::string>* journal = nullptr, QWidget* parent = nullptr);

  std::string viewIdentifier() const override { return traits_.identifier; }
  bool isShowing() const override { return isShowing_; }
  void setIsShowing(bool showing) override { isShowing_ = showing; }
  bool isResizable() const override { return traits_.resizable; }
  double viewWidth() override { return width_; }
  void setViewWidth(double width) override { width_ = width; }
  double minViewWidth() const override { return traits_.minWidth; }
  void setMinViewWidth(double width) override { traits_.minWidth = width; }
  bool associateWithContainerEntrance() const override { return traits_.associate; }
  void contentViewDidShow() override;
  void contentViewDidHide() override;

  int didShowCount = 0;
  int didHideCount = 0;
  // A list of lines drawn in the view, for pictures of the panel.
  std::vector<QString> lines;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  Traits traits_;
  double width_;
  bool isShowing_ = false;
  std::vector<std::string>* journal_;
};

// The window controller's role as far as the panel uses it.
class FakePlayerWindow : public ZQPlayerWindowInterfaceStub {
 public:
  QWidget* window = nullptr;
  std::shared_ptr<ZQPlayerUIManager> ui;
  // When set, the frame reported instead of the window's own geometry.
  std::optional<QRect> frameOverride;
  std::vector<bool> movableWrites;

  std::shared_ptr<ZQPlayerUIManager> UIManager() override { return ui; }
  QRect windowFrame() override;
  bool enableMovableByDragging() override { return movableWrites.empty() || movableWrites.back(); }
  void setEnableMovableByDragging(bool enable) override { movableWrites.push_back(enable); }
};

// A top-level window with the player's layers, its window controller stand-in on the bus, and a
// box manager under a window id of its own. The full stack holds the OpenGL canvas, which needs
// a real display; otherwise only the controls and topmost layers are built, as the panel uses.
struct PanelWindow {
  enum class Layers { PanelOnly, Full };
  explicit PanelWindow(QSize size, QPoint position = QPoint(40, 40), Layers layers = Layers::PanelOnly);
  ~PanelWindow();

  std::string id;
  std::unique_ptr<QWidget> window;
  std::shared_ptr<ZQPlayerUIManager> ui;
  std::shared_ptr<FakePlayerWindow> controller;
  std::shared_ptr<ZQPlayerBoxManager> boxManager;

  QWidget* flip() const;
  QWidget* attach() const;
  // A manager wired to this window as the container box wires it.
  std::shared_ptr<ZQPlayerRightSideContainerManager> makeManager() const;
  // A left-button event at a point of this window.
  QMouseEvent mouse(QEvent::Type type, QPointF inWindow) const;
};

// Every slide runs on this clock while a test holds it.
class ManualSlideClock {
 public:
  ManualSlideClock();
  ~ManualSlideClock();
  void advance(std::chrono::milliseconds by);

 private:
  std::chrono::steady_clock::time_point now_;
};

// The preference store on a temporary file for the life of a test.
class TemporaryDefaults {
 public:
  TemporaryDefaults();
  ~TemporaryDefaults();
  zq::platform::UserDefaults& store() { return *store_; }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<zq::platform::UserDefaults> store_;
};

// A fresh window id for each window of a test run, so that bus keys never meet.
std::string nextWindowId();
