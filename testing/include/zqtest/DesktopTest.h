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
#include <cstdlib>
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

  // Starts the player on a 30-second clip made for the test, and waits until its window has fitted itself
  // to the picture: the window's X id, and its place in *picture. 0 when it did not come.
  unsigned long startPlaying(DesktopUser& user, const PlayerSandbox& box, const std::string& name,
                             WindowRect* picture) {
    const auto clip = box.root() / name;
    const std::string make =
        "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i testsrc2=s=640x360:r=25:d=30 "
        "-f lavfi -i sine=frequency=440:duration=30 -c:v libx264 -pix_fmt yuv420p -c:a aac -shortest '" +
        clip.string() + "'";
    EXPECT_EQ(std::system(make.c_str()), 0) << "ffmpeg could not make the clip";
    if (start(user, {clip.string()}) <= 0) return 0;
    EXPECT_TRUE(waitFor([&] { return box.logHas("[EngineBox]onVideoHeader"); })) << box.log();
    if (!waitFor([&] { return fittedWindow(box, user.pid(), picture); })) return 0;
    const auto first = user.report();
    return first && !first->windows.empty() ? first->windows.front().id : 0;
  }

  // The media-information window, opened from the context menu of the playing picture.
  std::optional<ShownWindow> openMediaInformation(DesktopUser& user, const WindowRect& picture) {
    DesktopUser::click(picture.x + picture.width / 3, picture.y + picture.height / 2, 3);
    const auto before = windowIds(user);
    if (!clickEntry(user, "QMenu", t("boxes.openfile.fileinfo"))) return std::nullopt;
    return newWindow(user, before);
  }

  // Opens the control bar's tool popover and clicks its row with that text (by its string key): the
  // window that row opened.
  std::optional<ShownWindow> openFromToolPopover(DesktopUser& user, const char* rowKey) {
    const auto tool = user.waitWidget("toolButton");
    if (!tool || !DesktopUser::click(tool->rect)) return std::nullopt;
    const std::string text = t(rowKey);
    const auto popover = user.waitReport([&](const WidgetReport& r) { return r.widgetWithText(text) != nullptr; });
    if (!popover) return std::nullopt;
    const auto before = windowIds(user);
    DesktopUser::click(popover->widgetWithText(text)->rect);
    return newWindow(user, before);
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
