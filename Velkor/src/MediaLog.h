// The library's log line: the host's log callback, or standard error with a time stamp without one.
#pragma once

void MediaLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
