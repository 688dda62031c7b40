#pragma once
// One player window for the playlist tests: the real facade in front of an engine box that
// records what reaches it and reports the medium it was asked to play, the real open-file box,
// the playlist box with its panel, and stand-ins for the right-side container and the play-mode
// role, all on the real bus and the real defaults of a private folder.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Business/Player/Boxes/ControlBar/ZQPlayerControlBox.h"
#include "Business/Player/Boxes/ControlBar/tests/ControlBarTestSupport.h"
#include "Business/Player/Boxes/PlayList/ZQPlayerPlayListBox.h"
#include "Business/Player/PlayList/Model/ZQPlayMode.h"
#include "Business/Protocols/ZQPlayerPlayModeBoxInterface.h"
#include "Business/Protocols/ZQPlayerRightSideContainerBoxInterface.h"
#include "Foundation/UIKit/Button/ZQButton.h"

class PlayListEngine : public RecordingEngineBox {
 public:
  // The medium becomes the engine's current one, as an opened file does.
  void playPath(const std::string& path, bool add) override {
    RecordingEngineBox::playPath(path, add);
    url = QUrl::fromLocalFile(QString::fromStdString(path));
    addToPlayList = add;
    running = true;
  }
  bool shouldAddMediaToPlayList() const override { return addToPlayList; }
  void requestPlaylistThumbnail(const std::string& path, int32_t ms) override {
    thumbnails.push_back(path + "@" + std::to_string(ms));
  }
  void updateFloatingPlaylistMenu(const std::shared_ptr<ZQPlayerBoxManager>&) override { calls.push_back("menu"); }
  bool addToPlayList = false;
  std::vector<std::string> thumbnails;
};

class RecordingContainer : public ZQPlayerRightSideContainerBoxInterface {
 public:
  void registerContentView(ZQPlayerRightSideContentViewProtocol* view) override { registered = view; }
  void showContentView(ZQPlayerRightSideContentViewProtocol* view) override {
    view->setIsShowing(true);
    view->contentViewDidShow();
    calls.push_back("show");
  }
  void hideContentView(ZQPlayerRightSideContentViewProtocol* view) override {
    view->setIsShowing(false);
    view->contentViewDidHide();
    calls.push_back("hide");
  }
  void hideCurrentContentView() override {}
  ZQPlayerRightSideContentViewProtocol* registered = nullptr;
  std::vector<std::string> calls;
};

// The play-mode role: its presence makes the shared play mode apply; it hands out plain buttons.
class PlayModeRole : public ZQPlayerPlayModeBoxInterface {
 public:
  ZQButton* modeButton() override { return new ZQButton(); }
};

// Empties the shared default list and every playlist key of the standard defaults.
void resetPlaylistStore();
// Creates empty files with these names in the folder; answers their paths.
std::vector<std::string> makeFiles(const std::filesystem::path& folder, const std::vector<std::string>& names);
// The names of a list of entries, in order.
std::vector<std::string> namesOf(const ZQPlayerPlayListItems& items);
// The default list as stored now (after every pending write), read back from the stored JSON.
ZQPlayerPlayListItems storedDefaultList();
// The text stored as data under a key of the standard defaults.
std::optional<std::string> storedJsonText(const std::string& key);

struct PlayListWindow {
  // withPlayMode: a play-mode role is on the bus, so that the user's play mode applies.
  explicit PlayListWindow(bool withPlayMode = true);
  ~PlayListWindow();

  // The engine reports the medium it plays as ready (duration from the engine object).
  void prepare(int64_t durationMs = 60000);
  // The medium ends by itself: the end, the stop that follows, then the end's last word.
  void endMedium();
  void progress(int64_t ms);
  // The play calls the engine got, as paths.
  std::vector<std::string> played() const;
  bool press(const ZQPlayerHardwareEvent::KeyCodes& keys);
  ZQPlayerPlayListView* panel() const { return box->playListView(); }

  ControlTestWindow window;
  std::shared_ptr<PlayListEngine> engine;
  std::shared_ptr<ZQPlayerControlBox> facade;
  std::shared_ptr<RecordingContainer> container;
  std::shared_ptr<ZQPlayerPlayListBox> box;
  std::shared_ptr<PlayModeRole> playModeRole;
  std::vector<std::string> confirmations;
  std::vector<std::string> alerts;
  bool confirmAnswer = true;
};
