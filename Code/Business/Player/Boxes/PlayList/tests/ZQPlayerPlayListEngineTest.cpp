// The playlist box in a window whose box manager makes the real engine box (over the scriptable
// engine), the real facade and the real open-file box: a folder opened plays its first medium,
// each end plays the next, and a medium played again resumes where it was left.
#include <sys/stat.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include <QMessageBox>
#include <unistd.h>

#include "Foundation/UIKit/Style/ZQUIKitStyle.h"

#include "Business/Player/Boxes/ControlBar/ZQPlayerControlBox.h"
#include "Business/Player/Boxes/OpenFile/ZQPlayerOpenFileBox.h"
#include "Business/Player/Boxes/PlayList/ZQPlayerPlayListBox.h"
#include "Business/Player/Boxes/PlayerEngine/tests/EngineBoxTestSupport.h"
#include "Business/Player/Boxes/RightSideContainer/ZQPlayerRightSideContainerBox.h"
#include "Business/Player/Boxes/RightSideContainer/ZQPlayerRightSideSlide.h"
#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Player/PlayList/Model/ZQPlayerPlayListManager.h"
#include "Platform/Application/FileNames.h"
#include "zqtest/TempDir.h"

namespace {

using Names = std::vector<std::string>;

class PlayListWithEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    ZQClassRegistry::registerClass<ZQPlayerControlBox>("ZQPlayerControlBox");
    ZQClassRegistry::registerClass<ZQPlayerOpenFileBox>("ZQPlayerOpenFileBox");
    ZQClassRegistry::registerClass<ZQPlayerPlayListBox>("ZQPlayerPlayListBox");
    ZQClassRegistry::registerClass<ZQPlayerRightSideContainerBox>("ZQPlayerRightSideContainerBox");
    ZQPlayerOpenFileBox::alertPresenter() = [](const QString&) {};
    environment.defaults().set("recordPlaybackTime", true);
    auto list = ZQPlayerPlayListManager::shared().defaultDataSource();
    bool loaded = false;
    list->loadPlayList([&] { loaded = true; });
    settleUntil([&] { return loaded; });
    list->removeAll();
    window = std::make_unique<EngineTestWindow>();
    for (const auto& made : window->boxManager->boxArray()) made->boxLoadView();
    box = ZQDelegateManager::first<ZQPlayerPlayListBoxInterface>(window->id);
    openFile = std::dynamic_pointer_cast<ZQPlayerOpenFileBox>(
        ZQDelegateManager::first<ZQPlayerOpenFileBoxInterface>(window->id));
  }
  void TearDown() override { window.reset(); }

  std::string playingPath() const {
    auto fakes = Corvex::FakeCorvex::made();
    return fakes.empty() ? std::string() : fakes.back()->currentPath();
  }
  std::vector<std::string> makeFolder(const Names& names) {
    std::vector<std::string> paths;
    for (const auto& name : names) {
      std::ofstream(dir.path() / name) << "x";
      paths.push_back((dir.path() / name).string());
    }
    return paths;
  }

  EngineTestEnvironment environment;
  zqtest::TempDir dir;
  std::unique_ptr<EngineTestWindow> window;
  std::shared_ptr<ZQPlayerPlayListBoxInterface> box;
  std::shared_ptr<ZQPlayerOpenFileBox> openFile;
};

TEST_F(PlayListWithEngine, AnOpenedFolderPlaysThroughAndResumes) {
  ASSERT_TRUE(box && box->playListView());
  ASSERT_TRUE(openFile);
  const auto paths = makeFolder({"b.mp4", "c.mp4", "a.mp4"});
  openFile->openFiles({dir.path().string()});
  ASSERT_TRUE(settleUntil([&] { return playingPath() == paths[2] && box->currentPlayItem(); }));
  auto list = ZQPlayerPlayListManager::shared().defaultDataSource();
  Names names;
  for (const auto& item : list->itemList()) names.push_back(item->fileName());
  EXPECT_EQ(names, (Names{"a.mp4", "b.mp4", "c.mp4"}));

  EXPECT_EQ(box->playListView()->tableView()->rowCount(), 3);

  // The end of a medium plays the next one (a window without a play-mode box repeats the list).
  window->fake()->advance(60000);
  ASSERT_TRUE(settleUntil([&] { return playingPath() == paths[0]; }));
  ASSERT_TRUE(settleUntil([&] { return box->currentPlayItem() && box->currentPlayItem()->fileName() == "b.mp4"; }));
  EXPECT_EQ(list->itemList()[0]->playbackTime(), 0);

  // Twelve seconds in, then away and back: b resumes at the position it reached.
  window->fake()->advance(12000);
  settleUntil([&] { return box->currentPlayItem()->playbackTime() >= 12000; });
  auto facade = ZQDelegateManager::first<ZQPlayerControlBoxInterface>(window->id);
  facade->play(paths[1], true);
  ASSERT_TRUE(settleUntil([&] { return playingPath() == paths[1] && box->currentPlayItem() &&
                                       box->currentPlayItem()->fileName() == "c.mp4"; }));
  facade->play(paths[0], true);
  ASSERT_TRUE(settleUntil([&] { return playingPath() == paths[0] && box->currentPlayItem() &&
                                       box->currentPlayItem()->fileName() == "b.mp4"; }));
  // The resume lands on the stored position: an accurate seek.
  ASSERT_TRUE(settleUntil([&] { return window->fake()->called("seek:12000:1"); }));
}

