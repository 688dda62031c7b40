// Wide (UCS-4) paths from the host to UTF-8 file names.
#pragma once

#include <string>

namespace DuvovArevov {
// Empty when the text holds a value that is no Unicode code point.
std::string WsToUtf8(const std::wstring& text);
}
