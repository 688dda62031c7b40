// The input hub tests' application, windows, listeners and key sending.
#include "InputHubTestSupport.h"

#include <stdlib.h>

#include <filesystem>

#include <QApplication>
#include <QWheelEvent>
#include <QWindow>

#include "Business/Preference/Shortcut/ZQPreferenceShortcutStore.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "Foundation/Util/KeyCode/ZQKeyCodeTable.h"
#include "Foundation/Util/Runtime/ZQClassRegistry.h"

#include "Business/Player/tests/PlayerTestSupport.h"

namespace {

void ensureApplication() {
  static bool done = false;
  if (done) return;
  done = true;
  playerTestSetUpProcess("inputhub-tests");
  // Only the hub is on the box list here: every box manager makes exactly one.
  ZQClassRegistry::registerClass<ZQPlayerHardwareBox>("ZQPlayerHardwareBox");
}

}  // namespace

std::vector<std::string>& hubJournal() {
  static std::vector<std::string> journal;
  return journal;
}

std::string codesText(const std::vector<std::uint16_t>& codes) {
  std::string text = "[";
  for (std::size_t i = 0; i < codes.size(); ++i) text += (i ? "," : "") + std::to_string(codes[i]);
  return text + "]";
}

const char* phaseName(Qt::ScrollPhase phase) {
  switch (phase) {
    case Qt::NoScrollPhase: return "none";
    case Qt::ScrollBegin: return "began";
    case Qt::ScrollUpdate: return "changed";
    case Qt::ScrollEnd: return "ended";
    case Qt::ScrollMomentum: return "momentum";
  }
  return "?";
}

KeyTargetWidget::KeyTargetWidget(std::string name, QWidget* parent) : QWidget(parent), name_(std::move(name)) {
  setFocusPolicy(Qt::StrongFocus);
}

void KeyTargetWidget::keyPressEvent(QKeyEvent* event) {
  hubJournal().push_back(name_ + ":widgetKeyPress");
  if (ignoreKeys) event->ignore();
}

void KeyTargetWidget::keyReleaseEvent(QKeyEvent* event) {
  hubJournal().push_back(name_ + ":widgetKeyRelease");
  if (ignoreKeys) event->ignore();
}

bool FakePlayerWindow::isFirstResponder() {
  // The real controller's rule: its window is the application's active window (or neither exists).
  QWidget* active = QApplication::activeWindow();
  if (!active && !window_) return true;
  return active == window_.data();
}

void RecordingListener::scrollWheelWith(QWheelEvent& event) {
  note(std::string("scrollWheel:") + phaseName(event.phase()));
}

bool RecordingListener::virtualKeyDownSyncWithFlagKeyCode(const KeyCodes& keyCodes) {
  note("sync:" + codesText(keyCodes));
  return answerSync;
}

bool RecordingListener::virtualKeyDownWithFlagKeyCode(const KeyCodes& keyCodes) {
  note("virtual:" + codesText(keyCodes));
  return answerVirtual;
}

bool RecordingListener::keyDownWith(QKeyEvent& event) {
  note("keyDown:" + std::to_string(event.nativeScanCode()));
  return answerKeyDown;
}

void RecordingListener::keyUpWith(QKeyEvent& event) { note("keyUp:" + std::to_string(event.nativeScanCode())); }

void RecordingListener::fingerMoveWith(QWheelEvent& event, long direction) {
  note("finger:" + std::to_string(direction) + ":" + phaseName(event.phase()));
}

HubWindow::HubWindow(const std::string& windowId, const std::string& title) : id(windowId) {
  window = std::make_unique<QWidget>();
  window->setWindowTitle(QString::fromStdString(title));
  window->resize(640, 360);
  canvas = new KeyTargetWidget(title + ".canvas", window.get());
  canvas->setGeometry(0, 0, 640, 300);
  textField = new QLineEdit(window.get());
  textField->setGeometry(0, 310, 200, 30);
  // The controller registers before the box manager exists, as in a real window.
  controller = std::make_shared<FakePlayerWindow>(window.get());
  ZQDelegateManager::registerListener<ZQPlayerWindowInterface>(controller, id);
  boxManager = std::make_shared<ZQPlayerBoxManager>();
  boxManager->init(id);
  window->show();
}

HubWindow::~HubWindow() {
  boxManager.reset();
  ZQDelegateManager::unregisterAll(id);
}

std::shared_ptr<ZQPlayerHardwareBox> HubWindow::hub() const {
  if (!boxManager || boxManager->boxArray().empty()) return nullptr;
  return std::dynamic_pointer_cast<ZQPlayerHardwareBox>(boxManager->boxArray().front());
}

std::shared_ptr<RecordingListener> HubWindow::addListener(const std::string& name) {
  auto listener = std::make_shared<RecordingListener>(name);
  ZQDelegateManager::registerListener<ZQPlayerHardwareEvent>(listener, id);
  listeners.push_back(listener);
  return listener;
}

void HubWindow::loadBoxes() {
  for (const auto& box : boxManager->boxArray()) box->boxDidLoad();
}

void HubWindow::activate() {
  QApplication::setActiveWindow(window.get());
  canvas->setFocus(Qt::OtherFocusReason);
}

void sendKey(QWidget* window, QEvent::Type type, std::uint16_t keyCode, Qt::KeyboardModifiers modifiers) {
  const auto scan = ZQKeyCodeTable::nativeScanCode(keyCode);
  ASSERT_TRUE(scan.has_value()) << "no scan code for key code " << keyCode;
  QKeyEvent event(type, Qt::Key_unknown, modifiers, *scan, 0, 0);
  ASSERT_NE(window->windowHandle(), nullptr);
  QApplication::sendEvent(window->windowHandle(), &event);
}

void pressKey(QWidget* window, std::uint16_t keyCode, Qt::KeyboardModifiers modifiers) {
  sendKey(window, QEvent::KeyPress, keyCode, modifiers);
}

void InputHubTest::SetUp() {
  ensureApplication();
  hubJournal().clear();
  const auto file = std::filesystem::temp_directory_path() /
                    ("zq-inputhub-" + std::to_string(::getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json");
  std::filesystem::remove(file);
  store = std::make_unique<zq::platform::UserDefaults>(file);
  ZQPreference::useDefaults(store.get());
}

void InputHubTest::TearDown() {
  ZQPreference::useDefaults(nullptr);
  store.reset();
  QApplication::setActiveWindow(nullptr);
}

void InputHubTest::setKeyCodeMapText(const std::string& jsonText) {
  store->set(ZQPreferenceShortcutStore::kKeyCodeMapKey, zq::platform::DefaultsBytes(jsonText.begin(), jsonText.end()));
}
