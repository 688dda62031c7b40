#pragma once
// The subtitle sources of one player window: the medium's own tracks, files beside a local
// medium with its base name, files a search downloaded, and a file the user chose. It asks the
// window's engine to load them, records the list index each file received, switches the engine
// to the right one and tells the user when a search has finished. Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QUrl>

#include "Business/Player/Boxes/SubTitle/ZQPlayerSubtitleNotifier.h"
#include "Business/Protocols/ZQPlayerEngineBoxInterface.h"

class ZQPlayerBoxManager;

class ZQPlayerSubtitleLoaderDelegate {
 public:
  virtual ~ZQPlayerSubtitleLoaderDelegate() = default;
  // Loaded subtitles changed the engine's list: the delegate reads it back into the loader.
  virtual void onSubtitleLoaded() = 0;
};

class ZQPlayerSubtitleLoader : public ZQPlayerEngineBoxInterface::SubtitleLoader {
 public:
  static constexpr const char* kSuccessIdentifier = "kSubTitleDownloadSuccessIdentifier-";
  static constexpr const char* kFailIdentifier = "kSubTitleDownloadFailIdentifier-";
  // Same-name indexes at or above this count as this when looking for the lowest.
  static constexpr long kLowestIndexStart = 10000;

  ZQPlayerSubtitleLoader();

  const std::string kPrefKeySubtitleLocationValue = "subtitlePath";
  const std::string kPrefKeySubtitleAutoSearch = "subtitleAutoSearch";

  void setBoxManager(const std::shared_ptr<ZQPlayerBoxManager>& boxManager);
  std::shared_ptr<ZQPlayerBoxManager> boxManager() const { return boxManager_.lock(); }
  std::weak_ptr<ZQPlayerSubtitleLoaderDelegate> delegate;
  // Where search results are told; a notice in the window unless replaced.
  std::shared_ptr<ZQPlayerSubtitleNotifier> notifier;

  // ZQPlayerEngineBoxInterface::SubtitleLoader
  std::string kPrefKeySubtitleLocation() const override { return kPrefKeySubtitleLocationValue; }
  int32_t selectedFirstIndex() const override { return selectedFirstIndex_; }
  void setSelectedFirstIndex(int32_t index) override { selectedFirstIndex_ = index; }
  int32_t selectedSecondIndex() const override { return selectedSecondIndex_; }
  void setSelectedSecondIndex(int32_t index) override { selectedSecondIndex_ = index; }
  std::vector<std::string> titleList() const override { return titleList_; }
  void setInnerSubtitlesCount(long count) override { innerSubtitlesCount_ = count; }
  std::vector<std::string> sameNameSubtitles() const override { return sameNameSubtitles_; }
  std::vector<std::string> downloadSubtitles() const override { return downloadSubtitles_; }
  std::optional<std::string> forceloadSubtitle() const override { return forceloadSubtitle_; }
  long forceloadSubtitleIndex() const override { return forceloadSubtitleIndex_; }

  void setTitleList(std::vector<std::string> titles) { titleList_ = std::move(titles); }
  long innerSubtitlesCount() const { return innerSubtitlesCount_; }
  const std::map<std::string, long>& sameNameSubtitlesIndex() const { return sameNameSubtitlesIndex_; }
  const std::map<std::string, long>& downloadSubtitlesIndex() const { return downloadSubtitlesIndex_; }
  const std::optional<std::string>& downloadMediaUrl() const { return downloadMediaUrl_; }
  bool isDownloading() const { return isDownloading_; }
  bool isUserTrigger() const { return isUserTrigger_; }

  // Clears everything that belongs to one source.
  void resetLoadStatus();
  // Starts a search unless one runs; a result already held is told again at once.
  void downloadSubtitles(bool userTriggered);
  void onDownloadFinished(const std::vector<std::string>& files);
  // A notification of this window was clicked (by its action button when asked).
  void onNotificationClick(const std::string& identifier, bool actionButton);
  void loadInnerSubtitles();
  void checkSameNameSubtitles();
  void onSubtitleLoadFinished(bool success, const std::string& path, const std::string& title);
  void forceOpenSubtitle(const std::string& path);

  void loadSameNameSubtitles();
  void loadDownloadSubtitles();
  void loadForceloadSubtitle();
  // Without a path: the lowest index loaded so far.
  bool switchSameNameSubtitles(const std::optional<std::string>& path = std::nullopt);
  bool switchDownloadSubtitles(const std::optional<std::string>& path = std::nullopt);
  bool switchToForceloadSubtitle();
  // The first engine box's medium when it is a local file.
  std::optional<QUrl> currentMediaFileURL() const;

  // The candidate paths beside a medium at the path, in extension order; empty when the path
  // gives no folder or base name. Only files that exist are kept.
  static std::vector<std::string> sameNameCandidates(const std::string& mediaPath);

 private:
  std::shared_ptr<ZQPlayerEngineBoxInterface> firstEngine() const;
  template <class F>
  void eachEngine(F&& block) const;
  std::optional<std::string> currentMediaURLText() const;
  bool belongsToCurrentMedium() const;
  std::string windowId() const;
  void notifyLoaded();
  bool switchTo(const char* kind, const std::vector<std::string>& list, const std::map<std::string, long>& indexes,
                const std::optional<std::string>& path);
  void show(const ZQPlayerSubtitleNotification& notification);

  std::weak_ptr<ZQPlayerBoxManager> boxManager_;
  int32_t selectedFirstIndex_ = -1;
  int32_t selectedSecondIndex_ = -1;
  bool isUserTrigger_ = false;
  bool isDownloading_ = false;
  std::vector<std::string> titleList_;
  long innerSubtitlesCount_ = -1;
  std::vector<std::string> sameNameSubtitles_;
  std::map<std::string, long> sameNameSubtitlesIndex_;
  std::optional<std::string> downloadMediaUrl_;
  std::vector<std::string> downloadSubtitles_;
  std::map<std::string, long> downloadSubtitlesIndex_;
  long forceloadSubtitleIndex_ = -1;
  std::optional<std::string> forceloadSubtitle_;
};