TEST_F(PlayListWithEngine, TheDKeyShowsAndHidesThePanelInTheRightSidePanel) {
  ASSERT_TRUE(box->playListView());
  auto press = [&](const ZQPlayerHardwareEvent::KeyCodes& keys) {
    bool handled = false;
    ZQDelegateManager::notify<ZQPlayerHardwareEvent>(
        window->id, [&](ZQPlayerHardwareEvent& l) { handled = l.virtualKeyDownWithFlagKeyCode(keys) || handled; });
    ZQPlayerRightSideSlide::finishAll();
    return handled;
  };
  EXPECT_TRUE(press({2}));
  ASSERT_TRUE(settleUntil([&] { return box->playListView()->isShowing(); }));
  // The panel joined the window's layers.
  EXPECT_TRUE(box->playListView()->parentWidget());
  EXPECT_TRUE(press({2}));
  EXPECT_TRUE(settleUntil([&] { return !box->playListView()->isShowing(); }));
}

}  // namespace

namespace {

class PlayListFailures : public PlayListWithEngine {
 protected:
  ZQPlayerPlayListBox& playlist() const { return *std::dynamic_pointer_cast<ZQPlayerPlayListBox>(box); }
  // Lets the medium that plays run on until the condition holds (its end comes on the way).
  bool playToTheEnd(const std::function<bool()>& condition) {
    auto engine = window->fake();
    return settleUntil([&] {
      engine->advance(5000);
      return condition();
    });
  }
};

TEST_F(PlayListFailures, AFailedMediumIsNamedWithItsReasonAndTheListGoesOnPastIt) {
  std::vector<std::string> alerts;
  ZQPlayerPlayListBox::alertPresenter() = [&](const QString& message) { alerts.push_back(message.toStdString()); };
  const auto paths = makeFolder({"a.mp4", "b.mp4", "c.mp4"});
  openFile->openFiles({dir.path().string()});
  ASSERT_TRUE(settleUntil([&] { return playingPath() == paths[0] && box->currentPlayItem(); }));
  window->fake()->failPathsContaining("b.mp4");

  // The end of a moves to b, which fails: the alert names b and why; the list goes on to c.
  ASSERT_TRUE(playToTheEnd([&] { return playingPath() == paths[2]; })) << playingPath();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_NE(alerts[0].find("b.mp4"), std::string::npos) << alerts[0];
  EXPECT_NE(alerts[0].find(ZQPlayerPlayListBox::failureReason(QUrl::fromLocalFile(QString::fromStdString(paths[1])))
                               .toStdString()),
            std::string::npos);

  // Chosen by hand, b fails again; Next-by-advance moves past it to c instead of retrying it.
  auto facade = ZQDelegateManager::first<ZQPlayerControlBoxInterface>(window->id);
  facade->play(paths[0], true);
  ASSERT_TRUE(settleUntil([&] { return playingPath() == paths[0] && box->currentPlayItem(); }));
  facade->play(paths[1], true);
  ASSERT_TRUE(settleUntil([&] { return playingPath() == paths[2]; })) << playingPath();
  EXPECT_EQ(alerts.size(), 2u);
  ZQPlayerPlayListBox::alertPresenter() = nullptr;
}

TEST_F(PlayListFailures, EveryEntryFailingStopsTheAdvanceAfterOneRound) {
  std::vector<std::string> alerts;
  ZQPlayerPlayListBox::alertPresenter() = [&](const QString& message) { alerts.push_back(message.toStdString()); };
  const auto paths = makeFolder({"a.mp4", "b.mp4"});
  openFile->openFiles({dir.path().string()});
  ASSERT_TRUE(settleUntil([&] { return playingPath() == paths[0] && box->currentPlayItem(); }));
  window->fake()->failPathsContaining(".mp4");
  ZQDelegateManager::first<ZQPlayerControlBoxInterface>(window->id)->play(paths[1], true);
  ASSERT_TRUE(settleUntil([&] { return alerts.size() >= 2; }));
  const auto quietUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  settleUntil([&] { return std::chrono::steady_clock::now() > quietUntil; });
  EXPECT_EQ(alerts.size(), 2u) << "a list of failing media does not go round for ever";
  ZQPlayerPlayListBox::alertPresenter() = nullptr;
}

TEST_F(PlayListFailures, TheWindowsAlertOfAnAdvancedMediumClosesWhenTheNextOnePlays) {
  ZQPlayerPlayListBox::alertPresenter() = nullptr;  // the real alert, owned by the window
  QWidget* owner = window->container->window();
  auto alertsOfWindow = [&] { return owner->findChildren<QMessageBox*>().size(); };
  const auto paths = makeFolder({"a.mp4", "b.mp4", "c.mp4"});
  openFile->openFiles({dir.path().string()});
  ASSERT_TRUE(settleUntil([&] { return playingPath() == paths[0] && box->currentPlayItem(); }));
  window->fake()->failPathsContaining("b.mp4");

  // Moved to by the end of a: b's alert goes once c plays.
  ASSERT_TRUE(playToTheEnd([&] { return playingPath() == paths[2] && box->currentPlayItem(); }));
  EXPECT_TRUE(settleUntil([&] { return alertsOfWindow() == 0 && playlist().failureAlert() == nullptr; }))
      << "the alert stayed after the next medium started";

  // Chosen by the user: b's alert stays for the user to read, over its own window.
  auto facade = ZQDelegateManager::first<ZQPlayerControlBoxInterface>(window->id);
  facade->play(paths[1], true);
  ASSERT_TRUE(settleUntil([&] { return playingPath() == paths[2] && box->currentPlayItem(); }));
  ASSERT_NE(playlist().failureAlert(), nullptr);
  EXPECT_EQ(playlist().failureAlert()->parentWidget(), owner) << "the alert belongs to its window";
  EXPECT_EQ(playlist().failureAlert()->windowModality(), Qt::WindowModal);
  playlist().failureAlert()->close();
}

TEST(PlayListFailureReason, EachCauseIsSaidInWords) {
  zqtest::TempDir dir;
  const std::string media = dir.write("clip.mp4", std::string("\0\0\0\x18" "ftypisom", 12));
  const std::string text = dir.write("notes.mp4", "just some words");
  const std::string locked = dir.write("locked.mp4", "x");
  std::filesystem::permissions(locked, std::filesystem::perms::none);
  // Opening a FIFO would wait for a writer: the reason must come without opening it.
  const std::string fifo = dir.str() + "/pipe.mp4";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    QUrl url;
    const char* key;
  };
  const std::vector<Case> cases = {
      {QUrl::fromLocalFile(QString::fromStdString(dir.str() + "/gone.mp4")), "boxes.playlist.failed.notfound"},
      {QUrl::fromLocalFile(QString::fromStdString(text)), "boxes.playlist.failed.notmedia"},
      {QUrl::fromLocalFile(QString::fromStdString(media)), "boxes.playlist.failed.damaged"},
      {QUrl::fromLocalFile(QString::fromStdString(dir.str())), "boxes.playlist.failed.unreadable"},
      {QUrl("http://127.0.0.1:9/stream.m3u8"), "boxes.playlist.failed.stream"},
      {QUrl::fromLocalFile(QString::fromStdString(fifo)), "boxes.playlist.failed.notfile"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ZQPlayerPlayListBox::failureReason(c.url), ZQUIKitStyle::localized(c.key, c.key)) << c.key;
  }
  if (::geteuid() != 0) {
    EXPECT_EQ(ZQPlayerPlayListBox::failureReason(QUrl::fromLocalFile(QString::fromStdString(locked))),
              ZQUIKitStyle::localized("boxes.playlist.failed.unreadable", ""));
  }
  std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
  EXPECT_NE(ZQPlayerPlayListBox::failureMessage(QUrl::fromLocalFile(QString::fromStdString(text))).indexOf("notes.mp4"), -1);
  // A name that is not UTF-8 is found by its bytes, and shown with the replacement character.
  const std::string bytes = dir.write("words-\xff.mp4", "just some words");
  const QUrl byteName = QUrl::fromLocalFile(zq::platform::fileNameFromBytes(bytes));
  EXPECT_EQ(ZQPlayerPlayListBox::failureReason(byteName), ZQUIKitStyle::localized("boxes.playlist.failed.notmedia", ""));
  EXPECT_NE(ZQPlayerPlayListBox::failureMessage(byteName).indexOf(QStringLiteral("words-\uFFFD.mp4")), -1)
      << ZQPlayerPlayListBox::failureMessage(byteName).toStdString();
}

}  // namespace
