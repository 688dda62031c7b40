#include "hls/HlsUrl.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

struct UrlParts {
    std::string scheme;
    bool hasAuthority = false;
    std::string authority;
    std::string path;
    bool hasQuery = false;
    std::string query;
    bool hasFragment = false;
    std::string fragment;
};

bool schemeChar(char c, bool first)
{
    if (std::isalpha(static_cast<unsigned char>(c)))
        return true;
    return !first && (std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.');
}

UrlParts split(const std::string& text)
{
    UrlParts parts;
    size_t at = 0;
    const size_t colon = text.find(':');
    if (colon != std::string::npos && colon > 0) {
        bool ok = true;
        for (size_t i = 0; i < colon && ok; ++i)
            ok = schemeChar(text[i], i == 0);
        // A colon after "/", "?" or "#" belongs to the path, not to a scheme.
        if (ok) {
            parts.scheme = text.substr(0, colon);
            std::transform(parts.scheme.begin(), parts.scheme.end(), parts.scheme.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            at = colon + 1;
        }
    }
    if (text.compare(at, 2, "//") == 0) {
        parts.hasAuthority = true;
        const size_t end = text.find_first_of("/?#", at + 2);
        parts.authority = text.substr(at + 2, end == std::string::npos ? std::string::npos : end - at - 2);
        at = end == std::string::npos ? text.size() : end;
    }
    const size_t pathEnd = std::min(text.find_first_of("?#", at), text.size());
    parts.path = text.substr(at, pathEnd - at);
    at = pathEnd;
    if (at < text.size() && text[at] == '?') {
        const size_t end = std::min(text.find('#', at), text.size());
        parts.hasQuery = true;
        parts.query = text.substr(at + 1, end - at - 1);
        at = end;
    }
    if (at < text.size() && text[at] == '#') {
        parts.hasFragment = true;
        parts.fragment = text.substr(at + 1);
    }
    return parts;
}

// RFC 3986 section 5.2.4.
std::string removeDotSegments(std::string in)
{
    std::string out;
    while (!in.empty()) {
        if (in.compare(0, 3, "../") == 0) {
            in.erase(0, 3);
        } else if (in.compare(0, 2, "./") == 0) {
            in.erase(0, 2);
        } else if (in.compare(0, 3, "/./") == 0) {
            in.erase(0, 2);
        } else if (in == "/.") {
            in = "/";
        } else if (in.compare(0, 4, "/../") == 0 || in == "/..") {
            in = in.size() == 3 ? std::string("/") : in.substr(3);
            const size_t last = out.rfind('/');
            out.erase(last == std::string::npos ? 0 : last);
        } else if (in == "." || in == "..") {
            in.clear();
        } else {
            const size_t next = in.find('/', in[0] == '/' ? 1 : 0);
            out += in.substr(0, next);
            in.erase(0, next == std::string::npos ? in.size() : next);
        }
    }
    return out;
}

std::string merge(const UrlParts& base, const std::string& path)
{
    if (base.hasAuthority && base.path.empty())
        return "/" + path;
    const size_t slash = base.path.rfind('/');
    return slash == std::string::npos ? path : base.path.substr(0, slash + 1) + path;
}

std::string join(const UrlParts& p)
{
    std::string out = p.scheme + ":";
    if (p.hasAuthority)
        out += "//" + p.authority;
    out += p.path;
    if (p.hasQuery)
        out += "?" + p.query;
    if (p.hasFragment)
        out += "#" + p.fragment;
    return out;
}

}  // namespace

std::string HlsResolveUrl(const std::string& baseText, const std::string& reference)
{
    const UrlParts base = split(baseText);
    if (base.scheme.empty())
        return {};
    const UrlParts ref = split(reference);
    UrlParts target;
    if (!ref.scheme.empty()) {
        target = ref;
        target.path = removeDotSegments(ref.path);
    } else {
        target.scheme = base.scheme;
        if (ref.hasAuthority) {
            target.hasAuthority = true;
            target.authority = ref.authority;
            target.path = removeDotSegments(ref.path);
            target.hasQuery = ref.hasQuery;
            target.query = ref.query;
        } else {
            target.hasAuthority = base.hasAuthority;
            target.authority = base.authority;
            if (ref.path.empty()) {
                target.path = base.path;
                target.hasQuery = ref.hasQuery ? true : base.hasQuery;
                target.query = ref.hasQuery ? ref.query : base.query;
            } else {
                target.path = removeDotSegments(ref.path[0] == '/' ? ref.path : merge(base, ref.path));
                target.hasQuery = ref.hasQuery;
                target.query = ref.query;
            }
        }
        target.hasFragment = ref.hasFragment;
        target.fragment = ref.fragment;
    }
    return join(target);
}

bool HlsIsFetchableUrl(const std::string& url)
{
    const UrlParts parts = split(url);
    if (parts.scheme != "http" && parts.scheme != "https")
        return false;
    if (!parts.hasAuthority)
        return false;
    // The host is what follows any user information, up to a port.
    const size_t at = parts.authority.rfind('@');
    const std::string host = parts.authority.substr(at == std::string::npos ? 0 : at + 1);
    if (host.empty() || host[0] == ':')
        return false;
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f)
            return false;
    return true;
}

bool HlsUrlWanted(const std::string& url)
{
    if (FILE* file = std::fopen(url.c_str(), "rb")) {
        std::fclose(file);
        return false;
    }
    const std::string ext = ".m3u8";
    if (url.size() > ext.size() && url.compare(url.size() - ext.size(), ext.size(), ext) == 0)
        return true;
    const size_t query = url.find(".m3u8?");
    return query != std::string::npos && query > 0;
}
