#pragma once
// The input hub tests' world: one QApplication, a private defaults store, player windows made
// of a top-level widget with a focusable canvas, a stand-in for the window controller's role
// (key when its widget is the active window, as the real controller answers) and listeners
// that write what they hear into a journal.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Player/Boxes/InputHub/ZQPlayerHardwareBox.h"
#include "Business/Player/tests/ZQPlayerWindowInterfaceStub.h"
#include "Business/Protocols/ZQPlayerHardwareEvent.h"
#include "Platform/Defaults/UserDefaults.h"

std::vector<std::string>& hubJournal();
std::string codesText(const std::vector<std::uint16_t>& codes);
const char* phaseName(Qt::ScrollPhase phase);

// A widget that notes the key events that reach it; it can ignore them so that they travel on.
class KeyTargetWidget : public QWidget {
 public:
  KeyTargetWidget(std::string name, QWidget* parent);
  bool ignoreKeys = false;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  std::string name_;
};

class FakePlayerWindow : public ZQPlayerWindowInterfaceStub {
 public:
  explicit FakePlayerWindow(QWidget* window) : window_(window) {}
  bool isFirstResponder() override;

 private:
  QPointer<QWidget> window_;
};

class RecordingListener : public ZQPlayerHardwareEvent {
 public:
  explicit RecordingListener(std::string name) : name_(std::move(name)) {}
  bool answerSync = false;
  bool answerKeyDown = false;
  bool answerVirtual = false;

  void leftMouseDownWith(QMouseEvent& event) override { noteEvent("leftMouseDown", &event); }
  void leftMouseUpWith(QMouseEvent& event) override { noteEvent("leftMouseUp", &event); }
  void rightMouseDownWith(QMouseEvent& event) override { noteEvent("rightMouseDown", &event); }
  void rightMouseUpWith(QMouseEvent& event) override { noteEvent("rightMouseUp", &event); }
  void mouseEnteredWith(QEvent& event) override { noteEvent("mouseEntered", &event); }
  void mouseExitedWith(QEvent& event) override { noteEvent("mouseExited", &event); }
  void mouseMovedWith(QMouseEvent& event) override { noteEvent("mouseMoved", &event); }
  void mouseDraggedWith(QMouseEvent& event) override { noteEvent("mouseDragged", &event); }
  void scrollWheelWith(QWheelEvent& event) override;
  bool virtualKeyDownSyncWithFlagKeyCode(const KeyCodes& keyCodes) override;
  bool virtualKeyDownWithFlagKeyCode(const KeyCodes& keyCodes) override;
  bool keyDownWith(QKeyEvent& event) override;
  void keyUpWith(QKeyEvent& event) override;
  void fingerMoveWith(QWheelEvent& event, long direction) override;

  // The last event object a mouse message carried.
  const QEvent* lastEvent = nullptr;

 private:
  void note(const std::string& text) { hubJournal().push_back(name_ + ":" + text); }
  void noteEvent(const std::string& text, const QEvent* event) {
    lastEvent = event;
    note(text);
  }
  std::string name_;
};

// One player window: widget, canvas, text field, its controller stand-in and its box manager
// (whose list makes the input hub).
struct HubWindow {
  HubWindow(const std::string& id, const std::string& title);
  ~HubWindow();
  std::shared_ptr<ZQPlayerHardwareBox> hub() const;
  std::shared_ptr<RecordingListener> addListener(const std::string& name);
  void loadBoxes();  // boxDidLoad on every box
  void activate();

  std::string id;
  std::unique_ptr<QWidget> window;
  KeyTargetWidget* canvas = nullptr;
  QLineEdit* textField = nullptr;
  std::shared_ptr<FakePlayerWindow> controller;
  std::shared_ptr<ZQPlayerBoxManager> boxManager;
  std::vector<std::shared_ptr<RecordingListener>> listeners;
};

// A key event as the platform makes it: the physical key's native scan code (found through the
// key-code table from the stored code) and the held modifiers. Sent to the window's QWindow,
// which hands it to the focus widget as Qt does with real keys.
void sendKey(QWidget* window, QEvent::Type type, std::uint16_t keyCode, Qt::KeyboardModifiers modifiers = {});
void pressKey(QWidget* window, std::uint16_t keyCode, Qt::KeyboardModifiers modifiers = {});

// Each test starts with an empty journal and an empty defaults store of its own.
class InputHubTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  void setKeyCodeMapText(const std::string& jsonText);

  std::unique_ptr<zq::platform::UserDefaults> store;
};
