#pragma once
// Joins one player window to the torrent tasks: owns the window's task list panel, plays a task's
// file in the window (from disk when it is finished, else as the torrent stream
// "torrent://<hash>/<file index>"), stops that playback when its task or file goes away, starts
// tasks marked to play at once, asks the engine for task states on its timer and reloads the panel
// on every engine alert. Main thread only.
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Business/Player/Boxes/BT/DownLoadList/View/ZQPlayerBTTaskListView.h"
#include "Business/Player/Boxes/BT/ZQPlayerBTTaskEvent.h"
#include "Business/Player/Boxes/BT/ZQPlayerBTTaskItem.h"
#include "Business/Protocols/ZQPlayerEngineBoxInterface.h"

class ZQPlayerBoxManager;
class ZQPlayerUIManager;

class ZQPlayerBTTaskListController : public ZQPlayerBTTaskEvent,
                                     public ZQPlayerBTTaskListViewDelegate,
                                     public ZQPlayerEngineBoxInterface::BTTaskListMarks,
                                     public std::enable_shared_from_this<ZQPlayerBTTaskListController> {
 public:
  static constexpr const char* TAG = "[BT]";
  // How often the task states are asked for while a task is unfinished.
  static constexpr int kStateIntervalMs = 3000;

  // Makes the panel, registers it with the window's right-side container and the controller on
  // the global alert key.
  static std::shared_ptr<ZQPlayerBTTaskListController> make(const std::shared_ptr<ZQPlayerBoxManager>& boxManager,
                                                           const std::shared_ptr<ZQPlayerUIManager>& UIManager);
  ~ZQPlayerBTTaskListController() override;

  // The torrent stream text of a file: "torrent://", the hash as stored, "/", the decimal index.
  static std::string torrentStreamURL(const std::string& btHash, std::int32_t fileIndex);
  // Hash and index text of a torrent stream text: after the last "//", split at "/", first and
  // last pieces.
  static std::pair<std::string, std::string> hashAndIndex(const std::string& text);
  // The decimal int32 of an index text, none for anything else.
  static std::optional<std::int32_t> indexNumber(const std::string& text);

  void playTask(const ZQPlayerBTTaskItemPtr& task, std::int32_t fileIndex) override;
  void stopPlaybackIfFileGone();
  void playImmediatelyIfNeeded();
  void onTimerTick();
  void queryState();
  void onAlert(std::int32_t type, const std::shared_ptr<Corvex::BTAlertObject>& alert) override;
  // The name of the task file a torrent stream URL points to; none for other URLs.
  std::optional<std::string> fileName(const QUrl& torrentURL) const { return torrentFileName(torrentURL); }
  // The same from the shared task list, for whoever names a medium without a window at hand.
  static std::optional<std::string> torrentFileName(const QUrl& torrentURL);

  void taskListViewDidShow() override {}
  void taskListViewDidHide() override {}

  // BTTaskListMarks: what the engine box compares and clears.
  std::optional<std::string> currentPlayURLString() const override { return currentPlayURLString_; }
  void setCurrentPlayURLString(std::optional<std::string> value) override { currentPlayURLString_ = std::move(value); }
  std::optional<std::string> currentPlayTorrentShortURLString() const { return currentPlayTorrentShortURLString_; }
  void setCurrentPlayTorrentShortURLString(std::optional<std::string> value) override {
    currentPlayTorrentShortURLString_ = std::move(value);
  }
  void clearPlayMarks() override;

  ZQPlayerBTTaskListView* listView() const { return listView_.data(); }
  std::shared_ptr<ZQPlayerBoxManager> boxManager() const { return boxManager_.lock(); }
  // The state timer: made by the torrent box once, stopped with the controller (its window).
  QTimer* timer() const { return timer_.get(); }
  void startTimer();

  // How long the first play waits for a newly created engine object.
  static constexpr int kFirstPlayDelayMs = 500;

 private:
  ZQPlayerBTTaskListController() = default;
  void sendPlay(const std::string& text);

  std::weak_ptr<ZQPlayerBoxManager> boxManager_;
  std::weak_ptr<ZQPlayerUIManager> UIManager_;
  // Parentless: a right-side panel that registered it keeps it; without one it is ours.
  QPointer<ZQPlayerBTTaskListView> listView_;
  bool ownsListView_ = false;
  std::unique_ptr<QTimer> timer_;
  std::optional<std::string> currentPlayURLString_;
  std::optional<std::string> currentPlayTorrentShortURLString_;
};
