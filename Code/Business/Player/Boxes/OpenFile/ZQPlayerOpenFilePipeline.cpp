// From opened paths to playback: resolving folders, sorting out kinds, and the main-thread
// steps that play, list, load subtitles and open torrents.
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <filesystem>
#include <unordered_set>

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Player/Boxes/OpenFile/ZQPlayerOpenFileBox.h"
#include "Business/Player/PlayList/Model/ZQPlayerPlayListDefaultDataSource.h"
#include "Business/Player/PlayList/Model/ZQPlayerPlayListItem.h"
#include "Business/Player/PlayList/Model/ZQPlayerPlayListManager.h"
#include "Business/Player/PlayList/Model/ZQPlayerPlayListStringCompare.h"
#include "Business/Player/UIManager/ZQPlayerUIManager.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Business/Protocols/ZQPlayerBTBoxInterface.h"
#include "Business/Protocols/ZQPlayerEngineBoxInterface.h"
#include "Business/Protocols/ZQPlayerNoticeBoxInterface.h"
#include "Business/Protocols/ZQPlayerPlayListBoxInterface.h"
#include "Business/Protocols/ZQPlayerSubTitleBoxInterface.h"
#include "Foundation/UIKit/Progress/ProgressView.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"
#include "Foundation/Util/FileManager/ZQFileManager.h"
#include "Foundation/Util/FileTypes/ZQSourceScheme.h"
#include "Foundation/Util/FileTypes/ZQSupportFileUtil.h"
#include "Foundation/Util/Log/ZQLog.h"
#include "Platform/Application/FileNames.h"
#include "Platform/Dispatch/DispatchQueue.h"

namespace {

constexpr const char* kBDMVStream = "/BDMV/STREAM/";

bool endsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool existingDirectory(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_directory(std::filesystem::path(zq::platform::nativePath(path)), error);
}

// A local path (plain or file: address) that names nothing on disk.
bool missingLocalFile(const std::string& source) {
  if (source.empty()) return false;
  std::string path = source;
  if (source.front() != '/') {
    const QUrl url(QString::fromStdString(source), QUrl::StrictMode);
    if (!url.isValid() || !url.isLocalFile()) return false;
    path = url.toLocalFile().toStdString();
  }
  std::error_code error;
  return !std::filesystem::exists(std::filesystem::path(zq::platform::nativePath(path)), error);
}

// A stream or link address, not a path of this machine.
bool isAddress(const std::string& text) {
  if (text.empty() || text.front() == '/') return false;
  const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
  return url.isValid() && !url.scheme().isEmpty() && !url.isLocalFile();
}

std::vector<std::string> wantedExtensions() {
  std::vector<std::string> wanted = ZQSupportFileUtil::mediaExtensions();
  for (const auto* list : {&ZQSupportFileUtil::subtitleExtensions(), &ZQSupportFileUtil::streamExtensions(),
                           &ZQSupportFileUtil::torrentExtensions()}) {
    wanted.insert(wanted.end(), list->begin(), list->end());
  }
  return wanted;
}

QUrl urlOf(const std::string& text) {
  if (!text.empty() && text.front() == '/') return QUrl::fromLocalFile(QString::fromStdString(text));
  return QUrl(QString::fromStdString(text));
}

std::string textOf(const QUrl& url) {
  return (url.isLocalFile() ? url.toLocalFile() : url.toString()).toStdString();
}

std::vector<std::string> textsOf(const std::vector<QUrl>& urls) {
  std::vector<std::string> texts;
  for (const auto& url : urls) texts.push_back(textOf(url));
  return texts;
}

qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

// Below this many files the whole list is resolved before anything plays.
constexpr std::size_t kLeadingListSize = 150;


}  // namespace

