#pragma once
// Whole-file writes that never leave a half-written file: temp file in the same folder, fsync,
// rename over the target, fsync the folder. And the "set aside" of a file that could not be read.
#include <filesystem>
#include <optional>
#include <string>

namespace zq::platform::detail {

// Returns an empty text on success, else what failed.
std::string writeFileAtomically(const std::filesystem::path& path, const std::string& contents);

enum class ReadStatus { ok, missing, unreadable };
struct ReadResult {
  ReadStatus status = ReadStatus::missing;
  std::string contents;
  std::string error;
};
ReadResult readWholeFile(const std::filesystem::path& path);

// Removes the temp files beside the path that writes cut off (a kill, a crash) left behind;
// a write still in progress keeps its own. Returns how many went.
int removeStaleTemporaries(const std::filesystem::path& path);

// An existing "<name>.broken-*" copy holding exactly these contents.
std::optional<std::filesystem::path> keptCopyOf(const std::filesystem::path& path, const std::string& contents);

// Keeps the file's current state beside it as "<name>.broken-<time>": a copy of the given
// contents when it could be read (or the copy already kept of the same contents), else the
// file itself moved aside. Returns the path of the copy.
std::optional<std::filesystem::path> setAside(const std::filesystem::path& path, const ReadResult& read);

}  // namespace zq::platform::detail
