// The non-template parts of the JSON forms: Base64, address text, and the byte conversions.
#include "Foundation/Util/UserDefaults/ZQJsonCoding.h"

#include <QByteArray>

#include "Platform/Application/FileNames.h"

namespace zq_json_detail {

std::string base64Encode(const zq::platform::DefaultsBytes& bytes) {
  const QByteArray raw(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  return raw.toBase64().toStdString();
}

zq::platform::DefaultsBytes base64Decode(const std::string& text) {
  const auto result = QByteArray::fromBase64Encoding(QByteArray::fromStdString(text),
                                                     QByteArray::AbortOnBase64DecodingErrors);
  if (!result) throw ZQJsonDecodeError("not Base64");
  return zq::platform::DefaultsBytes(result.decoded.begin(), result.decoded.end());
}

// A file's address is written with the bytes of its name, so that a name that is not UTF-8 survives.
std::string urlText(const QUrl& url) { return zq::platform::encodedLocalFileUrl(url).toStdString(); }

QUrl urlFromText(const std::string& text) {
  QUrl url(QString::fromStdString(text), QUrl::StrictMode);
  if (text.empty() || !url.isValid()) throw ZQJsonDecodeError("not an address");
  if (url.isLocalFile() && url.path().contains(QChar::ReplacementCharacter))
    return zq::platform::localFileUrl(QByteArray::fromStdString(text));
  return url;
}

std::optional<zq::platform::DefaultsBytes> dump(const ZQJson& json) {
  try {
    // Strict: text that is not UTF-8 is refused rather than stored damaged.
    const std::string text = json.dump(-1, ' ', false, ZQJson::error_handler_t::strict);
    return zq::platform::DefaultsBytes(text.begin(), text.end());
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<ZQJson> parse(const zq::platform::DefaultsBytes& bytes) {
  ZQJson json = ZQJson::parse(bytes.begin(), bytes.end(), nullptr, false);
  if (json.is_discarded()) return std::nullopt;
  return json;
}

}  // namespace zq_json_detail
