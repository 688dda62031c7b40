// A clip whose file name (and folder name) is not UTF-8, in the whole program under a window manager:
// given on the command line of a fresh start, as its folder, handed to a running player by a later launch
// (itself or its folder), and as its folder chosen in the open dialog, it plays, the list and the title show
// it, and after quitting and starting again it is still listed and plays from the list. In English and Chinese.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <functional>
#include <string>

#include "zqtest/DesktopTest.h"

namespace {

using zqtest::DesktopUser;
using zqtest::PlayerSandbox;
using zqtest::ShownWidget;
using zqtest::WidgetReport;
namespace fs = std::filesystem;

// Bytes as the file system holds them: FF FE are never UTF-8, E9 is Latin-1 "é".
const std::string kFolder = "f\xe9lder";
const std::string kName = "clip-\xff\xfe-\xe9.mp4";
// What the list shows for it: each byte that is not UTF-8 as U+FFFD.
const std::string kShown = "clip-\xef\xbf\xbd\xef\xbf\xbd-\xef\xbf\xbd.mp4";
// How the stored list writes it: the bytes themselves, percent-encoded.
const std::string kStoredName = "/clip-%FF%FE-%E9.mp4";

bool makeClip(const fs::path& out) {
  const std::string command =
      "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i testsrc2=s=320x240:r=25:d=40 "
      "-f lavfi -i sine=frequency=440:duration=40 -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac "
      "-shortest '" + out.string() + "'";
  return std::system(command.c_str()) == 0;
}

struct Entry {
  const char* name;
  // The clip's folder: the open dialog cannot enter a folder whose own name is not UTF-8.
  std::string folder;
  std::string storedFolder;
  // Opens the clip as a user would, in a player started for it (the launch's pid).
  std::function<pid_t(zqtest::DesktopTest&, DesktopUser&, const PlayerSandbox&, const fs::path&)> open;
};

class OpenFileByteNameDesktop : public zqtest::DesktopTest {
 public:
  pid_t launch(DesktopUser& user, const std::vector<std::string>& args) { return start(user, args); }

  // The player's window, shown and active.
  static std::optional<WidgetReport> activeWindow(DesktopUser& user) {
    const auto shown = user.waitReport([](const WidgetReport& r) { return !r.windows.empty(); });
    if (!shown || !DesktopUser::activate(shown->windows.front().id)) return std::nullopt;
    return user.waitReport([](const WidgetReport& r) { return !r.windows.empty() && r.windows.front().has('a'); });
  }

  // The bar's played time, seen while the pointer moves over the window, reaching that many seconds.
  static bool playedTo(DesktopUser& user, int seconds) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      const auto now = user.report();
      if (!now || now->windows.empty()) continue;
      const auto& window = now->windows.front();
      DesktopUser::moveTo(window.rect.x + window.rect.width / 2 + attempt % 5 * 7, window.rect.y + window.rect.height / 3);
      DesktopUser::moveTo(window.rect.x + window.rect.width / 2 + attempt % 5 * 7 + 3,
                          window.rect.y + window.rect.height / 3 + 3);
      const auto played = user.waitReport([&](const WidgetReport& r) {
        const ShownWidget* time = r.widget("playbackTimeText");
        return time && !time->has('h') && zqtest::clockSeconds(time->text) >= seconds;
      });
      if (played) return true;
    }
    return false;
  }

  // The list panel, opened by its key and at rest, showing the clip's row.
  static std::optional<WidgetReport> listShowing(DesktopUser& user) {
    if (!activeWindow(user) || !DesktopUser::key("d")) return std::nullopt;
    std::optional<zqtest::ScreenRect> last;
    return user.waitReport([&](const WidgetReport& r) {
      const auto* table = r.widget("playListTable");
      if (!table || table->has('h')) return false;
      const bool same = last && last->x == table->rect.x && last->y == table->rect.y;
      last = table->rect;
      return same && r.widgetWithText(kShown, true) != nullptr;
    });
  }
};

