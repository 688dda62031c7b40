#pragma once
// The MD5 digest (RFC 1321) of bytes as 32 lower-case hexadecimal digits.
#include <string>

#include <QByteArray>

class MD5Util {
 public:
  MD5Util() = delete;
  static std::string md5(const QByteArray& data);
};
