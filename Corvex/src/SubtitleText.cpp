#include "SubtitleText.h"

#include <iconv.h>
#include <sys/stat.h>
#include <uchardet/uchardet.h>

#include <cerrno>
#include <cstdio>
#include <memory>

namespace Corvex {
namespace {

// Subtitle files are small; anything larger is not one.
constexpr long long kMaxSubtitleBytes = 64ll << 20;

std::string detect(const std::string& bytes)
{
    auto startsWith = [&](const char* bom, size_t n) { return bytes.size() >= n && bytes.compare(0, n, bom, n) == 0; };
    if (startsWith("\xEF\xBB\xBF", 3))
        return "UTF-8";
    if (startsWith("\xFF\xFE", 2))
        return "UTF-16LE";
    if (startsWith("\xFE\xFF", 2))
        return "UTF-16BE";
    uchardet_t detector = uchardet_new();
    std::string charset;
    if (detector) {
        if (uchardet_handle_data(detector, bytes.data(), bytes.size()) == 0) {
            uchardet_data_end(detector);
            if (const char* name = uchardet_get_charset(detector))
                charset = name;
        }
        uchardet_delete(detector);
    }
    // uchardet names pure ASCII "ASCII" and gives nothing for text it cannot place.
    if (charset.empty() || charset == "ASCII")
        return "UTF-8";
    // GB18030 reads every GB2312 and GBK text.
    if (charset == "GB2312" || charset == "GBK")
        return "GB18030";
    return charset;
}

bool looksBinary(const std::string& text)
{
    size_t control = 0;
    for (unsigned char c : text) {
        if (c == 0)
            return true;
        if (c < 0x20 && c != '\n' && c != '\r' && c != '\t' && c != '\f')
            ++control;
    }
    return control * 20 > text.size();
}

}  // namespace

bool convertToUtf8(const std::string& bytes, const std::string& charset, std::string& out)
{
    iconv_t cd = iconv_open("UTF-8", charset.c_str());
    if (cd == iconv_t(-1))
        return false;
    out.clear();
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    std::string buffer(4096, '\0');
    bool ok = true;
    while (inLeft > 0) {
        char* o = buffer.data();
        size_t oLeft = buffer.size();
        size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        out.append(buffer.data(), buffer.size() - oLeft);
        if (r == size_t(-1) && errno != E2BIG) {
            ok = false;
            break;
        }
    }
    iconv_close(cd);
    return ok;
}

SubtitleText readSubtitleText(const std::string& path)
{
    SubtitleText result;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        result.error = "cannot be read";
        return result;
    }
    if (!S_ISREG(st.st_mode)) {
        result.error = "is not a file";
        return result;
    }
    if (st.st_size == 0) {
        result.error = "is empty";
        return result;
    }
    if (st.st_size > kMaxSubtitleBytes) {
        result.error = "is too large for a subtitle";
        return result;
    }
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) {
        result.error = "cannot be read";
        return result;
    }
    std::string bytes(size_t(st.st_size), '\0');
    if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
        result.error = "cannot be read";
        return result;
    }
    result.charset = detect(bytes);
    std::string text;
    if (!convertToUtf8(bytes, result.charset, text)) {
        result.error = "is not text in " + result.charset;
        result.binary = true;
        return result;
    }
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    if (text.empty() || looksBinary(text)) {
        result.error = "is not a text file";
        result.binary = true;
        return result;
    }
    result.utf8 = std::move(text);
    result.ok = true;
    return result;
}

}  // namespace Corvex
