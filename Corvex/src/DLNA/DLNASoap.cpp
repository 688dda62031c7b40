// The pure parts of the control point: transport states, UPnP times, volume, DIDL metadata,
// MIME types and the local file's duration.
#include "Corvex/AppleDLNAPlayer.h"

#include "MediaLibraries.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>

namespace Corvex {

int32_t AppleDLNAPlayer::statusFromTransportState(const std::string& state, int32_t previous) {
    if (state == "PLAYING") return kPlaying;
    if (state == "PAUSED_PLAYBACK" || state == "PAUSED_RECORDING") return kPaused;
    if (state == "STOPPED" || state == "NO_MEDIA_PRESENT") return kStopped;
    // A renderer loading or seeking passes through TRANSITIONING: the cast goes on, as playing,
    // or as paused when it was paused (a seek while paused).
    if (state == "TRANSITIONING") return previous == kPaused ? kPaused : kPlaying;
    return previous;
}

int64_t AppleDLNAPlayer::parseUPnPTime(const std::string& text) {
    // H+:MM:SS[.F+] or H+:MM:SS[.F0/F1]; "NOT_IMPLEMENTED" and the empty text are no time.
    int64_t hours = 0, minutes = 0, seconds = 0;
    size_t i = 0;
    auto digits = [&](int64_t* out) {
        size_t start = i;
        int64_t v = 0;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && i - start < 12) {
            v = v * 10 + (text[i] - '0');
            ++i;
        }
        *out = v;
        return i > start;
    };
    size_t begin = 0;
    if (!text.empty() && text[0] == '+') begin = i = 1;
    (void)begin;
    if (!digits(&hours) || i >= text.size() || text[i++] != ':') return 0;
    if (!digits(&minutes) || i >= text.size() || text[i++] != ':') return 0;
    if (!digits(&seconds)) return 0;
    int64_t ms = 0;
    if (i < text.size() && text[i] == '.') {
        ++i;
        const size_t start = i;
        int64_t fraction = 0;
        digits(&fraction);
        const size_t count = i - start;
        if (i < text.size() && text[i] == '/') {
            ++i;
            int64_t denominator = 0;
            if (digits(&denominator) && denominator > 0) ms = fraction * 1000 / denominator;
        } else if (count > 0) {
            // Only the first three digits count.
            std::string f = text.substr(start, std::min<size_t>(count, 3));
            while (f.size() < 3) f += '0';
            ms = std::stoll(f);
        }
    }
    if (minutes > 59 || seconds > 59) return 0;
    return ((hours * 60 + minutes) * 60 + seconds) * 1000 + ms;
}

std::string AppleDLNAPlayer::formatUPnPTime(int64_t ms) {
    if (ms < 0) ms = 0;
    const int64_t totalSeconds = ms / 1000, rest = ms % 1000;
    char buffer[64];
    if (rest == 0) {
        std::snprintf(buffer, sizeof(buffer), "%lld:%02lld:%02lld", static_cast<long long>(totalSeconds / 3600),
                      static_cast<long long>(totalSeconds / 60 % 60), static_cast<long long>(totalSeconds % 60));
    } else {
        std::snprintf(buffer, sizeof(buffer), "%lld:%02lld:%02lld.%03lld", static_cast<long long>(totalSeconds / 3600),
                      static_cast<long long>(totalSeconds / 60 % 60), static_cast<long long>(totalSeconds % 60),
                      static_cast<long long>(rest));
    }
    return buffer;
}

uint32_t AppleDLNAPlayer::renderVolume(int32_t volume) {
    return static_cast<uint32_t>(std::clamp(volume, 0, 200) / 2);
}

