#pragma once
// Shared pieces of the preference tests: a Qt application for the main queue, a defaults store
// on a temp file installed as the preference store, and a way to let queued news arrive.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>
#include <vector>
#include <string>

#include "Business/Preference/Store/ZQPreference.h"
#include "zqtest/TempDir.h"

using PreferenceTempDir = zqtest::TempDir;

inline QApplication& preferenceTestApp() {
  static int argc = 1;
  static char name[] = "preference-tests";
  static char* argv[] = {name, nullptr};
  static auto* app = new QApplication(argc, argv);
  return *app;
}

// Runs what the main queue holds, including what those blocks queue in turn.
inline void drainMainQueue() {
  for (int i = 0; i < 5; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
}

// Each test gets a fresh store on a temp file as the preference store.
class PreferenceStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    preferenceTestApp();
    drainMainQueue();
    store = std::make_unique<zq::platform::UserDefaults>(dir / "defaults.json");
    ZQPreference::useDefaults(store.get());
  }
  void TearDown() override {
    drainMainQueue();
    ZQPreference::useDefaults(nullptr);
    store.reset();
  }

  PreferenceTempDir dir;
  std::unique_ptr<zq::platform::UserDefaults> store;
};

// Points HOME and the XDG folders into the test's temp folder, so launch work that makes
// folders or installs files never touches the real account; restored afterwards.
class ScopedUserFolders {
 public:
  explicit ScopedUserFolders(const PreferenceTempDir& dir) {
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"}) {
      const char* old = std::getenv(name);
      saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    }
    home = dir / "home";
    std::filesystem::create_directories(home);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
  }
  ~ScopedUserFolders() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
  }
  std::string home;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The shipped resources, copied beside the test executables by the build.
inline std::string shippedResource(const std::string& name) {
  preferenceTestApp();
  return QCoreApplication::applicationDirPath().toStdString() + "/Resources/" + name;
}
