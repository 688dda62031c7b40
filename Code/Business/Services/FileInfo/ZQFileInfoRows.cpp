#include "Business/Services/FileInfo/ZQFileInfoRows.h"

#include <QFileInfo>
#include <filesystem>

#include "Business/Player/Boxes/BT/ZQPlayerBTTaskListManager.h"
#include "Business/Protocols/ZQPlayerBTBoxInterface.h"
#include "Business/Protocols/ZQPlayerControlBoxInterface.h"
#include "Business/Protocols/ZQPlayerEngineBoxInterface.h"
#include "Corvex/AppleCorvex.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "Foundation/Util/Extensions/DateTimeUtil.h"
#include "Foundation/Util/Extensions/StringExtension.h"

namespace {

std::string lastPathComponent(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const auto cut = trimmed.find_last_of('/');
  return cut == std::string::npos ? trimmed : trimmed.substr(cut + 1);
}

// The extension as written, without the dot; none for a name without one or a dot file.
std::string pathExtension(const std::string& name) {
  const auto dot = name.find_last_of('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) return {};
  return name.substr(dot + 1);
}

}  // namespace

bool ZQFileInfoRows::isLocal(const std::optional<QUrl>& url) {
  if (!url) return false;
  return url->isLocalFile() || url->toString().startsWith("torrent");
}

std::optional<std::string> ZQFileInfoRows::torrentFileName(const QUrl& url) {
  if (url.scheme() != "torrent") return std::nullopt;
  const std::string hash = url.host().toStdString();
  bool ok = false;
  const int index = url.path().mid(1).toInt(&ok);
  if (hash.empty() || !ok) return std::nullopt;
  for (const auto& task : ZQPlayerBTTaskListManager::shared().taskList()) {
    if (!task || task->btHash != hash) continue;
    for (const auto& file : task->fileList) {
      if (file && file->fileIndex == index) return lastPathComponent(file->name);
    }
  }
  return std::nullopt;
}

ZQFileInfoInputs ZQFileInfoRows::gather(const std::string& windowId) {
  ZQFileInfoInputs in;
  if (auto facade = ZQDelegateManager::first<ZQPlayerControlBoxInterface>(windowId)) {
    const QUrl url = facade->currentURL();
    if (!url.isEmpty() && url != ZQPlayerControlBoxInterface::emptyURL()) in.currentURL = url;
    in.duration = facade->videoTimeLength();
  }
  if (auto engine = ZQDelegateManager::first<ZQPlayerEngineBoxInterface>(windowId)) {
    in.hasEngineBox = true;
    in.header = engine->header();
    in.audioTrack = engine->audioTrack();
  }
  if (in.currentURL && ZQDelegateManager::first<ZQPlayerBTBoxInterface>(windowId)) {
    in.torrentFileName = torrentFileName(*in.currentURL);
  }
  return in;
}

ZQFileInfoRowList ZQFileInfoRows::build(const ZQFileInfoInputs& in,
                                        std::function<void(const ZQFileInfoModelPtr&)> locationClicked) {
  using T = ZQFileInfoModelType;
  const bool local = isLocal(in.currentURL);
  auto codecName = [](int32_t id) { return Corvex::AppleCorvex::codecNameFromId(id); };
  const std::string videoCodec = in.header ? codecName(in.header->codecId) : std::string();
  const int32_t fps = in.header ? static_cast<int32_t>(in.header->frameRate) : 0;
  const std::string resolution =
      in.header ? std::to_string(in.header->width) + " x " + std::to_string(in.header->height) : std::string();
  const std::string audioCodec = in.audioTrack ? codecName(in.audioTrack->codecId) : std::string();
  const int32_t channels = in.audioTrack ? in.audioTrack->channels : 0;

  std::string fileName;
  if (in.currentURL) fileName = lastPathComponent(in.currentURL->path().toStdString());
  if (in.currentURL && in.torrentFileName && !in.torrentFileName->empty()) fileName = *in.torrentFileName;

  ZQFileInfoRowList rows;
  auto normal = [&](const char* key, const std::string& value) { rows.push_back(ZQFileInfoModel::make(T::normal, value, key)); };
  // Adds a section title now and takes it out again when nothing followed it.
  auto section = [&](const char* title, const std::function<void()>& fill) {
    rows.push_back(ZQFileInfoModel::make(T::title, std::string(title)));
    const std::size_t at = rows.size();
    fill();
    if (rows.size() == at) rows.pop_back();
  };

  if (!fileName.empty()) rows.push_back(ZQFileInfoModel::make(T::fileName, fileName));
  section("fileinfo.base.title", [&] {
    const std::string type = pathExtension(fileName);
    if (!type.empty()) normal("fileinfo.base.type", type);
    if (in.duration >= 1) normal("fileinfo.base.duration", DateTimeUtil::shortClockText(static_cast<double>(in.duration / 1000)));
    if (!local) return;
    const std::string path = in.currentURL->path().toStdString();
    std::error_code error;
    const bool isFile = !path.empty() && std::filesystem::is_regular_file(path, error);
    const std::uintmax_t size = isFile ? std::filesystem::file_size(path, error) : 0;
    if (!error && size >= 1) normal("fileinfo.base.size", StringExtension::byteSizeText(std::to_string(size)));
    if (isFile) {
      normal("fileinfo.base.location", path);
      rows.back()->valueClicked = locationClicked;
    }
  });
  section("fileinfo.video.title", [&] {
    if (!local) return;
    if (!videoCodec.empty()) normal("fileinfo.video.encoding", videoCodec);
    if (in.hasEngineBox) normal("fileinfo.video.fps", std::to_string(fps));
    if (!resolution.empty()) normal("fileinfo.video.resolution", resolution);
  });
  section("fileinfo.audio.title", [&] {
    if (!local) return;
    if (!audioCodec.empty()) normal("fileinfo.audio.encoding", audioCodec);
    if (in.hasEngineBox) normal("fileinfo.audio.track", std::to_string(channels));
  });
  return rows;
}
