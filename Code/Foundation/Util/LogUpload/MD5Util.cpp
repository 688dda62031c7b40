// MD5 through Qt's hash functions.
#include "Foundation/Util/LogUpload/MD5Util.h"

#include <QCryptographicHash>

std::string MD5Util::md5(const QByteArray& data) {
  return QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex().toStdString();
}
