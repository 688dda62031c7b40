// Playlist URLs: reference resolution and the one test of what may be fetched.
#pragma once
#include <string>

// Resolves a reference against an absolute base URL by the rules of RFC 3986 section 5.2; an empty
// result means the base itself has no scheme.
std::string HlsResolveUrl(const std::string& base, const std::string& reference);
// True only for an absolute http or https URL with a host: nothing else is ever fetched.
bool HlsIsFetchableUrl(const std::string& url);
// True when the decoder should play the URL through the HLS demuxer: not a readable local file, and ending in
// ".m3u8" or holding ".m3u8?" anywhere but at its start.
bool HlsUrlWanted(const std::string& url);