ZQPlayerOpenFileBox::Resolved ZQPlayerOpenFileBox::resolvePaths(const std::vector<std::string>& given) {
  Resolved resolved;
  std::vector<std::string> list = given;
  // An address is no file of a folder: only a local path opens the folder around it.
  if (list.size() == 1 && !isAddress(list.front()) && !existingDirectory(list.front()) &&
      ZQSupportFileUtil::matches(list.front(), ZQSupportFileUtil::mediaExtensions())) {
    // A single chosen medium opens the folder it lies in (one level).
    // A bare name has no folder part and stays as it is.
    const std::size_t slash = list.front().rfind('/');
    if (slash != std::string::npos) list.front() = slash == 0 ? "/" : list.front().substr(0, slash);
    resolved.singleMedium = true;
  }

  // Folders are listed up to the cap; plain files named in the list are not counted in it.
  std::vector<std::string> folders, files, addresses;
  for (const auto& path : list) {
    if (path.empty()) continue;
    if (path.front() != '/') {
      // An address (a stream, a dropped link) is no file to list; it goes on as it is.
      if (isAddress(path)) addresses.push_back(path);
      continue;
    }
    (existingDirectory(path) ? folders : files).push_back(path);
  }
  const auto wanted = wantedExtensions();
  std::vector<std::string> listed =
      ZQFileManager::allFiles(folders, wanted, false, resolved.singleMedium, kMaxFolderFiles, true);
  std::vector<std::string> plain = ZQFileManager::allFiles(files, wanted, false, false, std::nullopt);
  listed.insert(listed.end(), plain.begin(), plain.end());
  std::sort(listed.begin(), listed.end());

  std::unordered_set<std::string> segments, discs;
  bool sawPlaylist = false;
  for (const auto& path : listed) {
    if (auto at = path.find(kBDMVStream); at != std::string::npos) {
      const std::string disc = path.substr(0, at);
      if (discs.insert(disc).second) resolved.paths.push_back(disc);
    } else if (endsWith(path, ".ts")) {
      resolved.paths.push_back(path);
      segments.insert(path);
    } else if (endsWith(path, ".m3u8")) {
      resolved.paths.push_back(path);
      sawPlaylist = true;
    } else {
      resolved.paths.push_back(path);
    }
  }
  resolved.paths.insert(resolved.paths.end(), addresses.begin(), addresses.end());
  // A playlist's segments are played through the playlist, not as files of their own.
  if (sawPlaylist) {
    std::erase_if(resolved.paths, [&](const std::string& p) { return segments.count(p) > 0; });
  }
  return resolved;
}

std::optional<std::string> ZQPlayerOpenFileBox::leadingMedium(const std::vector<std::string>& paths) {
  if (paths.size() <= kLeadingListSize) return std::nullopt;
  const auto& media = ZQSupportFileUtil::mediaExtensions();
  // Only a list of plain, visible media files is resolved to itself: anything that may be a folder, a
  // playlist, a disc or a hidden file leaves the choice to the whole pipeline.
  const std::string* best = nullptr;
  std::string bestName;
  for (const auto& path : paths) {
    if (path.empty() || path.front() != '/' || path.find("/.") != std::string::npos ||
        path.find(kBDMVStream) != std::string::npos || !ZQSupportFileUtil::matches(path, media))
      return std::nullopt;
    // The playlist's own order: by name, and by the full path (the resolved order) between equal names.
    std::string name = ZQPlayerPlayListItemList::lastPathComponent(QUrl::fromLocalFile(QString::fromStdString(path)));
    const int order = best ? ZQPlayerPlayListStringCompare::compare(name, bestName) : -1;
    if (order < 0 || (order == 0 && path < *best)) {
      best = &path;
      bestName = std::move(name);
    }
  }
  if (!best) return std::nullopt;
  // The one file asked of the disk: a regular file whose target is a medium too.
  std::error_code error;
  const std::filesystem::path native(zq::platform::nativePath(*best));
  if (!std::filesystem::is_regular_file(native, error)) return std::nullopt;
  const std::filesystem::path target = std::filesystem::canonical(native, error);
  if (error || !ZQSupportFileUtil::matches(target.string(), media)) return std::nullopt;
  return *best;
}

