#include "util/UrlText.h"

std::string RedactUrl(const std::string& url)
{
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos || scheme == 0)
        return url;
    for (size_t i = 0; i < scheme; ++i) {
        const char c = url[i];
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
                        c == '-' || c == '.';
        if (!ok)
            return url;
    }
    std::string out = url;
    const size_t authority = scheme + 3;
    const size_t cut = out.find_first_of("?#", authority);
    if (cut != std::string::npos)
        out.erase(cut);
    const size_t slash = out.find('/', authority);
    const size_t at = out.rfind('@', slash == std::string::npos ? std::string::npos : slash);
    if (at != std::string::npos && at >= authority && (slash == std::string::npos || at < slash))
        out.erase(authority, at + 1 - authority);
    return out;
}