TEST_P(OpenFileByteNameDesktop, PlaysListsAndStaysListedFromEveryEntryPoint) {
  const auto forward = [](zqtest::DesktopTest&, DesktopUser& user, const PlayerSandbox& box,
                          const std::vector<std::string>& args) -> bool {
    if (!OpenFileByteNameDesktop::activeWindow(user)) return false;
    const pid_t later = zqtest::startPlayer(box, args);
    int status = 0;
    return later > 0 && zqtest::waitExit(later, &status) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };
  const std::vector<Entry> entries = {
      {"command line", kFolder, "/f%E9lder", [](auto& test, auto& user, auto&, const fs::path& clip) {
         return static_cast<OpenFileByteNameDesktop&>(test).launch(user, {clip.string()});
       }},
      {"its folder on the command line", kFolder, "/f%E9lder", [](auto& test, auto& user, auto&, const fs::path& clip) {
         return static_cast<OpenFileByteNameDesktop&>(test).launch(user, {clip.parent_path().string()});
       }},
      {"a later launch", kFolder, "/f%E9lder", [&](auto& test, auto& user, auto& box, const fs::path& clip) -> pid_t {
         const pid_t pid = static_cast<OpenFileByteNameDesktop&>(test).launch(user, {});
         return pid > 0 && forward(test, user, box, {clip.string()}) ? pid : -1;
       }},
      {"its folder from a later launch", kFolder, "/f%E9lder", [&](auto& test, auto& user, auto& box, const fs::path& clip) -> pid_t {
         const pid_t pid = static_cast<OpenFileByteNameDesktop&>(test).launch(user, {});
         return pid > 0 && forward(test, user, box, {clip.parent_path().string()}) ? pid : -1;
       }},
      // Qt's dialog does not list a file whose name is not UTF-8 at all: the user chooses its folder.
      {"its folder from the open dialog", "picked/folder", "/picked/folder",
       [](auto& test, auto& user, auto&, const fs::path& clip) -> pid_t {
         // The dialog opens in the folder the player was started in: the one holding the clip's folder.
         const fs::path before = fs::current_path();
         fs::current_path(clip.parent_path().parent_path());
         const pid_t pid = static_cast<OpenFileByteNameDesktop&>(test).launch(user, {});
         fs::current_path(before);
         if (pid <= 0 || !OpenFileByteNameDesktop::activeWindow(user) || !DesktopUser::key("ctrl+o")) return -1;
         const auto row = [](const WidgetReport& r) -> const zqtest::ShownItem* {
           for (const char* view : {"treeView", "listView"})
             for (const auto* item : r.itemsOf(view))
               if (item->text == "folder") return item;
           return nullptr;
         };
         const auto listed = user.waitReport([&](const WidgetReport& r) { return row(r) != nullptr; });
         if (!listed || !DesktopUser::click(row(*listed)->rect)) {
           user.shot("byte-name-dialog");
           ADD_FAILURE() << "the open dialog does not list the clip's folder";
           return -1;
         }
         // Then the dialog's Open button: of its two push buttons, the upper one (Cancel lies below it).
         const auto buttonsOf = [](const WidgetReport& r) {
           std::vector<const ShownWidget*> buttons;
           for (const auto& window : r.windows) {
             if (!window.has('m')) continue;
             for (const auto* w : r.widgetsOf(window.id))
               if (w->className == "QPushButton" && w->has('e')) buttons.push_back(w);
           }
           return buttons;
         };
         const auto chosen = user.waitReport([&](const WidgetReport& r) { return buttonsOf(r).size() == 2; });
         if (!chosen) {
           user.shot("byte-name-dialog");
           ADD_FAILURE() << "the open dialog's buttons are not found";
           return -1;
         }
         const ShownWidget* open = nullptr;
         for (const auto* w : buttonsOf(*chosen))
           if (!open || w->rect.y < open->rect.y) open = w;
         return open && DesktopUser::click(open->rect) ? pid : -1;
       }},
  };
  for (const Entry& entry : entries) {
    SCOPED_TRACE(entry.name);
    PlayerSandbox box;
    const fs::path clip = box.root() / entry.folder / kName;
    const std::string kStored = entry.storedFolder + kStoredName;
    fs::create_directories(clip.parent_path());
    ASSERT_TRUE(makeClip(clip)) << "ffmpeg could not make the clip";
    const fs::path stored = box.root() / "config" / "org.quorvel.QuorvelPlayerForMac" / "PlayList.json";
    {
      DesktopUser user(box);
      ASSERT_GT(entry.open(*this, user, box, clip), 0) << box.log();
      EXPECT_TRUE(playedTo(user, 2)) << "the clip does not play\n" << box.log();
      EXPECT_TRUE(listShowing(user)) << "the list does not show the clip";
      // The window's title names it as the list does.
      EXPECT_TRUE(user.waitReport([](const WidgetReport& r) { return !r.windows.empty() && r.windows.front().title == kShown; }))
          << "the title does not show the clip's name";
      user.shot(std::string("byte-name-") + std::to_string(&entry - entries.data()) + "-" + GetParam().name);
      EXPECT_TRUE(zqtest::waitFor([&] { return zqtest::readFile(stored).find(kStored) != std::string::npos; }))
          << "the list is not stored with the name's bytes:\n" << zqtest::readFile(stored);
      endPlayer(user);
    }
    DesktopUser user(box);
    ASSERT_GT(start(user, {}), 0);
    const auto list = listShowing(user);
    ASSERT_TRUE(list) << "the clip is not listed after a new start";
    const ShownWidget* row = list->widgetWithText(kShown, true);
    ASSERT_TRUE(DesktopUser::doubleClick(row->rect.centerX(), row->rect.centerY()));
    EXPECT_TRUE(playedTo(user, 2)) << "the listed clip does not play after a new start\n" << box.log();
    endPlayer(user);
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, OpenFileByteNameDesktop, zqtest::desktopLanguages(), zqtest::desktopLanguageName);

}  // namespace
