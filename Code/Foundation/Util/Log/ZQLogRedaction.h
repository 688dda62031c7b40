#pragma once
// What a log line may say about the user's media: addresses lose their user information, query
// and fragment (the decoder's own lines follow the same rule); in private mode paths and
// addresses are left out altogether.
#include <string>

namespace ZQLogRedaction {

// "scheme://user:pass@host/path?q#f" -> "scheme://host/path"; text that is no address stays.
std::string redactUrl(const std::string& url);
// Every address in the message redacted; in private mode every path and address replaced by
// "(private)".
std::string redactMessage(const std::string& message, bool privateMode);
// Line breaks and other control characters written as escapes: a logged name never starts a line.
std::string escapeControls(const std::string& message);

}  // namespace ZQLogRedaction
