#include "hls/HlsPlaylist.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "hls/HlsUrl.h"
#include "util/UrlText.h"
#include "videocommon/MediaLog.h"

namespace {

bool startsWith(const std::string& line, const char* tag)
{
    return line.compare(0, std::strlen(tag), tag) == 0;
}

// The value of one attribute of an attribute list (NAME=value,NAME="quoted, value"); false when absent.
bool attribute(const std::string& list, const std::string& name, std::string& value)
{
    size_t at = 0;
    while (at < list.size()) {
        const size_t eq = list.find('=', at);
        if (eq == std::string::npos)
            return false;
        std::string key = list.substr(at, eq - at);
        while (!key.empty() && key.front() == ' ')
            key.erase(0, 1);
        size_t end;
        std::string text;
        if (eq + 1 < list.size() && list[eq + 1] == '"') {
            const size_t close = list.find('"', eq + 2);
            if (close == std::string::npos)
                return false;
            text = list.substr(eq + 2, close - eq - 2);
            end = list.find(',', close);
        } else {
            end = list.find(',', eq);
            text = list.substr(eq + 1, end == std::string::npos ? std::string::npos : end - eq - 1);
        }
        if (key == name) {
            value = text;
            return true;
        }
        if (end == std::string::npos)
            return false;
        at = end + 1;
    }
    return false;
}

// "n[@o]"; false when malformed.
bool byteRange(const std::string& text, int64_t& length, int64_t& offset, bool& hasOffset)
{
    char* end = nullptr;
    const long long n = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str() || n <= 0)
        return false;
    length = n;
    hasOffset = false;
    if (*end == '@') {
        const char* start = end + 1;
        const long long o = std::strtoll(start, &end, 10);
        if (end == start || o < 0)
            return false;
        offset = o;
        hasOffset = true;
    }
    return true;
}

bool hexIv(std::string text, uint8_t out[16])
{
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.erase(0, 2);
    if (text.empty() || text.size() > 32)
        return false;
    text.insert(0, 32 - text.size(), '0');
    for (int i = 0; i < 16; ++i) {
        unsigned v = 0;
        if (std::sscanf(text.c_str() + 2 * i, "%2x", &v) != 1)
            return false;
        out[i] = static_cast<uint8_t>(v);
    }
    return true;
}

int32_t wholeMs(double seconds)
{
    // Nonsense durations count as none rather than poisoning every start time after them.
    if (!std::isfinite(seconds) || seconds <= 0 || seconds > 86400)
        return 0;
    return static_cast<int32_t>(seconds * 1000);
}

}  // namespace

