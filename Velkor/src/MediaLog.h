// The library's log line: stdout with a time stamp, and the host's log callback.
#pragma once

void MediaLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
