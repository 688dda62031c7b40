// Master and media playlists: parsing into plain records, and the local playlist handed to ffmpeg.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct HlsKeyInfo {
    std::string method = "NONE";  // "NONE", "AES-128", or what the playlist named
    std::string uri;               // resolved
    bool hasIv = false;
    uint8_t iv[16] = {};
};

struct HlsSegmentInfo {
    std::string uri;  // resolved against the playlist URL
    int64_t sequence = 0;
    int32_t durationMs = 0;  // the EXTINF duration in whole milliseconds
    int64_t rangeOffset = -1;  // EXT-X-BYTERANGE; -1: the whole resource
    int64_t rangeLength = -1;
    bool discontinuity = false;
    HlsKeyInfo key;
    std::string mapUri;  // EXT-X-MAP init section, empty when none
    int64_t mapOffset = -1;
    int64_t mapLength = -1;
};

struct HlsVariant {
    std::string uri;  // resolved
    int64_t bandwidth = 0;
};

struct HlsPlaylist {
    bool master = false;
    std::vector<HlsVariant> variants;
    std::vector<HlsSegmentInfo> segments;
    bool endList = false;
    int32_t targetDurationMs = 0;
    int64_t mediaSequence = 0;
    int64_t totalDurationMs = 0;
};

// Limits on what a server can make a parse hold.
constexpr size_t kHlsMaxSegments = 100000;
constexpr size_t kHlsMaxVariants = 1000;

HlsPlaylist ParseHlsPlaylist(const std::string& text, const std::string& playlistUrl);
// The variant played: the last one listed that may be fetched; null when none may.
const HlsVariant* ChooseHlsVariant(const HlsPlaylist& playlist);
// A media playlist of EXTINF lines and local file names only, closed with EXT-X-ENDLIST.
std::string BuildLocalHlsPlaylist(const std::vector<std::pair<int32_t, std::string>>& durationsAndNames);