ZQPlayerOpenFileBox::Classified ZQPlayerOpenFileBox::classifyPaths(const std::vector<std::string>& paths) {
  std::vector<QUrl> urls;
  for (const auto& text : paths) {
    QUrl url = urlOf(text);
    // The classification enumerates a folder (a disc folder) when its address ends in "/".
    if (url.isLocalFile() && existingDirectory(text) && !url.path().endsWith('/')) url.setPath(url.path() + "/");
    urls.push_back(url);
  }
  const auto sorted = ZQSupportFileUtil::supportedFiles(urls);
  Classified result;
  result.subtitles = textsOf(sorted.subtitles);
  result.torrents = textsOf(sorted.torrents);
  // Media: every input that is neither a subtitle nor a torrent, in the resolved order; a link is
  // compared by its target, as the classification reports targets.
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const QUrl target = ZQSupportFileUtil::resolvingAliases({urlOf(paths[i])}).front();
    const auto isIn = [&](const std::vector<QUrl>& list) {
      return std::find(list.begin(), list.end(), target) != list.end();
    };
    if (isIn(sorted.subtitles) || isIn(sorted.torrents)) continue;
    result.media.push_back(textOf(urlOf(paths[i])));
  }
  return result;
}

void ZQPlayerOpenFileBox::openFiles(const std::vector<std::string>& given) {
  // Sources of a kind the decoder must not be handed from outside are refused before anything starts.
  std::vector<std::string> files;
  files.reserve(given.size());
  std::optional<std::string> refused;
  std::vector<std::string> magnets;
  std::vector<std::string> missing;
  // A long list is looked for on disk off this thread: thousands of lookups would hold the window.
  const bool longList = given.size() > kLeadingListSize;
  for (const auto& source : given) {
    // A magnet link is a torrent to fetch, from wherever it came (command line, another launch, a drop).
    if (QString::fromStdString(source).startsWith("magnet:", Qt::CaseInsensitive)) {
      magnets.push_back(source);
      continue;
    }
    if (auto reason = ZQSourceScheme::refusal(source)) {
      ZQLog::log(3, TAG(), "refused a source: " + *reason);
      refused = std::move(reason);
      continue;
    }
    if (!longList && missingLocalFile(source)) {
      missing.push_back(source);
      continue;
    }
    files.push_back(source);
  }
  if (refused) presentAlert(QString::fromStdString(*refused));
  presentMissing(missing);
  if (!magnets.empty()) {
    if (auto manager = boxManager()) {
      for (const auto& magnet : magnets)
        ZQDelegateManager::notify<ZQPlayerBTBoxInterface>(manager->id(), [&](ZQPlayerBTBoxInterface& bt) { bt.open(magnet); });
    }
  }
  if (files.empty()) return;
  auto ui = UIManager();
  if (ui && ui->flipLayout) ZQProgress::showProgress(ui->flipLayout, true, kProgressTag, kProgressSize);
  auto handled = std::make_shared<bool>(false);
  std::weak_ptr<ZQPlayerOpenFileBox> weak = std::dynamic_pointer_cast<ZQPlayerOpenFileBox>(shared_from_this());
  zq::platform::DispatchQueue::global()->async([weak, handled, files = std::move(files), longList]() mutable {
    if (longList) {
      std::vector<std::string> missing;
      std::erase_if(files, [&](const std::string& source) {
        if (!missingLocalFile(source)) return false;
        missing.push_back(source);
        return true;
      });
      const bool none = files.empty();
      if (!missing.empty() || none) {
        zq::platform::DispatchQueue::main()->async([weak, missing = std::move(missing), none] {
          auto self = weak.lock();
          if (!self) return;
          self->presentMissing(missing);
          if (!none) return;
          auto ui = self->UIManager();
          if (ui && ui->flipLayout) ZQProgress::showProgress(ui->flipLayout, false, kProgressTag, kProgressSize);
        });
      }
      if (none) return;
    }
    // A long list: its first entry plays while the rest is resolved and listed.
    if (auto leading = leadingMedium(files)) {
      zq::platform::DispatchQueue::main()->async([weak, path = *leading] {
        if (auto self = weak.lock()) self->startLeading(path);
      });
    }
    const qint64 t0 = nowMs();
    Resolved resolved = resolvePaths(files);
    const qint64 t1 = nowMs();
    Classified lists = classifyPaths(resolved.paths);
    // Torrent files lying beside a single chosen medium are not opened.
    if (resolved.singleMedium) lists.torrents.clear();
    const qint64 t2 = nowMs();
    zq::platform::DispatchQueue::main()->async([weak, handled, lists, files, t0, t1, t2] {
      if (auto self = weak.lock()) self->mainStage(handled, lists, files, t0, t1, t2);
    });
  });
}

