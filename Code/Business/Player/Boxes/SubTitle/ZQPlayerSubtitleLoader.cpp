// The subtitle loader: finding, loading, index bookkeeping and switching of one window's
// subtitle files, and the news of a finished search.
#include "Business/Player/Boxes/SubTitle/ZQPlayerSubtitleLoader.h"

#include <algorithm>
#include <filesystem>

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "Foundation/Util/FileTypes/ZQSupportFileUtil.h"
#include "Foundation/Util/Log/ZQLog.h"
#include "Platform/Resources/LocalizedStrings.h"

namespace {

void log(const std::string& message) { ZQLog::log(2, "subtitle", message); }

std::string joined(const std::vector<std::string>& list) {
  std::string text;
  for (const auto& item : list) text += (text.empty() ? "" : ",") + item;
  return text;
}

bool contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

std::string localized(const char* key) { return zq::platform::localizedString(key, key); }

}  // namespace

ZQPlayerSubtitleLoader::ZQPlayerSubtitleLoader() = default;

void ZQPlayerSubtitleLoader::setBoxManager(const std::shared_ptr<ZQPlayerBoxManager>& boxManager) {
  boxManager_ = boxManager;
  if (boxManager && !notifier) {
    auto notice = std::make_shared<ZQPlayerSubtitleNoticeNotifier>(boxManager);
    // The notifier lives as long as this loader holds it: its clicks reach a live loader.
    notice->onClick = [this](const std::string& identifier, bool actionButton) {
      onNotificationClick(identifier, actionButton);
    };
    notifier = notice;
  }
}

std::string ZQPlayerSubtitleLoader::windowId() const {
  auto manager = boxManager_.lock();
  return manager && manager->id() ? *manager->id() : std::string();
}

std::shared_ptr<ZQPlayerEngineBoxInterface> ZQPlayerSubtitleLoader::firstEngine() const {
  auto manager = boxManager_.lock();
  return manager ? ZQDelegateManager::first<ZQPlayerEngineBoxInterface>(manager->id()) : nullptr;
}

template <class F>
void ZQPlayerSubtitleLoader::eachEngine(F&& block) const {
  auto manager = boxManager_.lock();
  if (manager) ZQDelegateManager::notify<ZQPlayerEngineBoxInterface>(manager->id(), std::forward<F>(block));
}

void ZQPlayerSubtitleLoader::notifyLoaded() {
  if (auto d = delegate.lock()) d->onSubtitleLoaded();
}

void ZQPlayerSubtitleLoader::show(const ZQPlayerSubtitleNotification& notification) {
  if (notifier) notifier->show(notification);
}

void ZQPlayerSubtitleLoader::resetLoadStatus() {
  log("reset load status");
  innerSubtitlesCount_ = -1;
  sameNameSubtitles_.clear();
  sameNameSubtitlesIndex_.clear();
  forceloadSubtitleIndex_ = -1;
  forceloadSubtitle_.reset();
  isUserTrigger_ = false;
  isDownloading_ = false;
  downloadMediaUrl_.reset();
  downloadSubtitlesIndex_.clear();
  downloadSubtitles_.clear();
  selectedFirstIndex_ = -1;
  selectedSecondIndex_ = -1;
}

std::optional<QUrl> ZQPlayerSubtitleLoader::currentMediaFileURL() const {
  auto engine = firstEngine();
  if (!engine || engine->mediaType() != ZQMediaType::File) return std::nullopt;
  return engine->mediaURL();
}

std::optional<std::string> ZQPlayerSubtitleLoader::currentMediaURLText() const {
  auto engine = firstEngine();
  if (!engine) return std::nullopt;
  return engine->mediaURL().toString(QUrl::FullyEncoded).toStdString();
}

bool ZQPlayerSubtitleLoader::belongsToCurrentMedium() const { return downloadMediaUrl_ == currentMediaURLText(); }

