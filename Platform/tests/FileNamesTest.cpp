// File names kept as bytes: every byte string reads back exactly, ordinary names are untouched, the
// shown name marks the kept bytes, and addresses carry the bytes.
#include <gtest/gtest.h>

#include "Platform/Application/FileNames.h"

namespace {

using namespace zq::platform;

TEST(FileNames, EveryByteStringReadsBackExactly) {
  const std::vector<std::string> names = {
      "/plain/a b.mp4",
      "/m/clip-\xff\xfe-\xe9.mp4",                 // never UTF-8; Latin-1
      "/m/\xe4\xb8\xad\xe6\x96\x87.mkv",           // UTF-8 Chinese
      "/m/\xf0\x9f\x8e\xac.mp4",                   // four bytes
      "/m/cut-\xe4\xb8",                           // a sequence cut short at the end
      "/m/\xc0\xaf-\xe0\x80\xaf",                  // over-long forms
      "/m/\xed\xa0\x80",                           // an encoded surrogate
      "/m/\xee\xbe\x80\xee\xbf\xbf",               // the characters that stand for kept bytes
      "/m/\x80\xbf\xc3",                           // lone continuations and a lead at the end
      std::string("/m/") + std::string("\xc3\xa9") + "\xe9",
  };
  for (const std::string& bytes : names) {
    const QString text = fileNameFromBytes(bytes);
    EXPECT_EQ(fileNameToBytes(text).toStdString(), bytes) << bytes;
    EXPECT_EQ(nativePath(text.toStdString()), bytes) << bytes;
    EXPECT_EQ(nativePath(portablePath(bytes)), bytes) << bytes;
    // It survives every conversion the application does between its texts and addresses.
    const QUrl url = QUrl::fromLocalFile(text);
    EXPECT_EQ(fileNameToBytes(QUrl(url.toString(QUrl::FullyEncoded)).toLocalFile()).toStdString(), bytes) << bytes;
    EXPECT_EQ(fileNameToBytes(localFileUrl(encodedLocalFileUrl(url)).toLocalFile()).toStdString(), bytes) << bytes;
  }
  // Valid UTF-8 stays as it is, byte for byte and as text.
  for (const char* ordinary : {"/plain/a b.mp4", "/m/\xe4\xb8\xad\xe6\x96\x87.mkv", "/m/\xf0\x9f\x8e\xac.mp4"}) {
    EXPECT_EQ(portablePath(ordinary), ordinary);
    EXPECT_EQ(fileNameFromBytes(std::string(ordinary)), QString::fromUtf8(ordinary));
  }
}

TEST(FileNames, ShownNamesAndAddresses) {
  const QString kept = fileNameFromBytes(std::string("/m/clip-\xff\xfe-\xe9.mp4"));
  EXPECT_EQ(displayFileName(kept), QString::fromUtf8("/m/clip-\xef\xbf\xbd\xef\xbf\xbd-\xef\xbf\xbd.mp4"));
  EXPECT_EQ(displayFileName(QStringLiteral("/m/a.mp4")), QStringLiteral("/m/a.mp4"));
  // The bytes themselves are written; an ordinary address is written as Qt writes it.
  EXPECT_EQ(encodedLocalFileUrl(QUrl::fromLocalFile(kept)), QByteArray("file:///m/clip-%FF%FE-%E9.mp4"));
  const QUrl ordinary = QUrl::fromLocalFile(QString::fromUtf8("/a b/\xe4\xb8\xad.mp4"));
  EXPECT_EQ(encodedLocalFileUrl(ordinary), ordinary.toEncoded());
  // A dropped or stored address with percent-encoded bytes names the file with those bytes.
  EXPECT_EQ(localFileUrl("file:///m/clip-%FF%FE-%E9.mp4").toLocalFile(), kept);
  EXPECT_EQ(localFileUrl("file://localhost/m/clip-%FF%FE-%E9.mp4").toLocalFile(), kept);
  EXPECT_EQ(localFileUrl("file:///m/a%20b.mp4"), QUrl::fromLocalFile("/m/a b.mp4"));
  EXPECT_EQ(localFileUrl("https://127.0.0.1/a%FF.mp4").toEncoded(), QByteArray("https://127.0.0.1/a%FF.mp4"));
  EXPECT_FALSE(localFileUrl("file://server/share/a.mp4").host().isEmpty());
}

}  // namespace
