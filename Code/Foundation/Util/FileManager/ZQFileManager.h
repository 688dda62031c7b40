#pragma once
// Where the application keeps its own data: the XDG-based base folders, named subfolders created
// on first request, folders from relative paths, file sizes and the filtered, sorted file listing.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// There is no sandbox on Linux; the answer is kept as a function so callers read as elsewhere.
bool isSandboxed();

class ZQFileManager {
 public:
  enum class DirectoryKind { caches, documents };

  ZQFileManager() = delete;

  // $XDG_DATA_HOME (else ~/.local/share) + "/" + bundle identifier, created when missing.
  static std::string applicationSupportDirectory();
  // Caches: $XDG_CACHE_HOME (else ~/.cache) + "/" + bundle identifier. Documents: without a
  // sandbox, the application-support base.
  static std::string directory(DirectoryKind kind);
  static std::string cachesDirectory();
  static std::string documentsDirectory();

  // base + "/" + name, created (with intermediate folders) when nothing exists there.
  static std::string subdirectory(const std::string& name, DirectoryKind kind);
  static std::string cachesSubdirectory(const std::string& name);
  static std::string documentsSubdirectory(const std::string& name);

  // Every "/"-separated level below the application-support base is created; returns the last.
  static std::string createDirectoriesAtRelativePath(const std::string& relativePath);
  // The same below the user's real home folder; empty text when no home can be found.
  static std::string createDirectoriesInUserHome(const std::string& relativePath);

  // Size in bytes of the file at the path; 0 when absent, empty, missing, a folder or unreadable.
  static std::int64_t fileSize(const std::optional<std::string>& path);

  // Files below the given paths, filtered by extension (none: all; empty list: nothing) and
  // hidden-ness, optionally only the top level (then capped by limit per the browser order),
  // and finally sorted by plain byte order. Directory symbolic links are never descended into.
  // A tree walk ignores the limit unless stopTreeAtLimit asks it to end there (in walk order),
  // so that a scan of a huge folder costs no more than the cap.
  static std::vector<std::string> allFiles(const std::optional<std::vector<std::string>>& paths,
                                           const std::optional<std::vector<std::string>>& extensions,
                                           bool includeHidden, bool topLevelOnly,
                                           std::optional<int> limit, bool stopTreeAtLimit = false);
};
