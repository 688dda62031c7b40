// The outside sources the player accepts, by scheme.
#include "Foundation/Util/FileTypes/ZQSourceScheme.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace ZQSourceScheme {

namespace {
// Files, the web (HLS comes over it), the torrent stream and the links the torrent box takes.
constexpr std::array<const char*, 5> kAccepted = {"file", "http", "https", "torrent", "magnet"};
}  // namespace

std::string schemeOf(const std::string& source) {
  if (source.empty() || !std::isalpha(static_cast<unsigned char>(source.front()))) return {};
  std::size_t end = 0;
  while (end < source.size()) {
    const unsigned char c = static_cast<unsigned char>(source[end]);
    if (!(std::isalnum(c) || c == '+' || c == '-' || c == '.')) break;
    ++end;
  }
  if (end >= source.size()) return {};
  // "name,options:" is how the decoder names some protocols too.
  const bool schemed = source[end] == ':' || (source[end] == ',' && source.find(':', end) != std::string::npos);
  if (!schemed) return {};
  std::string scheme = source.substr(0, end);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  return scheme;
}

std::optional<std::string> refusal(const std::string& source) {
  const std::string scheme = schemeOf(source);
  if (scheme.empty()) return std::nullopt;
  if (std::find(kAccepted.begin(), kAccepted.end(), scheme) != kAccepted.end()) return std::nullopt;
  return "\"" + scheme + ":\" sources are not opened: only files and http, https, torrent and magnet addresses";
}

}  // namespace ZQSourceScheme
