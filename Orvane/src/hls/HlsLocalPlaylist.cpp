#include "hls/HlsLocalPlaylist.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <vector>


namespace {

namespace fs = std::filesystem;

struct Walk {
    std::set<std::string> open;  // the lists on the way from the first one to here
    size_t bytes = 0;
};

// The local file a playlist entry names, resolved against the list's own folder; empty for addresses.
std::string localTarget(const std::string& entry, const fs::path& folder)
{
    std::string path = entry;
    if (path.rfind("file://", 0) == 0)
        path = path.substr(7);
    else if (path.rfind("file:", 0) == 0)
        path = path.substr(5);
    else if (path.find("://") != std::string::npos)
        return {};
    if (path.empty())
        return {};
    const fs::path target = fs::path(path).is_absolute() ? fs::path(path) : folder / path;
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(target, error);
    return (error ? target.lexically_normal() : canonical).string();
}

// Every playlist an entry of the list leads to: variants and the URI of alternative renditions.
std::vector<std::string> namedLists(const std::string& text)
{
    std::vector<std::string> names;
    bool variantNext = false;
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
            if (variantNext)
                names.push_back(line);
            variantNext = false;
        } else if (line.rfind("#EXT-X-STREAM-INF", 0) == 0) {
            variantNext = true;
        } else if (line.rfind("#EXT-X-MEDIA:", 0) == 0 || line.rfind("#EXT-X-I-FRAME-STREAM-INF:", 0) == 0) {
            const size_t uri = line.find("URI=\"");
            const size_t close = uri == std::string::npos ? uri : line.find('"', uri + 5);
            if (close != std::string::npos)
                names.push_back(line.substr(uri + 5, close - uri - 5));
        }
    }
    return names;
}

std::string check(const std::string& canonicalPath, int depth, Walk& walk)
{
    if (depth > kHlsMaxLocalNesting)
        return "playlists nest more than " + std::to_string(kHlsMaxLocalNesting) + " deep";
    std::ifstream file(canonicalPath, std::ios::binary);
    if (!file)
        return {};  // what cannot be read here fails in the reader, with its own message
    // Media files are left alone after their first bytes.
    std::string text(10, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(file.gcount()));
    const size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    if (text.compare(start, 7, "#EXTM3U") != 0)
        return {};
    char buffer[64 * 1024];
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
        text.append(buffer, static_cast<size_t>(file.gcount()));
        if (walk.bytes + text.size() > kHlsMaxLocalPlaylistBytes)
            return "the playlists hold more than " + std::to_string(kHlsMaxLocalPlaylistBytes >> 20) + " MB";
    }
    walk.bytes += text.size();
    walk.open.insert(canonicalPath);
    const fs::path folder = fs::path(canonicalPath).parent_path();
    for (const auto& name : namedLists(text)) {
        const std::string target = localTarget(name, folder);
        if (target.empty())
            continue;
        if (walk.open.count(target))
            return "a variant leads back to a playlist already open";
        const std::string why = check(target, depth + 1, walk);
        if (!why.empty())
            return why;
    }
    walk.open.erase(canonicalPath);
    return {};
}

}  // namespace

std::string CheckLocalHlsPlaylist(const std::string& path)
{
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(path, error);
    if (error || !fs::is_regular_file(canonical, error))
        return {};
    Walk walk;
    return check(canonical.string(), 0, walk);
}
