// UTF-8 <-> UCS-4 wide strings, and the wall clock in milliseconds.
#pragma once
#include <cstdint>
#include <string>

namespace DuvovArevov {

// Invalid UTF-8 gives an empty string.
std::wstring Utf8ToWs(const std::string& text);
// Code points above 0x10FFFF or in the surrogate range give an empty string.
std::string WsToUtf8(const std::wstring& text);

}  // namespace DuvovArevov

// Seconds × 1000 + microseconds / 1000 of gettimeofday.
int64_t GetTickCountMS();
