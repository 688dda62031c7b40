#pragma once
// What the service tests share: one application object, event pumping until a condition holds,
// and observers that count what they hear.
#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <functional>
#include <string>
#include <vector>

#include "Business/Protocols/ZQSystemNotificationEvent.h"

namespace servicestest {

inline QApplication& app() {
  if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
  static int argc = 1;
  static char name[] = "services-test";
  static char* argv[] = {name, nullptr};
  static QApplication* application = new QApplication(argc, argv);
  return *application;
}

// Runs the event loop until the condition holds or a generous limit passes; the result says which.
inline bool pumpUntil(const std::function<bool()>& condition, int limitMs = 15000) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > limitMs) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
  return true;
}

inline void pumpFor(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
}

struct CountingObserver : ZQSystemNotificationEvent {
  std::vector<ZQUserNotification> shown, clicked;
  void onNotificationShow(const ZQUserNotification& n) override { shown.push_back(n); }
  void onNotificationClick(const ZQUserNotification& n) override { clicked.push_back(n); }
};

}  // namespace servicestest

#include <memory>

#include "Business/Preference/Store/ZQPreference.h"
#include "Platform/Defaults/UserDefaults.h"
#include "zqtest/TempDir.h"

namespace servicestest {

// A fresh preference store on a temp file for each test.
struct PrivateStore {
  PrivateStore() {
    app();
    store = std::make_unique<zq::platform::UserDefaults>(dir / "defaults.json");
    ZQPreference::useDefaults(store.get());
  }
  ~PrivateStore() {
    QCoreApplication::sendPostedEvents();
    ZQPreference::useDefaults(nullptr);
  }
  zqtest::TempDir dir;
  std::unique_ptr<zq::platform::UserDefaults> store;
};

}  // namespace servicestest