void ZQPlayerOpenFileBox::presentMissing(const std::vector<std::string>& paths) {
  for (const auto& path : paths) {
    // Nothing of a missing file's folder is opened in its place, not even its subtitles.
    ZQLog::log(3, TAG(), "no such file: " + path);
    QString text = ZQUIKitStyle::localized("boxes.openfile.missing", "找不到文件“%1”");
    presentAlert(text.replace("%1", QString::fromStdString(path)));
  }
}

void ZQPlayerOpenFileBox::mainStage(const std::shared_ptr<bool>& handled, const Classified& lists,
                                    const std::vector<std::string>& opened, qint64 t0, qint64 t1, qint64 t2) {
  // One line for the whole list: thousands of files would otherwise fill the log.
  ZQLog::log(2, TAG(), "resolved " + std::to_string(lists.media.size()) + " media, " +
                           std::to_string(lists.subtitles.size()) + " subtitles, " +
                           std::to_string(lists.torrents.size()) + " torrents of " + std::to_string(opened.size()) +
                           " opened");
  auto ui = UIManager();
  if (ui && ui->flipLayout) ZQProgress::showProgress(ui->flipLayout, false, kProgressTag, kProgressSize);
  QString message = ZQUIKitStyle::localized("boxes.openfile.unsupported", "boxes.openfile.unsupported");

  if (lists.media.size() == 1) openFile(lists.media.front());
  else if (lists.media.size() >= 2) playlistStep(lists.media, opened);
  if (!lists.media.empty()) *handled = true;
  leading_.reset();  // a medium started ahead belongs to this run only
  const qint64 t3 = nowMs();

  *handled = subtitleStep(lists.subtitles, lists.media.size()) || *handled;
  const qint64 t4 = nowMs();

  if (lists.torrents.size() <= kMaxTorrentFiles) {
    if (auto manager = boxManager()) {
      for (const auto& path : lists.torrents) {
        ZQDelegateManager::notify<ZQPlayerBTBoxInterface>(manager->id(),
                                                         [&](ZQPlayerBTBoxInterface& bt) { bt.open(path); });
      }
    }
    *handled = !lists.torrents.empty() || *handled;
  } else {
    message = ZQUIKitStyle::localized("boxes.openfile.btfiles.maxcount", "暂不支持一次性解析超过10个种子");
    *handled = false;
  }
  const qint64 t5 = nowMs();

  ZQLog::log(2, TAG(), "duration 1: " + std::to_string(t1 - t0));
  ZQLog::log(2, TAG(), "duration 2: " + std::to_string(t2 - t1));
  ZQLog::log(2, TAG(), "duration 3: " + std::to_string(t3 - t2));
  ZQLog::log(2, TAG(), "duration 4: " + std::to_string(t4 - t3));
  ZQLog::log(2, TAG(), "duration 5: " + std::to_string(t5 - t4));

  if (!*handled) {
    ZQLog::log(2, TAG(), "nothing to open: " + message.toStdString());
    presentAlert(message);
  }
}

