// Redaction of log lines.
#include "Foundation/Util/Log/ZQLogRedaction.h"

#include <cctype>

namespace ZQLogRedaction {

namespace {

constexpr const char* kPrivate = "(private)";

bool isSchemeChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

// Characters that end an address written inside a line.
bool endsAddress(char c) {
  return std::isspace(static_cast<unsigned char>(c)) || c == '"' || c == '\'' || c == '<' || c == '>' || c == ',' ||
         c == ')' || c == ']';
}

// A path begins at a "/" that starts a word: at the start, or after a space, quote, "=", ":" or bracket.
bool startsPath(const std::string& text, std::size_t at) {
  if (text[at] != '/') return false;
  if (at + 1 < text.size() && (text[at + 1] == ' ' || text[at + 1] == '/')) return false;
  if (at == 0) return at + 1 < text.size();
  const char before = text[at - 1];
  return std::isspace(static_cast<unsigned char>(before)) || before == '"' || before == '\'' || before == '=' ||
         before == ':' || before == '(' || before == '[' || before == ',';
}

}  // namespace

std::string redactUrl(const std::string& url) {
  const std::size_t scheme = url.find("://");
  if (scheme == std::string::npos || scheme == 0) return url;
  for (std::size_t i = 0; i < scheme; ++i) {
    if (!isSchemeChar(url[i])) return url;
  }
  std::string out = url;
  const std::size_t authority = scheme + 3;
  const std::size_t cut = out.find_first_of("?#", authority);
  if (cut != std::string::npos) out.erase(cut);
  const std::size_t slash = out.find('/', authority);
  const std::size_t at = out.rfind('@', slash == std::string::npos ? std::string::npos : slash);
  if (at != std::string::npos && at >= authority && (slash == std::string::npos || at < slash)) {
    out.erase(authority, at + 1 - authority);
  }
  return out;
}

std::string redactMessage(const std::string& message, bool privateMode) {
  std::string out;
  out.reserve(message.size());
  std::size_t i = 0;
  while (i < message.size()) {
    const std::size_t mark = message.find("://", i);
    // The scheme in front of the next "://", if any.
    std::size_t begin = mark;
    if (mark != std::string::npos) {
      while (begin > i && isSchemeChar(message[begin - 1])) --begin;
    }
    // A path before the next address (or with none) in private mode: the rest of the line goes.
    if (privateMode) {
      const std::size_t limit = mark == std::string::npos ? message.size() : begin;
      for (std::size_t p = i; p < limit; ++p) {
        if (startsPath(message, p)) {
          out.append(message, i, p - i);
          out += kPrivate;
          return out;
        }
      }
    }
    if (mark == std::string::npos || begin == mark) {
      const std::size_t next = mark == std::string::npos ? message.size() : mark + 3;
      out.append(message, i, next - i);
      i = next;
      continue;
    }
    out.append(message, i, begin - i);
    // Addresses are often written decoded, spaces and all: in private mode the rest of the line goes.
    if (privateMode) {
      out += message.substr(begin, mark - begin) + "://" + kPrivate;
      return out;
    }
    std::size_t end = mark + 3;
    while (end < message.size() && !endsAddress(message[end])) ++end;
    const std::string url = message.substr(begin, end - begin);
    out += redactUrl(url);
    i = end;
  }
  return out;
}

std::string escapeControls(const std::string& message) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(message.size());
  for (const char c : message) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7f) {
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xf];
    }
  }
  return out;
}

}  // namespace ZQLogRedaction
