#pragma once
// The one table of file extensions the player recognises (video, audio, subtitles, torrents,
// pictures, streaming playlists) and the sorting-out of opened or dropped addresses by kind.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QUrl>

class ZQSupportFileUtil {
 public:
  ZQSupportFileUtil() = delete;

  enum class TrackType { audio, video, sub, secondSub, bt, image };

  // "audio", "video", "sub", "secondSub", "bt", "image".
  static std::string rawValue(TrackType type);
  // Exact, case-sensitive match of one of the six raw values; anything else gives none.
  static std::optional<TrackType> trackType(const std::string& rawValue);

  // Lower-case extensions without the dot, per kind; secondSub has no entry.
  static const std::map<TrackType, std::vector<std::string>>& extensionTable();
  static const std::vector<std::string>& mediaExtensions();  // video then audio
  static const std::vector<std::string>& videoExtensions();
  static const std::vector<std::string>& audioExtensions();
  static const std::vector<std::string>& subtitleExtensions();
  static const std::vector<std::string>& torrentExtensions();
  static const std::vector<std::string>& imageExtensions();
  static const std::vector<std::string>& streamExtensions();  // "m3u8" only

  // The text after the last dot of the last path component, lower-cased; empty without a dot.
  static std::string extension(const std::string& name);
  // Whether the name's extension is one of the list's entries.
  static bool matches(const std::string& name, const std::vector<std::string>& list);

  struct SupportedFiles {
    std::vector<QUrl> media;
    std::vector<QUrl> subtitles;
    std::vector<QUrl> torrents;
  };
  // Sorts addresses into media, subtitles and torrents. A file address ending in "/" is a folder
  // whose tree is scanned (directory links are not followed; an unreadable folder is skipped and
  // logged). Media are alias-resolved, de-duplicated and put in parentDirectoryOrder.
  static SupportedFiles supportedFiles(const std::vector<QUrl>& urls);

  // Parent folder text in plain order, then the file name in the file browser's order.
  static bool parentDirectoryOrder(const QUrl& a, const QUrl& b);

  // Each file address that names a symbolic link becomes its target; otherwise it is unchanged.
  static std::vector<QUrl> resolvingAliases(const std::vector<QUrl>& urls);
};
