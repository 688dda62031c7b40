// The engine box's life cycle and playback: play, stop, pause, seek, subtitle files, playlist
// thumbnails, render size, loading view, media type and the preferences it follows.
#include "Business/Player/Boxes/PlayerEngine/ZQPlayerEngineBox.h"
#include "Business/Player/Boxes/MediaSetting/ZQPlayerEngineMediaSettingController.h"

#include <algorithm>
#include <unistd.h>

#include <limits>

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include "Foundation/Util/FileTypes/ZQSourceScheme.h"

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Player/UIManager/ZQPlayerImages.h"
#include "Business/Player/UIManager/ZQPlayerUIManager.h"
#include "Business/Plugin/Manager/ZQPluginManager.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Business/Preference/Store/ZQPreferenceLimits.h"
#include "Corvex/AppleCorvex.h"
#include "Corvex/CXMainQueue.h"
#include "Foundation/UIKit/ImageView/ZQImageView.h"
#include "Foundation/UIKit/Progress/ProgressView.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "Foundation/Util/Log/ZQLog.h"
#include "Platform/Application/FileNames.h"
#include "Platform/Dispatch/DispatchQueue.h"

namespace {

std::function<void(const QUrl&)>& recentDocumentNoter() {
  static std::function<void(const QUrl&)> noter;
  return noter;
}

std::function<double()>& screenScaleProvider() {
  static std::function<double()> provider;
  return provider;
}

double screenScale() {
  if (screenScaleProvider()) return screenScaleProvider()();
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->devicePixelRatio() : 2.0;
}

int32_t toInt32(double value) {
  // Truncation towards zero; values beyond the range are held at its ends.
  if (!(value == value)) return 0;
  if (value >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (value <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

int32_t toInt32(int64_t value) {
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

zq::platform::UserDefaults& defaults() { return ZQPreference::defaults(); }


}  // namespace

ZQPlayerEngineBox::ZQPlayerEngineBox() : mediaURL_(emptyURL()) {}

ZQPlayerEngineBox::~ZQPlayerEngineBox() {
  stop(false);
  // A picture tab that no panel took is the box's to free.
  if (mediaSettingController_ && mediaSettingController_->view && !mediaSettingController_->view->parentWidget()) {
    delete mediaSettingController_->view.data();
  }
}

void ZQPlayerEngineBox::setRecentDocumentNoter(std::function<void(const QUrl&)> noter) {
  recentDocumentNoter() = std::move(noter);
}

void ZQPlayerEngineBox::noteRecentDocument(const QUrl& url) {
  if (recentDocumentNoter()) recentDocumentNoter()(url);
}

void ZQPlayerEngineBox::setScreenScaleProvider(std::function<double()> provider) {
  screenScaleProvider() = std::move(provider);
}

void ZQPlayerEngineBox::init(const ZQPlayerBoxParameters& parameters) {
  ZQPlayerBaseBox::init(parameters);
  registerRole<ZQPlayerEngineBoxInterface>();
  registerRole<ZQPlayerHardwareEvent>();
  registerRole<ZQPlayerWindowEvent>();
  auto self = std::dynamic_pointer_cast<ZQPreferenceObserverProtocol>(shared_from_this());
  for (const char* key : {kHardwareDecodeKey, kDecodingThreadsKey, kEnableZeroCopyKey}) ZQPreference::addObserver(self, key);
}

void ZQPlayerEngineBox::boxWillAppTerminate() { stop(false); }

void ZQPlayerEngineBox::log(const std::string& message) const { ZQLog::log(2, TAG(), message); }

std::string ZQPlayerEngineBox::loggable(const std::string& source) const {
  if (defaults().boolForKey(kEnableInPrivateKey)) return "(private)";
  return source;
}

void ZQPlayerEngineBox::notify(const std::function<void(ZQPlayerEngineBoxEvent&)>& message) {
  auto manager = boxManager();
  if (!manager) return;
  ZQDelegateManager::notify<ZQPlayerEngineBoxEvent>(manager->id(), message);
}

void ZQPlayerEngineBox::makePlayerIfNeeded() {
  if (player_) return;
  // The engine's callbacks are posted through this hook; the first engine of the process sets it.
  if (!Corvex::hasMainQueue()) {
    Corvex::setMainQueue([](Corvex::CXTask task) { zq::platform::DispatchQueue::main()->async(std::move(task)); });
  }
  player_ = Corvex::AppleCorvex::create();
  auto self = std::dynamic_pointer_cast<ZQPlayerEngineBox>(shared_from_this());
  player_->setEventHandler(std::static_pointer_cast<Corvex::CorvexEventDelegator>(self));
}

void ZQPlayerEngineBox::playUrl(const QUrl& url, bool shouldAddToPlayList) {
  if (url == mediaURL_) return;
  // The last gate before the decoder: a source of a refused kind never reaches it, whoever asked.
  if (!url.isLocalFile()) {
    if (auto reason = ZQSourceScheme::refusal(url.toString(QUrl::FullyEncoded).toStdString())) {
      log("play refused: " + *reason);
      return;
    }
  }

  const auto keptType = mediaType_;
  stopBeforePlay_ = true;
  stop(false);
  // Cleared whether or not the stop found an engine, so no later stop is taken for a play's.
  stopBeforePlay_ = false;
  mediaType_ = keptType;

  if (url.path().contains(kEmptyURLPath)) return;
  mediaURL_ = url;
  makePlayerIfNeeded();

  const bool hardwareDecode = defaults().integerForKey(kHardwareDecodeKey) != 0;
  player_->setHardwareDecode(hardwareDecode);
  log("playersettings-hardwareDecode-" + std::to_string(hardwareDecode ? 1 : 0));
  const bool zeroCopy = defaults().boolForKey(kEnableZeroCopyKey);
  player_->setEnableZeroCopy(zeroCopy);
  log("playersettings-enableZeroCopy-" + std::to_string(zeroCopy ? 1 : 0));
  const int32_t threads = toInt32(ZQPreferenceLimits::integerForKey(kDecodingThreadsKey, defaults()));
  player_->setDecodingThreads(threads);
  log("playersettings-decodingThreads-" + std::to_string(threads));

  notify([](ZQPlayerEngineBoxEvent& l) { l.onPlayerSourceWillChanged(); });

  const std::string source =
      (url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)).toStdString();
  log("play source: " + loggable(source));
  auto ui = UIManager();
  if (ui && ui->videoLayout) {
    // The decoder opens a file by the bytes of its name.
    player_->play(url.isLocalFile() ? zq::platform::nativePath(source) : source, ui->videoLayout->renderView());
    ui->videoLayout->setBackgroundColor(Qt::black);
  }
  showLoading(true);
  notify([](ZQPlayerEngineBoxEvent& l) { l.onPlayerSourceDidChanged(); });
  shouldAddMediaToPlayList_ = shouldAddToPlayList;

  if (defaults().boolForKey(kOpenMediaToRecentKey) && shouldAddToPlayList && !defaults().boolForKey(kEnableInPrivateKey) &&
      recentDocumentNoter()) {
    recentDocumentNoter()(url);
  }
}

void ZQPlayerEngineBox::stop(bool fail) {
  if (!player_) return;
  notify([fail](ZQPlayerEngineBoxEvent& l) { l.onPlayerWillStopWithFail(fail); });

  const auto oldType = mediaType_;
  mediaURL_ = emptyURL();
  mediaType_.reset();
  mediaAVType_.reset();
  isRunning_ = false;
  isPlaying_ = false;
  playbackTime_ = 0;
  shouldAddMediaToPlayList_ = true;

  if (auto ui = UIManager(); ui && ui->videoLayout) ui->videoLayout->setBackgroundColor(Qt::transparent);
  coverPicture_ = QImage();
  showAudioPicture(false);
  showLoading(false);
  log("call player stop");
  if (oldType == ZQMediaType::DLNA && !stopBeforePlay_) player_->setDMRStoped();
  player_->stop();
  notify([fail](ZQPlayerEngineBoxEvent& l) { l.onPlayerDidStopWithFail(fail); });
  stopBeforePlay_ = false;
}

void ZQPlayerEngineBox::pause(bool pause) {
  if (pause != isPlaying_) return;
  if (player_) player_->pausePlay(pause);
  isPlaying_ = !pause;
  notify([pause](ZQPlayerEngineBoxEvent& l) { l.onPlayerPauseChangedWithPause(pause); });
}

void ZQPlayerEngineBox::seek(int64_t ms, std::optional<bool> accurate) {
  if (mediaType_ == ZQMediaType::Live) return;
  if (!accurate) {
    const bool byPreference = defaults().stringForKey(kSeekAccurateModeKey) == std::optional<std::string>("accurate");
    if (player_) player_->seek(ms, byPreference);
    ZQLog::log(2, "Leak", "accurate-bypreference:" + std::to_string(byPreference ? 1 : 0));
    return;
  }
  if (player_) player_->seek(ms, *accurate);
  ZQLog::log(2, "Leak", "accurate-force:" + std::to_string(*accurate ? 1 : 0));
}

void ZQPlayerEngineBox::loadSubtitle(const std::string& path, bool changeSub) {
  if (auto player = player_) player->loadSubtitleFromFile(path, changeSub);
}

void ZQPlayerEngineBox::loadSubtitles(const std::vector<std::string>& paths) {
  if (auto player = player_) player->loadMultSubtitleFile(paths);
}

void ZQPlayerEngineBox::requestPlaylistThumbnail(const std::string& path, int32_t ms) {
  makePlayerIfNeeded();
  auto& positions = playlistThumbnailReqCache_[path];
  if (std::find(positions.begin(), positions.end(), ms) != positions.end()) return;
  positions.push_back(ms);

  std::weak_ptr<ZQPlayerEngineBox> weak = std::dynamic_pointer_cast<ZQPlayerEngineBox>(shared_from_this());
  std::weak_ptr<Corvex::AppleCorvex> player = player_;
  // Access to a file is granted when it is readable (there are no sandbox bookmarks here).
  zq::platform::DispatchQueue::global()->async([weak, player, path, ms] {
    if (::access(path.c_str(), R_OK) != 0) return;
    zq::platform::DispatchQueue::global()->async([weak, player, path, ms] {
      if (weak.expired()) return;
      auto engine = player.lock();
      if (!engine) return;
      engine->requestPlaylistThumbnail(path, ms);
      // The window may have let the engine go meanwhile: its last reference ends on the main thread.
      zq::platform::DispatchQueue::main()->async([engine = std::move(engine)]() mutable { engine.reset(); });
    });
  });
}

void ZQPlayerEngineBox::updateMediaType() {
  if (mediaType_ == ZQMediaType::DLNA) return;
  if (mediaURL_.isLocalFile()) {
    mediaType_ = ZQMediaType::File;
  } else if (!player_) {
    mediaType_ = ZQMediaType::Live;
  } else if (player_->getVideoTimeLength() != 0) {
    mediaType_ = mediaURL_.toString(QUrl::FullyEncoded).startsWith("torrent") ? ZQMediaType::Torrent : ZQMediaType::Vod;
  } else {
    mediaType_ = ZQMediaType::Live;
  }
}

void ZQPlayerEngineBox::resize(double width, double height) {
  const double scale = screenScale();
  if (player_) player_->resize(toInt32(width * scale), toInt32(height * scale));
}

void ZQPlayerEngineBox::showLoading(bool show) {
  const bool visible = show && !mediaURL_.isLocalFile();
  auto ui = UIManager();
  if (!ui || !ui->videoLoadingLayout) return;
  QWidget* layer = ui->videoLoadingLayout;
  if (!loadingBgView_) {
    loadingBgView_ = new ZQImageView(layer);
    loadingBgView_->setImage(zqPlayerImageNamed("play_loading_bg"));
  }
  if (loadingBgView_->parentWidget() != layer) loadingBgView_->setParent(layer);
  const QSize own = loadingBgView_->sizeHint();
  loadingBgView_->setGeometry((layer->width() - own.width()) / 2, (layer->height() - own.height()) / 2, own.width(),
                              own.height());
  loadingBgView_->setVisible(visible);
  ZQProgress::showProgress(layer, visible, kLoadingProgressTag, kLoadingProgressSize);
}

void ZQPlayerEngineBox::valueDidChange(const zq::platform::DefaultsValue&, const std::string& key) {
  if (key == kHardwareDecodeKey) {
    log("playersettings-hardwareDecode-immediately-" + std::to_string(defaults().integerForKey(key) != 0 ? 1 : 0));
  } else if (key == kDecodingThreadsKey) {
    const int32_t threads = toInt32(ZQPreferenceLimits::integerForKey(key, defaults()));
    if (player_) player_->setDecodingThreads(threads);
    log("playersettings-decodingThreads-immediately-" + std::to_string(threads));
  } else if (key == kEnableZeroCopyKey) {
    const bool zeroCopy = defaults().boolForKey(key);
    if (player_) player_->setEnableZeroCopy(zeroCopy);
    log("playersettings-enableZeroCopy-immediately-" + std::to_string(zeroCopy ? 1 : 0));
  }
}

void ZQPlayerEngineBox::playerWindowDidBecomeKey() {
  // Plug-ins drive the engine of the window that became key last; without a plug-in module
  // nothing is handed over.
  if (ZQDelegateManager::listeners("ZQPluginInterface").empty()) return;
  makePlayerIfNeeded();
  ZQPluginManager::shared().sdkManager()->setCorvex(player_);
}
