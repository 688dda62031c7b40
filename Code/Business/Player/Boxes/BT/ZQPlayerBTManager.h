#pragma once
// The one place where the application talks to the torrent engine: it creates and starts the
// engine, turns .torrent files and magnet links into tasks of the task list, pauses, resumes and
// deletes them, waits for the metadata of magnet links, and hands every engine alert to the
// task list controllers. Called on the main thread; engine alerts are moved there, in order.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Business/Player/Boxes/BT/ZQPlayerBTTaskItem.h"
#include "Corvex/AppleQuillet.h"
#include "Foundation/UIKit/Alert/ZQAlert.h"

class ZQPlayerBTTaskListManager;

class ZQPlayerBTManager : public Corvex::BTAlertDelegator, public std::enable_shared_from_this<ZQPlayerBTManager> {
 public:
  static constexpr const char* TAG = "[BT]";

  struct Options {
    Corvex::QuilletSettings settings;
    std::string resumePath;
    std::string deviceId;
    std::chrono::milliseconds metadataTimeout{10000};
  };

  // The process-wide manager over the standard task list, created on first use.
  static std::shared_ptr<ZQPlayerBTManager> shared();
  static bool isCreated();
  // One slot, called with the engine object as soon as the shared manager made it.
  static std::function<void(std::shared_ptr<Corvex::AppleQuillet>)>& quilletCreatedHandler();
  static void ensureStarted();
  // The options of the shared manager: the documents folder's "resumeFiles/", the device id.
  static Options defaultOptions();

  // A manager of its own over the given store (tests, tools); it is started.
  static std::shared_ptr<ZQPlayerBTManager> make(ZQPlayerBTTaskListManager& store, Options options);
  ~ZQPlayerBTManager() override;

  std::shared_ptr<Corvex::AppleQuillet> quillet() const { return quillet_; }

  // Shows the alert of a localisation key; a test puts a recorder in its place.
  using AlertPresenter = std::function<void(const std::string& key, ZQAlertStyle style)>;
  AlertPresenter alertPresenter;

  void start();
  void resumeTask(const ZQPlayerBTTaskItemPtr& task);
  void setTask(const ZQPlayerBTTaskItemPtr& task, bool paused);
  ZQPlayerBTTaskItemPtr setFileDownloadTypes(const Corvex::BTTorrentInfo& info, const std::string& savePath,
                                             const std::vector<std::int32_t>& selectedIndexes);
  void downloadTorrent(const std::string& torrentPath, const std::string& savePath,
                       const std::vector<std::int32_t>& selectedIndexes, bool downloadNow);
  // A new file choice for a torrent task, whether or not its .torrent file is still there (the
  // engine holds the metadata, or has it in its resume data). False, after an error alert, when
  // the engine knows the task's hash neither way.
  bool changeTorrentTaskSelection(const ZQPlayerBTTaskItemPtr& task, const std::vector<std::int32_t>& selectedIndexes,
                                  bool downloadNow);
  void downloadMagnet(const std::string& magnet, const std::string& savePath,
                      const std::vector<std::int32_t>& selectedIndexes, bool downloadNow, bool moveToFront,
                      bool playImmediately);
  void parseMagnet(const std::string& magnet, const std::string& savePath,
                   std::function<void(std::shared_ptr<Corvex::BTTorrentInfo>)> completion,
                   std::function<void(const std::string& hash)> failure);
  void addSeekingMagnetTask(const std::string& hash, const std::string& magnet, const std::string& savePath,
                            const std::optional<std::vector<std::int32_t>>& selectedIndexes, bool downloadNow,
                            bool playImmediately);
  void cancelMagnet(const std::string& hash, const std::shared_ptr<Corvex::BTTorrentInfo>& info,
                    const std::string& savePath);
  void deleteTask(const ZQPlayerBTTaskItemPtr& task);
  std::shared_ptr<Corvex::BTTorrentInfo> torrentInfo(const std::string& hashOrPath);

  // From the engine's alert thread: the handling runs later on the main thread.
  void onAlert(std::int32_t type, std::shared_ptr<Corvex::BTAlertObject> alert) override;

  // The text of a magnet link as the engine and the task keep it: the whole link, trackers and name included.
  static std::string magnetKey(const std::string& magnet);
  // The magnet link's key as an address, when it parses as one.
  static std::optional<QUrl> magnetURL(const std::string& key);

 private:
  ZQPlayerBTManager(ZQPlayerBTTaskListManager& store, Options options);
  void create();
  void handleAlert(std::int32_t type, const std::shared_ptr<Corvex::BTAlertObject>& alert);
  void transferSeekingMagnetTask(const std::string& hash);
  void runWaiters(const std::string& hash, bool received);
  std::vector<std::int32_t> videoSelection(const std::string& hash);
  void showAlert(const std::string& key, ZQAlertStyle style);
  // Drops a torrent from the engine when no task holds it.
  void dropOrphan(const std::string& hash);

  // What the engine calls: it holds the manager only weakly, so the manager is never let go
  // on the engine's thread.
  struct AlertForwarder;
  static void postAlert(const std::weak_ptr<ZQPlayerBTManager>& manager, std::int32_t type,
                        std::shared_ptr<Corvex::BTAlertObject> alert);

  ZQPlayerBTTaskListManager& store_;
  Options options_;
  std::shared_ptr<AlertForwarder> forwarder_;
  std::shared_ptr<Corvex::AppleQuillet> quillet_;
  bool resumed_ = false;

  // Pending metadata look-ups: every waiter of a hash keeps its own time-out.
  struct Waiter {
    std::uint64_t id;
    std::function<void(bool)> continuation;
  };
  std::map<std::string, std::vector<Waiter>> metadataReceivedBlockMap_;
  std::uint64_t nextWaiterId_ = 1;
};
