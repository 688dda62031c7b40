// The libraries' log routine: the host's log function, or a time-stamped line on standard error without one.
#pragma once
#include <cstddef>

using MediaLogFunction = void (*)(const char* text, void* user);

// Keeps at most 1022 characters of the message and ends it with a line feed.
void MediaLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Builds the "%04d/%02d/%02d %02d:%02d:%02d:%03d " stamp of the current local time into out.
void MediaLogTimeStamp(char* out, size_t size);

extern "C" void SetLogFunction(MediaLogFunction log, void* user);
