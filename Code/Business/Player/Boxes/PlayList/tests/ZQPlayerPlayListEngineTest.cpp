// The playlist box in a window whose box manager makes the real engine box (over the scriptable
// engine), the real facade and the real open-file box: a folder opened plays its first medium,
// each end plays the next, and a medium played again resumes where it was left.
#include <gtest/gtest.h>

#include <fstream>

#include "Business/Player/Boxes/ControlBar/ZQPlayerControlBox.h"
#include "Business/Player/Boxes/OpenFile/ZQPlayerOpenFileBox.h"
#include "Business/Player/Boxes/PlayList/ZQPlayerPlayListBox.h"
#include "Business/Player/Boxes/PlayerEngine/tests/EngineBoxTestSupport.h"
#include "Business/Player/Boxes/RightSideContainer/ZQPlayerRightSideContainerBox.h"
#include "Business/Player/Boxes/RightSideContainer/ZQPlayerRightSideSlide.h"
#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Player/PlayList/Model/ZQPlayerPlayListManager.h"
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
  ASSERT_TRUE(settleUntil([&] { return window->fake()->called("seek:12000:0"); }));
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
