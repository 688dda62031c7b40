// Sorting opened and dropped addresses into media, subtitles and torrents, with the folder scan,
// link resolution and the folder-then-browser order of the media list.
#include <algorithm>
#include <filesystem>
#include <system_error>

#include <QCollator>
#include <QFileInfo>
#include <QLocale>
#include <QSet>

#include "Foundation/Util/FileTypes/ZQSupportFileUtil.h"
#include "Foundation/Util/Log/ZQLog.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* TAG = "ZQSupportFileUtil";

struct FolderScan {
  const fs::path& root;
  ZQSupportFileUtil::SupportedFiles& result;

  void append(const std::string& relative) {
    if (relative.empty() || relative.front() == '.') return;  // hidden at the top of the folder
    QUrl url = QUrl::fromLocalFile(QString::fromStdString((root / relative).string()));
    if (ZQSupportFileUtil::matches(relative, ZQSupportFileUtil::mediaExtensions())) result.media.push_back(url);
    if (ZQSupportFileUtil::matches(relative, ZQSupportFileUtil::subtitleExtensions())) {
      result.subtitles.push_back(url);
    }
  }

  // Pre-order walk in name order. A folder that cannot be listed is logged and skipped so one
  // unreadable subfolder does not hide the rest of the tree; directory links are not entered,
  // which also keeps a link loop from running forever.
  void walk(const fs::path& directory, const std::string& relativePrefix) {
    std::error_code error;
    fs::directory_iterator it(directory, error);
    if (error) {
      ZQLog::log(2, TAG, "skipped unreadable folder " + directory.string() + ": " + error.message());
      return;
    }
    std::vector<fs::directory_entry> entries;
    for (fs::directory_iterator end; it != end; it.increment(error)) {
      if (error) {
        ZQLog::log(2, TAG, "stopped listing folder " + directory.string() + ": " + error.message());
        break;
      }
      entries.push_back(*it);
    }
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
    for (const auto& entry : entries) {
      std::string relative = relativePrefix + entry.path().filename().string();
      append(relative);
      if (relative.front() == '.') continue;  // nothing inside a top-level hidden folder counts
      std::error_code statusError;
      auto status = entry.symlink_status(statusError);
      if (!statusError && fs::is_directory(status)) walk(entry.path(), relative + "/");
    }
  }
};

bool isFolderAddress(const QUrl& url) { return url.isLocalFile() && url.path().endsWith('/'); }

std::vector<QUrl> withoutDuplicates(const std::vector<QUrl>& urls) {
  // A set of the texts seen, so thousands of files are sorted out in linear time.
  std::vector<QUrl> unique;
  unique.reserve(urls.size());
  QSet<QString> seen;
  seen.reserve(static_cast<qsizetype>(urls.size()));
  for (const auto& url : urls) {
    const QString text = url.toString(QUrl::FullyEncoded);
    if (seen.contains(text)) continue;
    seen.insert(text);
    unique.push_back(url);
  }
  return unique;
}

QString parentText(const QUrl& url) {
  return url.adjusted(QUrl::StripTrailingSlash).adjusted(QUrl::RemoveFilename).toString();
}

QString lastComponent(const QUrl& url) { return url.adjusted(QUrl::StripTrailingSlash).fileName(); }


// The file browser's order: runs of digits compare by value (2 before 10), other text without
// regard to case in the user's collation. Done by hand because the collator ignores numeric mode
// in the C locale.
int browserOrder(const QString& a, const QString& b) {
  static thread_local QCollator collator = [] {
    QCollator c{QLocale()};
    c.setCaseSensitivity(Qt::CaseInsensitive);
    return c;
  }();
  qsizetype i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (a[i].isDigit() && b[j].isDigit()) {
      qsizetype endA = i, endB = j;
      while (endA < a.size() && a[endA].isDigit()) ++endA;
      while (endB < b.size() && b[endB].isDigit()) ++endB;
      QStringView runA = QStringView(a).mid(i, endA - i), runB = QStringView(b).mid(j, endB - j);
      while (runA.size() > 1 && runA.front() == u'0') runA = runA.mid(1);
      while (runB.size() > 1 && runB.front() == u'0') runB = runB.mid(1);
      if (runA.size() != runB.size()) return runA.size() < runB.size() ? -1 : 1;
      if (int order = runA.compare(runB)) return order;
      i = endA;
      j = endB;
      continue;
    }
    if (int order = collator.compare(QStringView(a).mid(i, 1), QStringView(b).mid(j, 1))) return order;
    ++i;
    ++j;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return collator.compare(a, b);
}

}  // namespace

ZQSupportFileUtil::SupportedFiles ZQSupportFileUtil::supportedFiles(const std::vector<QUrl>& urls) {
  SupportedFiles result;
  for (const auto& url : urls) {
    if (!url.isLocalFile()) {
      result.media.push_back(url);
      continue;
    }
    std::string path = url.toLocalFile().toStdString();
    if (isFolderAddress(url)) {
      fs::path root(path);
      FolderScan{root, result}.walk(root, "");
      continue;
    }
    if (matches(path, mediaExtensions())) result.media.push_back(url);
    if (matches(path, subtitleExtensions())) result.subtitles.push_back(url);
    if (matches(path, torrentExtensions())) result.torrents.push_back(url);
  }
  result.media = withoutDuplicates(resolvingAliases(result.media));
  std::stable_sort(result.media.begin(), result.media.end(), &ZQSupportFileUtil::parentDirectoryOrder);
  result.subtitles = resolvingAliases(result.subtitles);
  result.torrents = resolvingAliases(result.torrents);
  return result;
}

bool ZQSupportFileUtil::parentDirectoryOrder(const QUrl& a, const QUrl& b) {
  QString parentA = parentText(a);
  QString parentB = parentText(b);
  if (parentA != parentB) return parentA < parentB;
  return browserOrder(lastComponent(a), lastComponent(b)) < 0;
}

std::vector<QUrl> ZQSupportFileUtil::resolvingAliases(const std::vector<QUrl>& urls) {
  std::vector<QUrl> resolved;
  resolved.reserve(urls.size());
  for (const auto& url : urls) {
    if (url.isLocalFile()) {
      QFileInfo info(url.toLocalFile());
      if (info.isSymLink()) {
        QString target = info.symLinkTarget();
        if (!target.isEmpty() && QFileInfo::exists(target)) {
          resolved.push_back(QUrl::fromLocalFile(target));
          continue;
        }
      }
    }
    resolved.push_back(url);
  }
  return resolved;
}
