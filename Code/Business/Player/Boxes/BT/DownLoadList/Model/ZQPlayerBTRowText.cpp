#include "Business/Player/Boxes/BT/DownLoadList/Model/ZQPlayerBTRowText.h"

#include <QFileInfo>
#include <algorithm>
#include <cstdio>

#include "Foundation/Util/Extensions/DateTimeUtil.h"
#include "Foundation/Util/Extensions/ZQUnitUtils.h"
#include "Foundation/Util/FileTypes/ZQSupportFileUtil.h"

namespace ZQPlayerBTRowText {

using State = ZQPlayerBTTaskDownloadState;

SelectedSums selectedSums(const ZQPlayerBTTaskItemPtr& task) {
  SelectedSums sums;
  if (!task) return sums;
  for (const auto& file : task->fileList) {
    if (!file || !file->isSelect) continue;
    sums.downloadSize += file->downloadSize;
    sums.fileSize += file->fileSize;
    ++sums.count;
  }
  return sums;
}

bool selectedFilesComplete(const ZQPlayerBTTaskItemPtr& task) {
  const SelectedSums sums = selectedSums(task);
  return sums.downloadSize == sums.fileSize && sums.fileSize != 0;
}

std::string stateImage(const ZQPlayerBTTaskItemPtr& task) {
  if (!task) return {};
  switch (task->downloadState) {
    case State::pause: return "play";
    case State::downloading: return selectedFilesComplete(task) ? "folder" : "pause";
    case State::complete: return "folder";
    case State::error: return "reload";
  }
  return {};
}

StateAction stateAction(const ZQPlayerBTTaskItemPtr& task) {
  if (!task) return StateAction::none;
  switch (task->downloadState) {
    case State::pause: return StateAction::resume;
    case State::downloading: return selectedFilesComplete(task) ? StateAction::reveal : StateAction::pause;
    case State::complete: return StateAction::reveal;
    case State::error: return StateAction::restart;
  }
  return StateAction::none;
}

std::string sizeText(const ZQPlayerBTTaskItemPtr& task) {
  const std::int64_t downloaded = task ? task->downloadSize : 0;
  return ZQUnitUtils::sizeText(downloaded) + "/" + ZQUnitUtils::sizeText(selectedSums(task).fileSize);
}

std::int64_t remainingSeconds(const ZQPlayerBTTaskItemPtr& task) {
  if (!task || task->downloadSpeed == 0) return 0;
  return (selectedSums(task).fileSize - task->downloadSize) / task->downloadSpeed;
}

std::string remainingText(std::int64_t seconds) {
  if (seconds <= 0) return "--:--";
  if (seconds >= 172800) return ">24h";
  return DateTimeUtil::shortClockText(static_cast<double>(seconds));
}

double progressRatio(const ZQPlayerBTTaskItemPtr& task) {
  const double downloaded = task ? static_cast<double>(task->downloadSize) : 0.0;
  const double total = static_cast<double>(selectedSums(task).fileSize);
  double ratio = downloaded / total;
  if (!(ratio >= 0)) ratio = 0;
  return std::min(ratio, 1.0);
}

static bool showsSpeed(const ZQPlayerBTTaskItemPtr& task) {
  return task && (task->downloadState == State::downloading || task->downloadState == State::error);
}

std::string speedText(const ZQPlayerBTTaskItemPtr& task) {
  return ZQUnitUtils::sizeText(showsSpeed(task) ? task->downloadSpeed : 0) + "/s";
}

std::string accelerateText(const ZQPlayerBTTaskItemPtr& task) {
  const std::int64_t speed = showsSpeed(task) ? task->accDownloadSpeed : 0;
  return speed != 0 ? "(+" + ZQUnitUtils::sizeText(speed) + "/s)" : std::string();
}

std::string filePercentText(const ZQPlayerBTTaskFileInfo& file) {
  std::int64_t percent = 0;
  if (file.fileSize > 0) {
    percent = file.downloadSize * 100 / file.fileSize;
  } else {
    percent = file.downloadSize == 0 ? 100 : 0;
  }
  return std::to_string(percent) + "%";
}

std::vector<ZQPlayerBTTaskFileInfoPtr> selectedFiles(const ZQPlayerBTTaskItemPtr& task) {
  std::vector<ZQPlayerBTTaskFileInfoPtr> files;
  if (!task) return files;
  for (const auto& file : task->fileList)
    if (file && file->isSelect) files.push_back(file);
  return files;
}

bool playableFromList(const std::string& fileName) {
  return !ZQSupportFileUtil::matches(fileName, ZQSupportFileUtil::subtitleExtensions()) &&
         !ZQSupportFileUtil::matches(fileName, ZQSupportFileUtil::torrentExtensions()) &&
         !ZQSupportFileUtil::matches(fileName, ZQSupportFileUtil::imageExtensions());
}

bool downloadedFilesMissing(const ZQPlayerBTTaskItemPtr& task) {
  if (!task) return false;
  const SelectedSums sums = selectedSums(task);
  if (sums.downloadSize < 1048576 || sums.fileSize <= 0) return false;
  if (static_cast<double>(sums.downloadSize) / static_cast<double>(sums.fileSize) < 0.01) return false;
  const QString folder = task->saveURL.path();
  for (const auto& file : task->fileList) {
    if (!file || file->name.empty()) continue;
    if (QFileInfo::exists(folder + "/" + QString::fromStdString(file->name))) return false;
  }
  return true;
}

std::string revealPath(const ZQPlayerBTTaskItemPtr& task) {
  if (!task) return {};
  return task->saveURL.path().toStdString() + "/" + task->name;
}

bool downloadEnabled(const std::optional<std::string>& key, bool selectPathStyle, const std::string& folder,
                     bool anySelected) {
  if (folder.empty()) return false;
  const bool magnet = key && key->rfind("magnet", 0) == 0;
  if (magnet && selectPathStyle) return true;
  return anySelected;
}

bool allSelected(const std::vector<bool>& ticks) {
  return std::all_of(ticks.begin(), ticks.end(), [](bool tick) { return tick; });
}

std::vector<bool> toggleAll(const std::vector<bool>& ticks) {
  return std::vector<bool>(ticks.size(), !allSelected(ticks));
}

}  // namespace ZQPlayerBTRowText