void ZQPlayerSubtitleLoader::downloadSubtitles(bool userTriggered) {
  if (isDownloading_) return;
  isUserTrigger_ = userTriggered;
  if (!downloadSubtitles_.empty()) {
    onDownloadFinished(downloadSubtitles_);
    return;
  }
  log("begin download subtitle");
  downloadMediaUrl_ = currentMediaURLText();
  // Only engines that can search are asked, and only a request really sent counts as running.
  std::vector<std::shared_ptr<ZQPlayerEngineBoxInterface>> engines;
  auto manager = boxManager_.lock();
  if (manager) {
    if (auto found = ZQDelegateManager::delegates<ZQPlayerEngineBoxInterface>(manager->id())) {
      for (const auto& engine : *found)
        if (engine->player()) engines.push_back(engine);
    }
  }
  if (engines.empty()) return;
  isDownloading_ = true;
  for (const auto& engine : engines) engine->downloadSubtitle(*this);
}

void ZQPlayerSubtitleLoader::onDownloadFinished(const std::vector<std::string>& files) {
  const bool userTriggered = isUserTrigger_;
  isUserTrigger_ = false;
  isDownloading_ = false;
  if (!belongsToCurrentMedium()) return;
  ZQPlayerSubtitleNotification notification;
  notification.title = localized("boxes.subtitle.searchcomplete");
  if (!files.empty()) {
    log("download subtitle success");
    downloadSubtitles_ = files;
    loadDownloadSubtitles();
    notification.identifier = kSuccessIdentifier + windowId();
    notification.informativeText = localized("boxes.subtitle.clickload");
    if (userTriggered) {
      show(notification);
    } else {
      notification.actionButtonTitle = localized("boxes.subtitle.nomoreremind");
      if (selectedFirstIndex_ == -1) show(notification);
    }
    return;
  }
  log("download subtitle fail");
  if (!userTriggered) return;
  notification.identifier = kFailIdentifier + windowId();
  notification.informativeText = localized("boxes.subtitle.notfind");
  show(notification);
}

void ZQPlayerSubtitleLoader::onNotificationClick(const std::string& identifier, bool actionButton) {
  if (identifier.rfind(kSuccessIdentifier, 0) != 0) return;
  if (actionButton) {
    ZQPreference::setValue(false, kPrefKeySubtitleAutoSearch);
    log("user clicked notification: no more remind");
    return;
  }
  if (!belongsToCurrentMedium()) return;
  log("user clicked notification: load subtitle");
  switchDownloadSubtitles();
}

void ZQPlayerSubtitleLoader::loadInnerSubtitles() {
  log("begin load inner subtitles");
  if (innerSubtitlesCount_ != -1) {
    log("load inner subtitles fail: already loaded");
    return;
  }
  eachEngine([this](ZQPlayerEngineBoxInterface& engine) { engine.getInnerSubtitleList(*this); });
  if (innerSubtitlesCount_ <= 0) {
    log("load inner subtitles fail: no inner subtitle");
    return;
  }
  notifyLoaded();
  log("load inner subtitles success");
}

std::vector<std::string> ZQPlayerSubtitleLoader::sameNameCandidates(const std::string& mediaPath) {
  const auto slash = mediaPath.rfind('/');
  const std::string fileName = slash == std::string::npos ? mediaPath : mediaPath.substr(slash + 1);
  const std::string folder = slash == std::string::npos ? std::string() : mediaPath.substr(0, slash + 1);
  // Only the final extension goes: "a.mkv.mkv" keeps "a.mkv".
  const auto dot = fileName.rfind('.');
  const std::string baseName = dot == std::string::npos || dot == 0 ? fileName : fileName.substr(0, dot);
  std::vector<std::string> found;
  if (mediaPath.empty() || fileName.empty() || baseName.empty() || folder.empty()) return found;
  for (const auto& extension : ZQSupportFileUtil::subtitleExtensions()) {
    const std::string candidate = folder + baseName + "." + extension;
    std::error_code error;
    if (std::filesystem::exists(candidate, error)) found.push_back(candidate);
  }
  return found;
}