HlsPlaylist ParseHlsPlaylist(const std::string& text, const std::string& playlistUrl)
{
    HlsPlaylist out;
    HlsSegmentInfo pending;
    bool haveInf = false;
    bool streamInf = false;
    int64_t streamBandwidth = 0;
    HlsKeyInfo key;
    std::string mapUri;
    int64_t mapOffset = -1;
    int64_t mapLength = -1;
    int64_t nextRangeStart = 0;
    std::string lastRangeUri;
    bool discontinuity = false;
    int64_t sequence = -1;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        if (line[0] != '#') {
            // A URI line: it closes a segment or a variant.
            const std::string resolved = HlsResolveUrl(playlistUrl, line);
            if (streamInf) {
                streamInf = false;
                MediaLog("%s,#EXT-X-STREAM-INF:%s", "getTsFilesFromPlaylist", RedactUrl(resolved).c_str());
                out.master = true;
                if (out.variants.size() < kHlsMaxVariants)
                    out.variants.push_back({resolved, streamBandwidth});
            } else if (haveInf) {
                haveInf = false;
                if (sequence < 0)
                    sequence = out.mediaSequence;
                pending.uri = resolved;
                // Numbers a server states are held at the top of the range rather than wrapping.
                pending.sequence = sequence;
                if (sequence < std::numeric_limits<int64_t>::max())
                    ++sequence;
                pending.key = key;
                pending.mapUri = mapUri;
                pending.mapOffset = mapOffset;
                pending.mapLength = mapLength;
                pending.discontinuity = discontinuity;
                discontinuity = false;
                if (pending.rangeLength > 0) {
                    if (pending.rangeOffset < 0)
                        pending.rangeOffset = resolved == lastRangeUri ? nextRangeStart : 0;
                    nextRangeStart = pending.rangeOffset > std::numeric_limits<int64_t>::max() - pending.rangeLength
                                         ? std::numeric_limits<int64_t>::max()
                                         : pending.rangeOffset + pending.rangeLength;
                    lastRangeUri = resolved;
                }
                if (out.segments.size() < kHlsMaxSegments) {
                    out.totalDurationMs += pending.durationMs;
                    out.segments.push_back(pending);
                }
                pending = HlsSegmentInfo();
            }
            continue;
        }
        if (startsWith(line, "#EXTINF:")) {
            pending.durationMs = wholeMs(std::atof(line.c_str() + 8));
            haveInf = true;
        } else if (startsWith(line, "#EXT-X-BYTERANGE:")) {
            bool hasOffset = false;
            int64_t offset = -1;
            if (byteRange(line.substr(17), pending.rangeLength, offset, hasOffset))
                pending.rangeOffset = hasOffset ? offset : -1;
        } else if (startsWith(line, "#EXT-X-ENDLIST")) {
            out.endList = true;
        } else if (startsWith(line, "#EXT-X-STREAM-INF")) {
            streamInf = true;
            std::string bandwidth;
            streamBandwidth = attribute(line.substr(line.find(':') + 1), "BANDWIDTH", bandwidth)
                                  ? std::strtoll(bandwidth.c_str(), nullptr, 10)
                                  : 0;
        } else if (startsWith(line, "#EXT-X-KEY:")) {
            MediaLog("%s,%s", "getTsFilesFromPlaylist", "#EXT-X-KEY");
            const std::string list = line.substr(11);
            HlsKeyInfo next;
            std::string value;
            if (attribute(list, "METHOD", value))
                next.method = value;
            if (attribute(list, "URI", value))
                next.uri = HlsResolveUrl(playlistUrl, value);
            if (attribute(list, "IV", value))
                next.hasIv = hexIv(value, next.iv);
            key = next;
        } else if (startsWith(line, "#EXT-X-MAP:")) {
            const std::string list = line.substr(11);
            std::string value;
            mapUri = attribute(list, "URI", value) ? HlsResolveUrl(playlistUrl, value) : std::string();
            mapOffset = -1;
            mapLength = -1;
            bool hasOffset = false;
            int64_t offset = 0;
            if (attribute(list, "BYTERANGE", value) && byteRange(value, mapLength, offset, hasOffset))
                mapOffset = hasOffset ? offset : 0;
        } else if (startsWith(line, "#EXT-X-DISCONTINUITY") && !startsWith(line, "#EXT-X-DISCONTINUITY-SEQUENCE")) {
            discontinuity = true;
        } else if (startsWith(line, "#EXT-X-MEDIA-SEQUENCE:")) {
            out.mediaSequence = std::max<long long>(0, std::strtoll(line.c_str() + 22, nullptr, 10));
        } else if (startsWith(line, "#EXT-X-TARGETDURATION:")) {
            out.targetDurationMs = wholeMs(std::atof(line.c_str() + 22));
        }
    }
    if (!out.endList && !out.master)
        MediaLog("%s not contain #EXT-X-ENDLIST, live m3u8 stream", "getTsFilesFromPlaylist");
    return out;
}

const HlsVariant* ChooseHlsVariant(const HlsPlaylist& playlist)
{
    for (auto it = playlist.variants.rbegin(); it != playlist.variants.rend(); ++it)
        if (HlsIsFetchableUrl(it->uri))
            return &*it;
    return nullptr;
}

std::string BuildLocalHlsPlaylist(const std::vector<std::pair<int32_t, std::string>>& durationsAndNames)
{
    int32_t target = 1;
    for (const auto& [ms, name] : durationsAndNames)
        target = std::max(target, (ms + 999) / 1000);
    std::string out = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:" + std::to_string(target) + "\n";
    char line[64];
    for (const auto& [ms, name] : durationsAndNames) {
        std::snprintf(line, sizeof(line), "#EXTINF:%d.%03d,\n", ms / 1000, ms % 1000);
        out += line;
        out += name + "\n";
    }
    out += "#EXT-X-ENDLIST\n";
    return out;
}
