// Byte-keeping file names: invalid UTF-8 bytes ride as U+EF80..U+EFFF, whose own UTF-8 form is
// EE BE 80..BF (bytes 80..BF) and EE BF 80..BF (bytes C0..FF).
#include "Platform/Application/FileNames.h"

namespace zq::platform {

namespace {

constexpr char16_t kFirstKept = 0xEF80;
constexpr char16_t kLastKept = 0xEFFF;

// The length of the well-formed UTF-8 sequence at `at`, or 0 where the byte there must be kept as it is.
// A sequence that spells a kept-byte character is kept byte by byte too, so that it reads back the same.
std::size_t sequenceAt(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  char32_t code = 0, least = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, code = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, code = lead & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(at + k) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(at + k) & 0x3F);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  if (code >= kFirstKept && code <= kLastKept) return 0;
  return length;
}

bool keepsBytes(const QString& name) {
  for (const QChar c : name) {
    if (c.unicode() >= kFirstKept && c.unicode() <= kLastKept) return true;
  }
  return false;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string portablePath(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = sequenceAt(bytes, at);
    if (length > 0) {
      text.append(bytes.substr(at, length));
      at += length;
      continue;
    }
    const auto kept = static_cast<unsigned char>(bytes[at++]);
    text += '\xEE';
    text += kept < 0xC0 ? '\xBE' : '\xBF';
    text += static_cast<char>(kept < 0xC0 ? kept : kept - 0x40);
  }
  return text;
}

std::string nativePath(std::string_view text) {
  if (text.find('\xEE') == std::string_view::npos) return std::string(text);
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto next = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0; };
    if (next(at) == 0xEE && (next(at + 1) == 0xBE || next(at + 1) == 0xBF) && (next(at + 2) & 0xC0) == 0x80) {
      bytes += static_cast<char>(next(at + 1) == 0xBE ? next(at + 2) : next(at + 2) + 0x40);
      at += 2;
      continue;
    }
    bytes += text[at];
  }
  return bytes;
}

QString fileNameFromBytes(std::string_view bytes) { return QString::fromStdString(portablePath(bytes)); }

QByteArray fileNameToBytes(const QString& name) {
  const QByteArray text = name.toUtf8();
  if (!keepsBytes(name)) return text;
  return QByteArray::fromStdString(nativePath(std::string_view(text.constData(), static_cast<std::size_t>(text.size()))));
}

QString displayFileName(const QString& name) {
  if (!keepsBytes(name)) return name;
  QString shown = name;
  for (QChar& c : shown) {
    if (c.unicode() >= kFirstKept && c.unicode() <= kLastKept) c = QChar::ReplacementCharacter;
  }
  return shown;
}

QUrl localFileUrl(const QByteArray& encoded) {
  QUrl url = QUrl::fromEncoded(encoded);
  if (!url.isLocalFile() || (!url.host().isEmpty() && url.host() != "localhost")) return url;
  const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
  QUrl kept = QUrl::fromLocalFile(fileNameFromBytes(bytes));
  if (url.hasQuery()) kept.setQuery(url.query(QUrl::FullyEncoded), QUrl::StrictMode);
  if (url.hasFragment()) kept.setFragment(url.fragment(QUrl::FullyEncoded), QUrl::StrictMode);
  return kept;
}

QByteArray encodedLocalFileUrl(const QUrl& url) {
  QByteArray text = url.toEncoded();
  if (!url.isLocalFile() || !keepsBytes(url.path())) return text;
  // Each kept byte is written as itself: "%EE%BE%FF" becomes "%FF".
  QByteArray out;
  out.reserve(text.size());
  for (qsizetype at = 0; at < text.size(); ++at) {
    if (at + 8 < text.size() && text[at] == '%' && text[at + 3] == '%' && text[at + 6] == '%' &&
        text.mid(at + 1, 2).toUpper() == "EE") {
      const QByteArray second = text.mid(at + 4, 2).toUpper();
      const int high = hexValue(text[at + 7]), low = hexValue(text[at + 8]);
      if ((second == "BE" || second == "BF") && high >= 8 && high <= 11 && low >= 0) {
        const int kept = (high << 4 | low) + (second == "BF" ? 0x40 : 0);
        out += '%';
        out += QByteArray::number(kept, 16).toUpper();
        at += 8;
        continue;
      }
    }
    out += text[at];
  }
  return out;
}

}  // namespace zq::platform
