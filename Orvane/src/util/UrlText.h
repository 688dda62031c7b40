// Text of a URL that is safe to log.
#pragma once
#include <string>

// Drops the user information, the query and the fragment of a URL with a scheme; paths stay as they are.
std::string RedactUrl(const std::string& url);