void ZQPlayerOpenFileBox::playlistStep(const std::vector<std::string>& media, const std::vector<std::string>& opened) {
  auto manager = boxManager();
  if (!manager) return;
  auto playlists = ZQDelegateManager::delegates<ZQPlayerPlayListBoxInterface>(manager->id());
  if (!playlists) return;
  const bool singleOpenedFile = opened.size() == 1 && !isDirectory(opened.front());
  for (const auto& playlist : *playlists) {
    if (ZQPreference::defaults().boolForKey(kEnableInPrivateKey)) {
      // Private mode remembers nothing: no entries, only playback.
      openFile(singleOpenedFile ? opened.front() : media.front());
      continue;
    }
    const std::vector<QUrl> entries = playlist->addMedia(media);
    if (singleOpenedFile) {
      openFile(opened.front());
    } else if (!entries.empty()) {
      if (leading_ && leading_->url == entries.front()) {
        // Already playing: its early entry takes the place the whole list gives it, first.
        if (leading_->added) ZQPlayerPlayListManager::shared().defaultDataSource()->moveToFront(leading_->url);
      } else {
        openFile(entries.front().toLocalFile().toStdString());
      }
    }
  }
  leading_.reset();
}

void ZQPlayerOpenFileBox::startLeading(const std::string& path) {
  // Private mode plays the first of the resolved order, which only the whole list gives.
  if (ZQPreference::defaults().boolForKey(kEnableInPrivateKey)) return;
  auto manager = boxManager();
  if (!manager) return;
  auto playlists = ZQDelegateManager::delegates<ZQPlayerPlayListBoxInterface>(manager->id());
  if (!playlists || playlists->empty()) return;
  const auto list = ZQPlayerPlayListManager::shared().defaultDataSource();
  const QUrl url = QUrl::fromLocalFile(QString::fromStdString(path));
  const bool listed = list->lists(url);
  for (const auto& playlist : *playlists) playlist->addMedia({path});
  leading_ = Leading{url, !listed && list->lists(url)};
  ZQLog::log(2, TAG(), "playing the first of a long list ahead of it: " + path);
  openFile(path);
}

bool ZQPlayerOpenFileBox::engineIsRunning() const {
  auto manager = boxManager();
  if (!manager) return false;
  auto engine = ZQDelegateManager::first<ZQPlayerEngineBoxInterface>(manager->id());
  return engine && engine->isRunning();
}

void ZQPlayerOpenFileBox::forceOpenSubtitles(const std::vector<std::string>& subtitles) {
  auto manager = boxManager();
  if (!manager) return;
  ZQDelegateManager::notify<ZQPlayerSubTitleBoxInterface>(
      manager->id(), [&](ZQPlayerSubTitleBoxInterface& box) { box.forceOpenSubtitle(subtitles); });
}

bool ZQPlayerOpenFileBox::subtitleStep(const std::vector<std::string>& subtitles, std::size_t mediaCount) {
  if (mediaCount >= 2) return !subtitles.empty();  // a list of media keeps its subtitles to itself
  if (subtitles.empty()) return false;
  if (mediaCount == 1) {
    // The medium just started opening: its subtitles follow once the engine runs it.
    std::weak_ptr<ZQPlayerOpenFileBox> weak = std::dynamic_pointer_cast<ZQPlayerOpenFileBox>(shared_from_this());
    zq::platform::DispatchQueue::main()->asyncAfter(std::chrono::milliseconds(kSubtitleDelayMs), [weak, subtitles] {
      auto self = weak.lock();
      if (self && self->engineIsRunning()) self->forceOpenSubtitles(subtitles);
    });
    return true;
  }
  if (engineIsRunning()) {
    forceOpenSubtitles(subtitles);
  } else if (auto manager = boxManager()) {
    // Nothing plays to take them: they are not loaded, and the user is not told they were.
    const QString text = ZQUIKitStyle::localized("boxes.openfile.subtitle.nomedia", "请先打开视频，再加载字幕");
    ZQDelegateManager::notify<ZQPlayerNoticeBoxInterface>(
        manager->id(), [&](ZQPlayerNoticeBoxInterface& notice) { notice.showNotice(text); });
  }
  return true;
}
