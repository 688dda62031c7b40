// Reading a subtitle file as UTF-8 text: refuses what is not a readable, non-empty text file,
// detects the character set (byte-order marks, then uchardet) and converts with iconv.
#pragma once
#include <string>

namespace Corvex {

struct SubtitleText {
    bool ok = false;
    std::string utf8;      // the file's text without a byte-order mark
    std::string charset;   // what it was read as
    std::string error;     // why it was refused
    bool binary = false;   // a readable, non-empty file that is not text
};

SubtitleText readSubtitleText(const std::string& path);
// The converted text of bytes in a given character set; false when they do not convert.
bool convertToUtf8(const std::string& bytes, const std::string& charset, std::string& out);

}  // namespace Corvex
