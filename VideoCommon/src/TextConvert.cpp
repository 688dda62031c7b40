// Strict UTF-8 decoding and encoding for 32-bit wchar_t, and the millisecond wall clock.
#include "videocommon/TextConvert.h"

#include <sys/time.h>

static_assert(sizeof(wchar_t) == 4, "wide strings are UCS-4 here");

namespace DuvovArevov {

std::wstring Utf8ToWs(const std::string& text)
{
    std::wstring out;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        uint32_t c = *p++;
        int extra;
        uint32_t min;
        if (c < 0x80) {
            out.push_back(static_cast<wchar_t>(c));
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1; c &= 0x1F; min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2; c &= 0x0F; min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3; c &= 0x07; min = 0x10000;
        } else {
            return {};
        }
        if (end - p < extra)
            return {};
        for (int i = 0; i < extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return {};
            c = (c << 6) | (p[i] & 0x3F);
        }
        p += extra;
        // Overlong forms, surrogates and values past Unicode are not text.
        if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return {};
        out.push_back(static_cast<wchar_t>(c));
    }
    return out;
}

std::string WsToUtf8(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t wc : text) {
        auto c = static_cast<uint32_t>(wc);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return {};
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

}  // namespace DuvovArevov

int64_t GetTickCountMS()
{
    struct timeval now {};
    gettimeofday(&now, nullptr);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_usec / 1000;
}
