#pragma once
// The frame of a whole-program test run once per user language (English, Chinese): the language's
// string table to find texts by key, the player started in that language, its new windows, its menus,
// and a main that first moves the test into a network namespace of its own.
// Header-only: only tests that link Qt and GoogleTest include it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "zqtest/DesktopUser.h"
#include "zqtest/NetNamespace.h"

namespace zqtest {

struct DesktopLanguage {
  const char* name;   // "en", "zh": in test names and screenshot names
  const char* lang;   // the LANG the player runs under
  const char* table;  // its string table beside the program
};

inline void PrintTo(const DesktopLanguage& language, std::ostream* out) { *out << language.name; }

inline auto desktopLanguages() {
  return testing::Values(DesktopLanguage{"en", "en_US.UTF-8", "en.json"},
                         DesktopLanguage{"zh", "zh_CN.UTF-8", "zh-Hans.json"});
}

inline std::string desktopLanguageName(const testing::TestParamInfo<DesktopLanguage>& info) {
  return info.param.name;
}

class DesktopTest : public testing::TestWithParam<DesktopLanguage> {
 protected:
  void SetUp() override {
    QFile file(QString(ZQ_BIN_DIR) + "/Resources/Strings/" + GetParam().table);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    strings_ = QJsonDocument::fromJson(file.readAll()).object();
  }

  // A player that a failed step left running goes.
  void TearDown() override {
    if (started_ <= 0 || ::kill(started_, 0) != 0) return;
    ::kill(started_, SIGKILL);
    int status = 0;
    waitExit(started_, &status);
  }

  // The user's text for a string key.
  std::string t(const char* key) const {
    const std::string text = strings_.value(key).toString().toStdString();
    EXPECT_FALSE(text.empty()) << "no text for " << key;
    return text;
  }

  pid_t start(DesktopUser& user, const std::vector<std::string>& args, std::map<std::string, std::string> extra = {}) {
    extra["LANG"] = GetParam().lang;
    extra["LANGUAGE"] = "";
    extra["LC_ALL"] = "";
    started_ = user.start(args, extra);
    return started_;
  }

  // Quits the player as the desktop does at log-out, and expects a clean exit.
  void endPlayer(DesktopUser& user) {
    ::kill(user.pid(), SIGTERM);
    int status = 0;
    ASSERT_TRUE(waitExit(user.pid(), &status)) << "the player did not quit";
    started_ = 0;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }

  static std::set<unsigned long> windowIds(DesktopUser& user) {
    std::set<unsigned long> ids;
    if (const auto r = user.report())
      for (const auto& w : r->windows) ids.insert(w.id);
    return ids;
  }

  // A filled window of the player that was not shown before: a popup only when the flag asks for one ("p").
  static std::optional<ShownWindow> newWindow(DesktopUser& user, const std::set<unsigned long>& before,
                                              const char* flag = nullptr) {
    std::optional<ShownWindow> found;
    user.waitReport([&](const WidgetReport& r) {
      for (const auto& w : r.windows) {
        if (before.count(w.id) || r.widgetsOf(w.id).size() < 2) continue;
        if (flag ? !w.has(*flag) : w.has('p')) continue;
        found = w;
        return true;
      }
      return false;
    });
    return found;
  }

  // Waits for a shown entry of a menu (or menu bar) with that text and clicks it.
  static bool clickEntry(DesktopUser& user, const std::string& view, const std::string& text) {
    const auto shown = user.waitReport([&](const WidgetReport& r) {
      for (const auto* item : r.itemsOf(view))
        if (item->text == text) return true;
      return false;
    });
    if (!shown) return false;
    for (const auto* item : shown->itemsOf(view))
      if (item->text == text) return DesktopUser::click(item->rect);
    return false;
  }

  QJsonObject strings_;

 private:
  pid_t started_ = 0;
};

// The test's main: the namespace comes first, before any thread exists, so that the player started later
// inherits it; without one (no privileges) the steps that would reach the host's network are left out.
inline int runInPrivateNamespace(int argc, char** argv, bool* inNamespace, const char* leftOut) {
  std::string why;
  *inNamespace = enterPrivateNetNamespace(&why);
  if (!*inNamespace) std::fprintf(stderr, "%s are left out: %s\n", leftOut, why.c_str());
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

}  // namespace zqtest
