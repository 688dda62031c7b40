#include "BTTestSupport.h"

#include <stdlib.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <filesystem>

namespace {
std::string g_root;
void removeRoot() {
  std::error_code ec;
  if (!g_root.empty()) std::filesystem::remove_all(g_root, ec);
}
}  // namespace

void btTestSetUpProcess(int& argc, char** argv) {
  char folder[] = "/tmp/zq-bt-test-XXXXXX";
  g_root = ::mkdtemp(folder);
  std::atexit(removeRoot);
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
    const std::string dir = g_root + "/" + name;
    std::filesystem::create_directories(dir);
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
    ::setenv(name, dir.c_str(), 1);
  }
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  new QApplication(argc, argv);  // lives as long as the process
}

void btTestSetUpChild(int& argc, char** argv) { new QApplication(argc, argv); }

const std::string& btTestRoot() { return g_root; }

bool btSpinUntil(const std::function<bool()>& condition, int seconds) {
  if (condition()) return true;
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (condition()) loop.quit();
  });
  poll.start(5);
  QTimer::singleShot(std::chrono::seconds(seconds), &loop, &QEventLoop::quit);
  loop.exec();
  return condition();
}
