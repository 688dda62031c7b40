// File names as the file system gives them: bytes. Qt takes them as UTF-8 and loses the bytes that are
// not; here such a byte b travels in a QString as the private-use character U+EF00+b and turns back
// into b where the file system is asked, so a name is kept exactly from where it enters to the decoder.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <string>
#include <string_view>

namespace zq::platform {

// Bytes of a path -> the path as text that keeps every byte.
QString fileNameFromBytes(std::string_view bytes);
inline QString fileNameFromBytes(const QByteArray& bytes) {
  return fileNameFromBytes(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}
// The path as text -> the bytes to hand to the file system.
QByteArray fileNameToBytes(const QString& name);

// The same on the UTF-8 texts that the application passes around as std::string.
std::string nativePath(std::string_view text);
std::string portablePath(std::string_view bytes);

// The name to show: a kept byte is shown as the replacement character.
QString displayFileName(const QString& name);

// A file: address written with percent-encoded bytes (a drop, a stored list) -> the address of that
// file, its path kept exactly; any other address is returned as it was parsed.
QUrl localFileUrl(const QByteArray& encoded);
// A file: address as percent-encoded bytes of its path, readable by any other program.
QByteArray encodedLocalFileUrl(const QUrl& url);

}  // namespace zq::platform
