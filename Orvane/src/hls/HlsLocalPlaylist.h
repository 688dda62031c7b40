#pragma once
// A playlist file on disk, checked before the playlist reader walks it: that reader follows every
// variant it is given, so a list that names itself (or a ring of lists) grows without end.
#include <cstddef>
#include <string>

constexpr int kHlsMaxLocalNesting = 4;
constexpr size_t kHlsMaxLocalPlaylistBytes = 32u << 20;

// Why the playlist at the path may not be opened; empty when it may (or when it is no playlist).
std::string CheckLocalHlsPlaylist(const std::string& path);