void ZQPlayerSubtitleLoader::checkSameNameSubtitles() {
  log("begin check samename subtitle");
  const auto url = currentMediaFileURL();
  if (!url || !url->isLocalFile()) return;
  const std::string path = url->toLocalFile().toStdString();
  if (path.empty() || path.back() == '/') return;
  sameNameSubtitles_ = sameNameCandidates(path);
  if (sameNameSubtitles_.empty()) {
    log("check samename subtitle fail: no samename subtitle");
    return;
  }
  log("check samename subtitle success: " + joined(sameNameSubtitles_));
  loadSameNameSubtitles();
}

void ZQPlayerSubtitleLoader::loadSameNameSubtitles() {
  log("begin load samename subtitles: " + joined(sameNameSubtitles_));
  if (!sameNameSubtitlesIndex_.empty()) {
    log("load samename subtitles fail: already loaded");
  } else if (!sameNameSubtitles_.empty()) {
    eachEngine([this](ZQPlayerEngineBoxInterface& engine) { engine.loadSubtitlesSameName(*this); });
  } else {
    sameNameSubtitlesIndex_.clear();
    log("load samename subtitles fail: no samename subtitle");
  }
}

void ZQPlayerSubtitleLoader::loadDownloadSubtitles() {
  log("begin load download subtitles: " + joined(downloadSubtitles_));
  if (!downloadSubtitlesIndex_.empty()) {
    log("load download subtitles fail: already loaded");
  } else if (!downloadSubtitles_.empty()) {
    eachEngine([this](ZQPlayerEngineBoxInterface& engine) { engine.loadSubtitlesDownloaded(*this); });
  } else {
    downloadSubtitlesIndex_.clear();
    log("load download subtitles fail: no download subtitle");
  }
}

void ZQPlayerSubtitleLoader::onSubtitleLoadFinished(bool success, const std::string& path, const std::string& title) {
  if (!success) {
    if (forceloadSubtitle_ && path == *forceloadSubtitle_) {
      log("load forceload subtitles fail: " + path);
    } else if (contains(sameNameSubtitles_, path)) {
      log("load samename subtitles fail: " + path);
    } else if (contains(downloadSubtitles_, path)) {
      log("load download subtitles fail: " + path);
    }
    return;
  }
  notifyLoaded();
  if (titleList_.empty() || titleList_.back() != title) return;
  const long index = static_cast<long>(titleList_.size()) - 1;
  const std::string indexText = "index(" + std::to_string(index) + ")";
  if (forceloadSubtitle_ && path == *forceloadSubtitle_) {
    forceloadSubtitleIndex_ = index;
    log("load forceload subtitles success: " + indexText);
    switchToForceloadSubtitle();
  } else if (contains(sameNameSubtitles_, path)) {
    sameNameSubtitlesIndex_[path] = index;
    log("load samename subtitles success: " + indexText);
    switchSameNameSubtitles();
  } else if (contains(downloadSubtitles_, path)) {
    downloadSubtitlesIndex_[path] = index;
    log("load download subtitles success: " + indexText);
  }
}

