// Torrents, magnets and the address field as a user meets them under a window manager, in English and
// in Chinese, against a seeder (and a tracker) of the test's own in a private network namespace: on a
// fresh home the download dialog offers the desktop's download folder and "Download now" downloads
// into it, and the Network page shows it; a path with spaces typed into the address field plays; a
// magnet link typed there keeps its tracker, so its metadata comes and its task shows its row; a magnet
// link on the command line opens the torrent's download dialog; a torrent's movie played from the task
// list at a few percent, from one slow seeder, says it is buffering and how far while it waits for its
// pieces, and plays in a window titled with the file's name; a torrent with no peer says so, naming its
// file, keeps its task and plays once a seeder comes; an alert about a very long address stays inside
// the screen.
// Screenshots: ZQ_SCREENSHOT_DIR, "bt-<lang>-<name>.png".
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "zqtest/DesktopTest.h"
#include "zqtest/LoopbackHttpServer.h"
#include "zqtest/TorrentSeeder.h"

namespace fs = std::filesystem;

namespace {

using zqtest::DesktopUser;
using zqtest::PlayerSandbox;
using zqtest::ShownWidget;
using zqtest::WidgetReport;

bool g_inNamespace = false;

using zqtest::randomBytes;

// The shown "Download now" of the download dialog.
const ShownWidget* downloadNow(const WidgetReport& r) {
  for (const auto& w : r.widgets)
    if (w.objectName == "btDownloadNowButton" && !w.has('h')) return &w;
  return nullptr;
}

class BTDesktop : public zqtest::DesktopTest {
 protected:
  void shot(DesktopUser& user, const std::string& name) { user.shot(std::string("bt-") + GetParam().name + "-" + name); }

  // The player with a home of its own (nothing stored, no download folder made yet).
  pid_t startFresh(DesktopUser& user, const PlayerSandbox& box, const std::vector<std::string>& args,
                   std::map<std::string, std::string> extra = {}) {
    home = box.root() / "home";
    fs::create_directories(home);
    extra["HOME"] = home.string();
    extra["SDL_AUDIODRIVER"] = "dummy";
    return start(user, args, extra);
  }

