// Small file helpers of the torrent engine: whole-file reads and atomic replacement.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace Corvex::quillet {

std::optional<std::vector<char>> readWholeFile(const std::string& path);
// Writes a temporary file beside the target, flushes it to disk and renames it over the target,
// so a reader sees the old or the new contents and never a part.
bool replaceFileAtomically(const std::string& path, const std::vector<char>& bytes);

}  // namespace Corvex::quillet