bool ZQPlayerSubtitleLoader::switchTo(const char* kind, const std::vector<std::string>& list,
                                      const std::map<std::string, long>& indexes,
                                      const std::optional<std::string>& path) {
  const std::string k = kind;
  log("begin switch " + k + " subtitles");
  if (list.empty() || indexes.empty()) {
    log("switch " + k + " subtitles fail: no " + k + " subtitle loaded");
    return false;
  }
  const std::string count = std::to_string(titleList_.size());
  long index = kLowestIndexStart;
  if (path) {
    const auto it = indexes.find(*path);
    if (it == indexes.end()) {
      log("switch " + k + " subtitles fail: out of range -1/" + count);
      return false;
    }
    index = it->second;
  } else {
    for (const auto& [file, i] : indexes) index = std::min(index, i);
  }
  if (index < 0 || index >= static_cast<long>(titleList_.size())) {
    log("switch " + k + " subtitles fail: out of range " + std::to_string(index) + "/" + count);
    return false;
  }
  // The engine box reports the switch back to the subtitle box, which is this loader's delegate.
  auto owner = delegate.lock();
  if (auto* box = dynamic_cast<ZQPlayerEngineBoxInterface::SubtitleBox*>(owner.get())) {
    eachEngine([&](ZQPlayerEngineBoxInterface& engine) { engine.switchSubtitleTrack(static_cast<int32_t>(index), false, *box); });
  }
  log("switch " + k + " subtitles success");
  notifyLoaded();
  return true;
}

bool ZQPlayerSubtitleLoader::switchSameNameSubtitles(const std::optional<std::string>& path) {
  return switchTo("samename", sameNameSubtitles_, sameNameSubtitlesIndex_, path);
}

bool ZQPlayerSubtitleLoader::switchDownloadSubtitles(const std::optional<std::string>& path) {
  return switchTo("download", downloadSubtitles_, downloadSubtitlesIndex_, path);
}

void ZQPlayerSubtitleLoader::forceOpenSubtitle(const std::string& path) {
  if (path.empty()) return;
  // Choosing again the file already chosen and loaded shows that entry instead of loading a copy.
  if (forceloadSubtitle_ && *forceloadSubtitle_ == path && forceloadSubtitleIndex_ >= 0 &&
      forceloadSubtitleIndex_ < static_cast<long>(titleList_.size()) && titleList_[forceloadSubtitleIndex_] == path) {
    log("force open subtitle, already force loaded, switch to force subtitle");
    switchToForceloadSubtitle();
    return;
  }
  forceloadSubtitleIndex_ = -1;
  forceloadSubtitle_.reset();
  log("force open subtitle: " + path);
  if (contains(sameNameSubtitles_, path)) {
    log("force open subtitle, already samename loaded, switch to samename subtitle");
    switchSameNameSubtitles(path);
  } else if (contains(downloadSubtitles_, path)) {
    log("force open subtitle, already download loaded, switch to download subtitle");
    switchDownloadSubtitles(path);
  } else {
    log("force open subtitle, begin forceload process");
    forceloadSubtitle_ = path;
    loadForceloadSubtitle();
  }
}

void ZQPlayerSubtitleLoader::loadForceloadSubtitle() {
  log("begin load forceload subtitles: " + forceloadSubtitle_.value_or(""));
  if (!forceloadSubtitle_ || forceloadSubtitle_->empty()) {
    log("load forceload subtitles fail: no forceload subtitle");
    return;
  }
  if (forceloadSubtitleIndex_ != -1) {
    log("load forceload subtitles fail: already loaded");
    return;
  }
  forceloadSubtitleIndex_ = static_cast<long>(titleList_.size());
  eachEngine([this](ZQPlayerEngineBoxInterface& engine) { engine.switchToForceloadSubtitle(*this); });
}

bool ZQPlayerSubtitleLoader::switchToForceloadSubtitle() {
  log("begin switch forceload subtitles");
  if (forceloadSubtitleIndex_ == -1) {
    log("switch forceload subtitles fail: no forceload subtitle loaded");
    return false;
  }
  if (forceloadSubtitle_ && !forceloadSubtitle_->empty()) {
    eachEngine([this](ZQPlayerEngineBoxInterface& engine) { engine.switchSubtitleTrack(*this); });
    log("switch forceload subtitles success");
    notifyLoaded();
    return true;
  }
  log("switch forceload subtitles fail: no forceload subtitle");
  notifyLoaded();
  return false;
}