  fs::path home;
};

TEST_P(BTDesktop, AFreshHomeDownloadsIntoTheDesktopsDownloadFolder) {
  if (!g_inNamespace) GTEST_SKIP() << "no private network namespace";
  PlayerSandbox box;
  const std::vector<zqtest::TorrentEntry> entries{{{"clip.mp4"}, randomBytes(4 * 16384, 11), {}},
                                                  {{"notes.txt"}, randomBytes(16384, 12), {}}};
  const auto torrent = zqtest::writeTorrentFile((box.root() / "holiday.torrent").string(), "holiday", entries);
  zqtest::TorrentSeeder seeder;
  ASSERT_TRUE(seeder.seed(torrent, entries, (box.root() / "seed").string()));
  DesktopUser user(box);
  ASSERT_GT(startFresh(user, box, {torrent.path}, {{"ZQ_BT_TEST_PEERS", seeder.endpoint()}}), 0);
  const fs::path downloads = home / "Downloads";

  // The dialog names the folder and lets the download start.
  const auto shown = user.waitReport([](const WidgetReport& r) { return downloadNow(r) && r.widget("btSavePathLabel"); });
  ASSERT_TRUE(shown) << "no download dialog\n" << box.log();
  EXPECT_EQ(shown->widget("btSavePathLabel")->text, downloads.string());
  const unsigned long dialog = downloadNow(*shown)->window;
  ASSERT_TRUE(zqtest::waitFor([&] { return DesktopUser::fullyShown(dialog); })) << "the dialog is not on top";
  // Its place once the window manager has framed it.
  const auto framed = user.waitReport([&](const WidgetReport& r) {
    const auto place = DesktopUser::mappedGeometry(dialog);
    return downloadNow(r) && place && r.window(dialog) && r.window(dialog)->rect.x == place->x &&
           r.window(dialog)->rect.y == place->y;
  });
  ASSERT_TRUE(framed);
  const ShownWidget now = *downloadNow(*framed);
  EXPECT_TRUE(now.has('e')) << "\"Download now\" is greyed out on a fresh home";
  EXPECT_FALSE(fs::exists(downloads)) << "the folder is made before anything is downloaded";
  shot(user, "fresh-dialog");

  ASSERT_TRUE(DesktopUser::click(now.rect));
  const fs::path clip = downloads / "holiday" / "clip.mp4";
  EXPECT_TRUE(zqtest::waitFor([&] { return zqtest::readFile(clip) == entries[0].contents; }))
      << "nothing arrived in " << downloads << "\n" << box.log();

  // The Network page shows the same folder, written from the home.
  const std::string appMenu = t("menu.app.title"), preferences = t("menu.app.preferences");
  const auto entry = [](const WidgetReport& r, const std::string& view, const std::string& text) -> const zqtest::ShownItem* {
    for (const auto* item : r.itemsOf(view))
      if (item->text == text) return item;
    return nullptr;
  };
  const auto bar = user.waitReport([&](const WidgetReport& r) { return entry(r, "ZQMainMenuBar", appMenu) != nullptr; });
  ASSERT_TRUE(bar) << "no application menu";
  DesktopUser::click(entry(*bar, "ZQMainMenuBar", appMenu)->rect);
  const auto menu = user.waitReport([&](const WidgetReport& r) { return entry(r, "QMenu", preferences) != nullptr; });
  ASSERT_TRUE(menu) << "the application menu did not open";
  DesktopUser::click(entry(*menu, "QMenu", preferences)->rect);
  const auto tab = user.waitWidget("perference.tab.network");
  ASSERT_TRUE(tab) << "no preference window";
  DesktopUser::click(tab->rect);
  const auto page = user.waitReport([&](const WidgetReport& r) {
    const ShownWidget* row = r.widget("btDownloadSavePathKey");
    if (!row) return false;
    for (const auto& w : r.widgets)
      if (w.window == row->window && w.text == "~/Downloads") return true;
    return false;
  });
  EXPECT_TRUE(page) << "the Network page does not show ~/Downloads";
  shot(user, "network-page");
  endPlayer(user);
}

// A path typed key by key, spaces and all, into the address field of an empty window plays.
TEST_P(BTDesktop, APathWithSpacesTypedIntoTheAddressFieldPlays) {
  PlayerSandbox box;
  const fs::path folder = box.root() / "my films";
  fs::create_directories(folder);
  const fs::path clip = folder / "a clip .mp4";
  const std::string make = "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i testsrc2=s=320x240:r=25:d=20 "
                           "-c:v libx264 -pix_fmt yuv420p '" + clip.string() + "'";
  ASSERT_EQ(std::system(make.c_str()), 0) << "ffmpeg could not make the clip";
  DesktopUser user(box);
  ASSERT_GT(startFresh(user, box, {}), 0);
  const auto field = user.waitWidget("openResourceUrlTF", [](const ShownWidget& w) { return !w.has('h'); });
  ASSERT_TRUE(field) << "the address field is not on the screen";
  ASSERT_TRUE(DesktopUser::click(field->rect));
  ASSERT_TRUE(user.waitReport([](const WidgetReport& r) { return r.focusName == "openResourceUrlTF"; }));
  ASSERT_TRUE(DesktopUser::type(clip.string()));
  EXPECT_TRUE(user.waitReport([&](const WidgetReport& r) {
    const ShownWidget* w = r.widget("openResourceUrlTF");
    return w && w->text == clip.string();
  })) << "the field does not hold the typed path";
  ASSERT_TRUE(DesktopUser::key("Return"));
  EXPECT_TRUE(zqtest::waitFor([&] { return box.logHas("[EngineBox]onVideoHeader"); })) << box.log();
  endPlayer(user);
}

// A magnet link typed into the address field with its name and its tracker: no peer is known but the
// tracker's, so only the whole link finds the metadata. The download dialog comes, and once the user
// starts the download the task shows its row in the task list.
TEST_P(BTDesktop, AMagnetTypedIntoTheAddressFieldKeepsItsTrackerAndShowsItsTask) {
  if (!g_inNamespace) GTEST_SKIP() << "no private network namespace";
  PlayerSandbox box;
  const std::vector<zqtest::TorrentEntry> entries{{{"evening.mp4"}, randomBytes(6 * 16384, 21), {}},
                                                  {{"readme.txt"}, randomBytes(16384, 22), {}}};
  zqtest::TorrentSeeder seeder;
  zqtest::LoopbackHttpServer tracker;
  tracker.route("/announce", [&seeder](const zqtest::HttpRequest&) {
    zqtest::HttpResponse reply;
    reply.contentType = "text/plain";
    reply.body = seeder.announceReply();
    return reply;
  });
  const auto torrent = zqtest::writeTorrentFile((box.root() / "evening.torrent").string(), "evening", entries);
  ASSERT_TRUE(seeder.seed(torrent, entries, (box.root() / "seed").string()));
  const std::string link = torrent.magnet() + "&dn=evening&tr=" + tracker.url("/announce");

  DesktopUser user(box);
  ASSERT_GT(startFresh(user, box, {}), 0);
  const auto field = user.waitWidget("openResourceUrlTF", [](const ShownWidget& w) { return !w.has('h'); });
  ASSERT_TRUE(field) << "the address field is not on the screen";
  ASSERT_TRUE(DesktopUser::click(field->rect));
  ASSERT_TRUE(user.waitReport([](const WidgetReport& r) { return r.focusName == "openResourceUrlTF"; }));
  ASSERT_TRUE(DesktopUser::type(link));
  // The button says what the link will do, whole or with the whole text a pointer's rest away.
  const std::string magnetLabel = t("boxes.openfile.play.download.download.text2");
  const auto typed = user.waitReport([&](const WidgetReport& r) {
    const ShownWidget* w = r.widget("clickPlayText");
    return w && w->text == magnetLabel;
  });
  ASSERT_TRUE(typed) << "the play button does not offer the magnet link";
  const ShownWidget* label = typed->widget("clickPlayText");
  EXPECT_TRUE(!label->has('c') || label->has('t')) << "the magnet button's text is cut";
  shot(user, "magnet-typed");
  const ShownWidget* button = typed->widget("clickPlayBtn");
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(DesktopUser::click(button->rect));

  const auto dialog = user.waitReport([](const WidgetReport& r) { return downloadNow(r) != nullptr; });
  ASSERT_TRUE(dialog) << "no download dialog for the magnet link\n" << box.log();
  const unsigned long dialogWindow = downloadNow(*dialog)->window;
  ASSERT_TRUE(zqtest::waitFor([&] { return DesktopUser::fullyShown(dialogWindow); })) << "the dialog is not on top";
  const auto framed = user.waitReport([&](const WidgetReport& r) {
    const auto place = DesktopUser::mappedGeometry(dialogWindow);
    return downloadNow(r) && place && r.window(dialogWindow) && r.window(dialogWindow)->rect.x == place->x &&
           r.window(dialogWindow)->rect.y == place->y;
  });
  ASSERT_TRUE(framed);
  shot(user, "magnet-dialog");
  ASSERT_TRUE(DesktopUser::click(downloadNow(*framed)->rect));

  // The task list shows the task's row, named as the torrent.
  const auto row = user.waitReport([&](const WidgetReport& r) {
    if (r.window(dialogWindow)) return false;
    for (const auto& w : r.widgets)
      if (w.text == "evening" && !w.has('h')) return true;
    return false;
  });
  EXPECT_TRUE(row) << "no row of the magnet's task\n" << box.log();
  shot(user, "magnet-row");
  EXPECT_TRUE(zqtest::waitFor([&] { return zqtest::readFile(home / "Downloads" / "evening" / "evening.mp4") == entries[0].contents; }));
  endPlayer(user);
}

// A 12 s movie of about 3 MB beside a text, as a torrent of 64 kB pieces.
struct SlowMovie {
  std::vector<zqtest::TorrentEntry> entries;
  zqtest::TorrentFile torrent;
  static constexpr const char* fileText = "slow/slow.mp4";
};

std::optional<SlowMovie> makeSlowMovie(const PlayerSandbox& box) {
  const fs::path made = box.root() / "slow.mp4";
  const std::string make =
      "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i testsrc2=s=640x360:r=25:d=12 "
      "-f lavfi -i sine=frequency=440:duration=12 -c:v libx264 -preset ultrafast -b:v 2M -pix_fmt yuv420p "
      "-c:a aac -shortest -movflags +faststart '" + made.string() + "'";
  if (std::system(make.c_str()) != 0) return std::nullopt;
  SlowMovie movie;
  movie.entries = {{{"slow.mp4"}, zqtest::readFile(made), {}}, {{"about.txt"}, "a text beside it", {}}};
  if (movie.entries[0].contents.size() < 1000000u) return std::nullopt;
  movie.torrent = zqtest::writeTorrentFile((box.root() / "slow.torrent").string(), "slow", movie.entries, 64 * 1024);
  return movie;
}

// A label of the report whose text is exactly `text`.
const ShownWidget* label(const WidgetReport& r, const std::string& text) {
  for (const auto& w : r.widgets)
    if (w.text == text && w.className.find("Label") != std::string::npos && !w.has('h')) return &w;
  return nullptr;
}

// In the download dialog the player opened for a torrent: "Download now", once the window manager framed it.
testing::AssertionResult downloadFromDialog(DesktopUser& user, const PlayerSandbox& box) {
  const auto shown = user.waitReport([](const WidgetReport& r) { return downloadNow(r) != nullptr; });
  if (!shown) return testing::AssertionFailure() << "no download dialog\n" << box.log();
  const unsigned long dialog = downloadNow(*shown)->window;
  if (!zqtest::waitFor([&] { return DesktopUser::fullyShown(dialog); })) return testing::AssertionFailure() << "the dialog is not on top";
  const auto framed = user.waitReport([&](const WidgetReport& r) {
    const auto place = DesktopUser::mappedGeometry(dialog);
    return downloadNow(r) && place && r.window(dialog) && r.window(dialog)->rect.x == place->x &&
           r.window(dialog)->rect.y == place->y;
  });
  if (!framed) return testing::AssertionFailure() << "the dialog was not framed";
  if (!DesktopUser::click(downloadNow(*framed)->rect)) return testing::AssertionFailure() << "no click";
  if (!user.waitReport([&](const WidgetReport& r) { return !r.window(dialog); }))
    return testing::AssertionFailure() << "the dialog stays";
  return testing::AssertionSuccess();
}

// The arrow at the head of the row whose name is the label `title`: "▸" folded, "▾" open.
std::string rowArrow(const WidgetReport& r, const ShownWidget& title) {
  for (const auto& w : r.widgets)
    if ((w.text == "▸" || w.text == "▾") && w.window == title.window && !w.has('h') &&
        std::abs(w.rect.centerY() - title.rect.centerY()) <= 4 && w.rect.x < title.rect.x)
      return w.text;
  return {};
}

// The task's row "name" in the task list: a click on it shows its files; a double-click on one plays it.
testing::AssertionResult playFromTaskList(DesktopUser& user, const std::string& name, const std::string& fileText) {
  // The panel slides in from the window's edge: a click given while it moves lands further along the
  // row, on its pause or delete button. The row is clicked once its place holds still.
  std::optional<zqtest::ScreenRect> settled;
  for (int look = 0; look < 100 && !settled; ++look) {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    const auto before = user.report();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto after = user.report();
    const ShownWidget* was = before ? label(*before, name) : nullptr;
    const ShownWidget* is = after ? label(*after, name) : nullptr;
    if (was && is && !is->has('p') && was->rect.x == is->rect.x && was->rect.y == is->rect.y) settled = is->rect;
  }
  if (!settled) return testing::AssertionFailure() << "no task row " << name << " that holds still";
  // A click opens the row and a second one folds it: it is given again only while the row stays folded.
  std::optional<WidgetReport> files;
  int sinceClick = 1000;
  for (int look = 0; look < 80 && !files; ++look, ++sinceClick) {
    const auto now = user.report();
    const ShownWidget* title = now ? label(*now, name) : nullptr;
    if (now && label(*now, fileText)) {
      files = now;
    } else if (title && rowArrow(*now, *title) == "▸" && sinceClick >= 10) {
      DesktopUser::click(title->rect);
      sinceClick = 0;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  }
  if (!files) {
    auto failure = testing::AssertionFailure() << "the row does not show its files";
    if (const auto last = user.report()) {
      for (const auto& w : last->widgets)
        if (w.text.find(name) != std::string::npos)
          failure << "\n  " << w.className << " '" << w.text << "' flags " << w.flags << " at " << w.rect.x << ","
                  << w.rect.y << " " << w.rect.width << "x" << w.rect.height << " in window " << w.window
                  << ", on top there: " << DesktopUser::topWindowAt(w.rect.centerX(), w.rect.centerY());
      for (const auto& window : last->windows)
        failure << "\n  window " << window.id << " " << window.className << " '" << window.title << "' flags "
                << window.flags << " at " << window.rect.x << "," << window.rect.y << " " << window.rect.width << "x"
                << window.rect.height;
      failure << "\n  active window " << DesktopUser::activeWindow() << ", focus " << last->focusClass;
    }
    failure << "\n  screen: " << user.shot("row-without-files").string();
    return failure;
  }
  const auto& rect = label(*files, fileText)->rect;
  if (!DesktopUser::doubleClick(rect.centerX(), rect.centerY())) return testing::AssertionFailure() << "no double-click";
  return testing::AssertionSuccess();
}

// A movie whose pieces come slowly (one seeder sending 24 kB a second), played from the task list as
// soon as its download starts: the stream waits for them rather than failing, the awaited pieces are
// fetched first so that it opens long before the whole movie is there, and the window is titled with
// the file's name.
TEST_P(BTDesktop, AMoviePlayedWhileItDownloadsWaitsForItsPiecesAndIsTitledWithItsName) {
  if (!g_inNamespace) GTEST_SKIP() << "no private network namespace";
  PlayerSandbox box;
  const auto movie = makeSlowMovie(box);
  ASSERT_TRUE(movie) << "ffmpeg could not make the movie";
  zqtest::TorrentSeeder seeder;
  ASSERT_TRUE(seeder.seed(movie->torrent, movie->entries, (box.root() / "seed").string()));
  // The whole movie takes more than two minutes.
  seeder.setUploadRateLimit(24 * 1024);
  DesktopUser user(box);
  ASSERT_GT(startFresh(user, box, {movie->torrent.path}, {{"ZQ_BT_TEST_PEERS", seeder.endpoint()}}), 0);
  ASSERT_TRUE(downloadFromDialog(user, box));
  ASSERT_TRUE(playFromTaskList(user, "slow", SlowMovie::fileText));
  ASSERT_NE(zqtest::readFile(home / "Downloads" / "slow" / "slow.mp4"), movie->entries[0].contents)
      << "the movie came whole before it was played";
  ASSERT_TRUE(zqtest::waitFor([&] { return box.logHas("torrent://" + movie->torrent.hash + "/0"); })) << box.log();

  // While it waits, the window says it is buffering and how far, over the picture area; the share
  // grows as the pieces come.
  const std::string format = t("boxes.bt.play.buffering");
  const auto bufferingText = [&](const WidgetReport& r) -> std::string {
    const ShownWidget* w = r.widget("btBufferingLabel");
    return w && !w->has('h') ? w->text : std::string();
  };
  std::set<std::string> seen;
  bool inPicture = true;
  ASSERT_TRUE(zqtest::waitFor([&] {
    if (const auto r = user.report(); r && !bufferingText(*r).empty()) {
      seen.insert(bufferingText(*r));
      const ShownWidget* w = r->widget("btBufferingLabel");
      const zqtest::ShownWindow* window = r->window(w->window);
      if (!window || w->has('c') || w->rect.x < window->rect.x || w->rect.x + w->rect.width > window->rect.x + window->rect.width ||
          w->rect.y < window->rect.y || w->rect.y + w->rect.height > window->rect.y + window->rect.height)
        inPicture = false;
      if (seen.size() == 1) shot(user, "buffering");
    }
    return box.logHas("[EngineBox]onVideoHeader") && !seen.empty();
  })) << "no buffering progress was shown before the picture\n" << box.log();
  EXPECT_GE(seen.size(), 2u) << "the buffering progress did not change: " << (seen.empty() ? "" : *seen.begin());
  const std::string prefix = format.substr(0, format.find("%1"));
  for (const auto& text : seen) EXPECT_EQ(text.rfind(prefix, 0), 0u) << text;
  EXPECT_TRUE(inPicture) << "the buffering text is cut or lies outside the player window";

  // It plays once its pieces are there (at this rate it buffers again now and then), and nothing said
  // it could not be played.
  EXPECT_FALSE(box.logHas("medium failed")) << box.log();
  const auto titled = user.waitReport([&](const WidgetReport& r) {
    for (const auto& w : r.windows)
      if (w.title == "slow.mp4") return true;
    return false;
  });
  EXPECT_TRUE(titled) << "no window is titled with the file's name";
  shot(user, "playing-while-downloading");
  endPlayer(user);
}

// A torrent no peer sends: played from the task list, it waits, then its alert names the file (never
// the torrent:// address) and says no peer was found; the task stays in the list. Once a seeder comes,
// the same file plays.
TEST_P(BTDesktop, ATorrentWithNoPeerSaysSoNamingItsFileAndPlaysOnceASeederComes) {
  if (!g_inNamespace) GTEST_SKIP() << "no private network namespace";
  PlayerSandbox box;
  const auto movie = makeSlowMovie(box);
  ASSERT_TRUE(movie) << "ffmpeg could not make the movie";
  DesktopUser user(box);
  // The only peer it knows of never answers.
  ASSERT_GT(startFresh(user, box, {movie->torrent.path}, {{"ZQ_BT_TEST_PEERS", "127.0.0.1:9"}}), 0);
  ASSERT_TRUE(downloadFromDialog(user, box));
  ASSERT_TRUE(playFromTaskList(user, "slow", SlowMovie::fileText));

  // The read gives up after a minute without a peer: a longer wait than the helpers' own.
  const std::string reason = t("boxes.bt.play.nopeer");
  const auto alertText = [&](const WidgetReport& r) -> std::string {
    const zqtest::ShownWindow* alert = r.window("QMessageBox");
    if (!alert) return {};
    for (const auto* w : r.widgetsOf(alert->id))
      if (w->text.find(reason) != std::string::npos) return w->text;
    return {};
  };
  std::optional<WidgetReport> failed;
  for (int wait = 0; wait < 3 && !failed; ++wait) failed = user.waitReport([&](const WidgetReport& r) { return !alertText(r).empty(); });
  ASSERT_TRUE(failed) << "no alert says that no peer was found\n" << box.log();
  const std::string text = alertText(*failed);
  EXPECT_NE(text.find("slow.mp4"), std::string::npos) << text;
  EXPECT_EQ(text.find("torrent://"), std::string::npos) << text;
  EXPECT_FALSE(box.logHas("[EngineBox]onVideoHeader"));
  shot(user, "no-peer");
  ASSERT_TRUE(DesktopUser::key("Return"));
  ASSERT_TRUE(user.waitReport([](const WidgetReport& r) { return r.window("QMessageBox") == nullptr; })) << "the alert stays";
  // The window went back to its start; the download button at its edge shows the task still listed.
  if (const auto now = user.report(); !now || !label(*now, "slow")) {
    const auto edge = user.waitWidget("rightSideDownloadButton", [](const ShownWidget& w) { return !w.has('h'); });
    ASSERT_TRUE(edge) << "no download button: the task list is empty";
    ASSERT_TRUE(DesktopUser::click(edge->rect));
  }
  EXPECT_TRUE(user.waitReport([](const WidgetReport& r) { return label(r, "slow") != nullptr; })) << "the task left the list";

  // A seeder comes and finds the downloader; the file played again now plays.
  zqtest::TorrentSeeder seeder;
  ASSERT_TRUE(seeder.seed(movie->torrent, movie->entries, (box.root() / "seed").string()));
  ASSERT_TRUE(seeder.connectTo("127.0.0.1:6881"));
  ASSERT_TRUE(playFromTaskList(user, "slow", SlowMovie::fileText));
  EXPECT_TRUE(zqtest::waitFor([&] { return box.logHas("[EngineBox]onVideoHeader"); })) << box.log();
  endPlayer(user);
}

// A magnet link handed to the program on its command line opens its download dialog.
TEST_P(BTDesktop, AMagnetOnTheCommandLineOpensItsDownloadDialog) {
  if (!g_inNamespace) GTEST_SKIP() << "no private network namespace";
  PlayerSandbox box;
  const std::vector<zqtest::TorrentEntry> first{{{"first.mp4"}, randomBytes(3 * 16384, 31), {}}};
  zqtest::TorrentSeeder seeder;
  const auto one = zqtest::writeTorrentFile((box.root() / "first.torrent").string(), "first", first);
  ASSERT_TRUE(seeder.seed(one, first, (box.root() / "seed1").string()));
  DesktopUser user(box);
  const std::map<std::string, std::string> peers{{"ZQ_BT_TEST_PEERS", seeder.endpoint()}};
  ASSERT_GT(startFresh(user, box, {one.magnet() + "&dn=first"}, peers), 0);
  const auto dialogOf = [&](const std::string& name) {
    return user.waitReport([&](const WidgetReport& r) {
      if (!downloadNow(r)) return false;
      for (const auto* w : r.widgetsOf(downloadNow(r)->window))
        if (w->text == name) return true;
      return false;
    });
  };
  EXPECT_TRUE(dialogOf("first")) << "a magnet link on the command line did not open its dialog\n" << box.log();
  shot(user, "command-line-magnet");

  endPlayer(user);
}

// An address far longer than any screen, from the command line: its alert stays inside the screen.
TEST_P(BTDesktop, AnAlertAboutAVeryLongAddressFitsTheScreen) {
  PlayerSandbox box;
  DesktopUser user(box);
  // Folders of a few letters each: the text may break at every "/", so it could fill many lines.
  std::string address = "http://127.0.0.1:9/";
  while (address.size() < 100000) address += "films-" + std::to_string(address.size()) + "/";
  address += "clip.mp4";
  ASSERT_GT(startFresh(user, box, {address}), 0);
  const auto alert = user.waitReport([](const WidgetReport& r) { return r.window("QMessageBox") != nullptr; });
  ASSERT_TRUE(alert) << "no alert\n" << box.log().substr(0, 4000);
  const zqtest::ShownWindow* shown = alert->window("QMessageBox");
  shot(user, "long-address-alert");
  EXPECT_GE(shown->rect.y, 0);
  EXPECT_LE(shown->rect.y + shown->rect.height, 800) << "the alert is " << shown->rect.height << " high";
  EXPECT_LE(shown->rect.x + shown->rect.width, 1280) << "the alert is " << shown->rect.width << " wide";
  EXPECT_GE(shown->rect.x, 0);
  endPlayer(user);
}

INSTANTIATE_TEST_SUITE_P(Languages, BTDesktop, zqtest::desktopLanguages(), zqtest::desktopLanguageName);

}  // namespace

int main(int argc, char** argv) { return zqtest::runInPrivateNamespace(argc, argv, &g_inNamespace, "the torrent tests"); }