std::string AppleDLNAPlayer::mimeTypeForPath(const std::string& path) {
    static const std::map<std::string, std::string> types = {
        {"mp4", "video/mp4"},        {"m4v", "video/mp4"},       {"mov", "video/quicktime"},
        {"mkv", "video/x-matroska"}, {"webm", "video/webm"},     {"avi", "video/x-msvideo"},
        {"wmv", "video/x-ms-wmv"},   {"flv", "video/x-flv"},     {"ts", "video/mp2t"},
        {"m2ts", "video/mp2t"},      {"mts", "video/mp2t"},      {"mpg", "video/mpeg"},
        {"mpeg", "video/mpeg"},      {"3gp", "video/3gpp"},      {"ogv", "video/ogg"},
        {"mp3", "audio/mpeg"},       {"m4a", "audio/mp4"},       {"aac", "audio/aac"},
        {"flac", "audio/flac"},      {"wav", "audio/wav"},       {"ogg", "audio/ogg"},
        {"opus", "audio/ogg"},       {"wma", "audio/x-ms-wma"},  {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},      {"png", "image/png"},
    };
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        std::string ext = path.substr(dot + 1);
        for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        auto it = types.find(ext);
        if (it != types.end()) return it->second;
    }
    return "video/mpeg";
}

std::string AppleDLNAPlayer::escapeXml(const std::string& text) {
    // File names need not be UTF-8 nor free of control characters, and XML carries neither: a byte
    // that starts no valid sequence becomes U+FFFD and a control character is left out, so that the
    // peer's parser always reads the document. Tab, LF and CR go as references so that they keep.
    static const char kReplacement[] = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            switch (c) {
                case '&': out += "&amp;"; break;
                case '<': out += "&lt;"; break;
                case '>': out += "&gt;"; break;
                case '"': out += "&quot;"; break;
                case '\'': out += "&apos;"; break;
                case '\t': out += "&#9;"; break;
                case '\n': out += "&#10;"; break;
                case '\r': out += "&#13;"; break;
                default:
                    if (c >= 0x20) out += static_cast<char>(c);
            }
            ++i;
            continue;
        }
        const size_t extra = c >= 0xf0 ? 3 : c >= 0xe0 ? 2 : c >= 0xc2 ? 1 : 0;
        uint32_t code = c & (0x3fu >> extra);
        bool valid = extra > 0 && c <= 0xf4 && i + extra < text.size();
        for (size_t k = 1; valid && k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(text[i + k]);
            valid = (d & 0xc0) == 0x80;
            code = code << 6 | (d & 0x3fu);
        }
        static const uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        valid = valid && code >= kLeast[extra] && code <= 0x10ffff && !(code >= 0xd800 && code <= 0xdfff) &&
                code != 0xfffe && code != 0xffff;
        if (valid) {
            out.append(text, i, extra + 1);
            i += extra + 1;
        } else {
            out += kReplacement;
            ++i;
        }
    }
    return out;
}

std::string AppleDLNAPlayer::didlForItem(const std::string& title, const std::string& url, const std::string& mimeType) {
    std::string upnpClass = "object.item.videoItem";
    if (mimeType.rfind("audio/", 0) == 0) upnpClass = "object.item.audioItem.musicTrack";
    if (mimeType.rfind("image/", 0) == 0) upnpClass = "object.item.imageItem.photo";
    return "<DIDL-Lite xmlns=\"urn:schemas-upnp-org:metadata-1-0/DIDL-Lite/\" "
           "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:upnp=\"urn:schemas-upnp-org:metadata-1-0/upnp/\">"
           "<item id=\"0\" parentID=\"-1\" restricted=\"1\"><dc:title>" +
           escapeXml(title) + "</dc:title><upnp:class>" + upnpClass + "</upnp:class><res protocolInfo=\"http-get:*:" +
           escapeXml(mimeType) + ":*\">" + escapeXml(url) + "</res></item></DIDL-Lite>";
}

int64_t AppleDLNAPlayer::localDuration(const std::string& path) {
    const MediaLibraries* libraries = mediaLibraries();
    if (!libraries) return 0;
    const MediaLibraries& av = *libraries;
    AVFormatContext* format = nullptr;
    // The "file:" protocol only: a path never opens anything but a local file.
    AVDictionary* options = nullptr;
    av.av_dict_set(&options, "protocol_whitelist", "file", 0);
    if (av.avformat_open_input(&format, ("file:" + path).c_str(), nullptr, &options) != 0) {
        av.av_dict_free(&options);
        return 0;
    }
    av.av_dict_free(&options);
    int64_t ms = 0;
    if (format->duration <= 0) av.avformat_find_stream_info(format, nullptr);
    if (format->duration > 0) ms = format->duration / (AV_TIME_BASE / 1000);
    av.avformat_close_input(&format);
    return ms;
}

}  // namespace Corvex
