// The two string tables the program ships: every text the code asks for by key is in both, so that a
// Chinese desktop never shows a raw key or an English fall-back, and the tables hold the same keys.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <set>
#include <string>

namespace {

QJsonObject table(const char* name) {
  QFile file(QString(ZQ_SOURCE_DIR) + "/Code/Resources/Strings/" + name);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
  QJsonParseError error{};
  const auto document = QJsonDocument::fromJson(file.readAll(), &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError) << name << ": " << error.errorString().toStdString();
  return document.object();
}

// Keys the program's sources name: every text literal that starts like a key of the tables
// ("boxes.bt.download.title", ...), looked up by a helper or kept in a table of texts.
std::set<std::string> keysInSources(const QJsonObject& english) {
  QStringList prefixes;
  for (const QString& key : english.keys()) {
    const QString first = key.section('.', 0, 0);
    if (!prefixes.contains(first)) prefixes << first;
  }
  const QRegularExpression literal(QStringLiteral(R"re("((?:%1)(?:\.[A-Za-z0-9_]+)+)")re").arg(prefixes.join('|')));
  std::set<std::string> keys;
  QDirIterator files(QString(ZQ_SOURCE_DIR) + "/Code", {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    const QString path = files.next();
    if (path.contains("/tests/") || path.contains("/fuzz/")) continue;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QString source = QString::fromUtf8(file.readAll());
    for (auto match = literal.globalMatch(source); match.hasNext();) keys.insert(match.next().captured(1).toStdString());
  }
  return keys;
}

TEST(StringTables, EveryKeyTheCodeAsksForIsInBothTables) {
  const QJsonObject english = table("en.json");
  const QJsonObject chinese = table("zh-Hans.json");
  const auto keys = keysInSources(english);
  ASSERT_GT(keys.size(), 100u) << "the source scan found too little to judge";
  for (const auto& key : keys) {
    EXPECT_TRUE(english.contains(QString::fromStdString(key))) << key << " is missing from en.json";
    EXPECT_TRUE(chinese.contains(QString::fromStdString(key))) << key << " is missing from zh-Hans.json";
  }
}

TEST(StringTables, BothTablesHoldTheSameKeys) {
  const QJsonObject english = table("en.json");
  const QJsonObject chinese = table("zh-Hans.json");
  for (const QString& key : english.keys()) EXPECT_TRUE(chinese.contains(key)) << key.toStdString() << " has no Chinese text";
  for (const QString& key : chinese.keys()) EXPECT_TRUE(english.contains(key)) << key.toStdString() << " has no English text";
}

}  // namespace
