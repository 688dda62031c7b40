// The log upload as the service receives it: the multipart fields in order, the zip's contents
// (links and hidden files left out) and the digest and size of exactly the bytes sent.
#include <gtest/gtest.h>

#include <unistd.h>
#include <zip.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <regex>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QEventLoop>
#include <QTimer>

#include "Foundation/Util/LogUpload/MD5Util.h"
#include "Foundation/Util/LogUpload/ZQLogUpload.h"
#include "zqtest/LoopbackHttpServer.h"

namespace fs = std::filesystem;

namespace {

class AppEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "log_upload_test";
    static char* argv[] = {name, nullptr};
    static std::string base = (fs::temp_directory_path() / ("zq-logupload-home-" + std::to_string(::getpid()))).string();
    ::setenv("XDG_CACHE_HOME", base.c_str(), 1);
    ::setenv("XDG_DATA_HOME", base.c_str(), 1);
    new QCoreApplication(argc, argv);
  }
};
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

struct Part {
  std::map<std::string, std::string> headers;  // lower-case names
  std::string body;
};

// Splits a multipart/form-data body at the boundary named in its content type.
std::vector<Part> parseMultipart(const zqtest::HttpRequest& request) {
  std::smatch match;
  std::string type = request.headers.at("content-type");
  EXPECT_TRUE(std::regex_search(type, match, std::regex("multipart/form-data; *boundary=\"?([^\";]+)\"?"))) << type;
  std::string delimiter = "--" + match[1].str();
  std::vector<Part> parts;
  const std::string& body = request.body;
  size_t at = body.find(delimiter);
  while (at != std::string::npos) {
    size_t start = at + delimiter.size();
    if (body.compare(start, 2, "--") == 0) break;
    start += 2;  // CRLF after the delimiter
    size_t next = body.find("\r\n" + delimiter, start);
    if (next == std::string::npos) break;
    std::string chunk = body.substr(start, next - start);
    size_t split = chunk.find("\r\n\r\n");
    Part part;
    std::string head = chunk.substr(0, split);
    part.body = chunk.substr(split + 4);
    std::istringstream lines(head);
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      auto colon = line.find(':');
      std::string name = line.substr(0, colon);
      std::transform(name.begin(), name.end(), name.begin(), ::tolower);
      part.headers[name] = line.substr(line.find_first_not_of(' ', colon + 1));
    }
    parts.push_back(part);
    at = next + 2;
  }
  return parts;
}

std::string partName(const Part& part) {
  std::smatch match;
  std::string disposition = part.headers.at("content-disposition");
  std::regex_search(disposition, match, std::regex("name=\"([^\"]*)\""));
  return match[1].str();
}

std::map<std::string, std::string> zipEntries(const std::string& bytes) {
  std::map<std::string, std::string> entries;
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  EXPECT_NE(archive, nullptr) << "the uploaded file is a standard zip";
  if (!archive) return entries;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(archive, i, 0, &st);
    std::string content(st.size, '\0');
    zip_file_t* file = zip_fopen_index(archive, i, 0);
    zip_fread(file, content.data(), st.size);
    zip_fclose(file);
    entries[st.name] = content;
  }
  zip_close(archive);
  return entries;
}

class LogUploadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("zq-logupload-" + std::to_string(std::random_device{}()));
    fs::create_directories(root / "log/sub");
    fs::create_directories(root / "zip");
    fs::create_directories(root / "outside");
    server.route(ZQLogUpload::kLogUploadPath, [this](const zqtest::HttpRequest&) {
      zqtest::HttpResponse r;
      r.status = received++ == 0 ? 200 : 500;  // the answer, good or bad, is ignored
      return r;
    });
    config.logDirectory = (root / "log").string();
    config.zipDirectory = (root / "zip").string();
    config.endpoint = server.url(ZQLogUpload::kLogUploadPath);
    config.appVersion = "3.2.1";
    config.deviceId = [] { return std::optional<std::string>(); };
    config.secondsSince1970 = [] { return 1700000000.0625; };  // exactly 62.5 ms past the second
    config.completion = [this] { ++answered; };
  }
  void TearDown() override { fs::remove_all(root); }

  void write(const fs::path& path, const std::string& content) { std::ofstream(path, std::ios::binary) << content; }

  void waitForAnswers(int count) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (answered >= count) loop.quit();
    });
    poll.start(5);
    QTimer::singleShot(std::chrono::seconds(120), &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_GE(answered, count);
  }

  fs::path root;
  zqtest::LoopbackHttpServer server;
  ZQLogUpload::Config config;
  std::atomic<int> received{0};
  int answered = 0;
};

}  // namespace

TEST_F(LogUploadTest, ServiceReceivesTheNineFieldsAndTheLogZip) {
  write(root / "log/org.quorvel.QuorvelPlayerForMac_20240101.log", "\n[i][2024-01-01 10:00:00][T]first");
  write(root / "log/sub/nested.log", "nested");
  write(root / "log/.hidden.log", "hidden");
  write(root / "outside/secret.txt", "not a log");
  fs::create_symlink(root / "outside/secret.txt", root / "log/link.log");
  fs::create_directory_symlink(root / "outside", root / "log/linked-dir");

  ASSERT_TRUE(ZQLogUpload::uploadLogsNow(config));
  waitForAnswers(1);
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, "/v1/zqmtower/api/log");
  auto parts = parseMultipart(requests[0]);
  ASSERT_EQ(parts.size(), 9u);

  std::vector<std::string> names;
  for (const auto& part : parts) names.push_back(partName(part));
  EXPECT_EQ(names, (std::vector<std::string>{"deviceId", "uuid", "platform", "timestamp", "fileSize", "fileMd5",
                                             "appName", "appVersion", "file"}));
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(parts[i].headers.count("content-type"), 0u) << names[i];
    EXPECT_EQ(parts[i].headers.at("content-disposition").find("filename"), std::string::npos) << names[i];
  }
  const std::string& uuid = parts[1].body;
  EXPECT_TRUE(std::regex_match(uuid, std::regex("[0-9A-F]{32}"))) << uuid;
  EXPECT_EQ(parts[0].body, "uuid") << "no device id";
  EXPECT_EQ(parts[2].body, "pc");
  EXPECT_EQ(parts[3].body, "1700000000063") << "half a millisecond rounds up";
  EXPECT_EQ(parts[6].body, "QuorvelPlayerForMac");
  EXPECT_EQ(parts[7].body, "3.2.1");

  const Part& file = parts[8];
  EXPECT_NE(file.headers.at("content-disposition").find("filename=\"" + uuid + ".zip\""), std::string::npos);
  EXPECT_EQ(file.headers.at("content-type"), "application/zip");
  EXPECT_EQ(parts[5].body, MD5Util::md5(QByteArray::fromStdString(file.body)));
  EXPECT_EQ(parts[4].body, std::to_string(file.body.size()));
  fs::path zipPath = root / "zip" / (uuid + ".zip");
  ASSERT_TRUE(fs::exists(zipPath)) << "the zip stays until the next launch";
  EXPECT_EQ(fs::file_size(zipPath), file.body.size());

  auto entries = zipEntries(file.body);
  EXPECT_EQ(entries, (std::map<std::string, std::string>{
                         {"org.quorvel.QuorvelPlayerForMac_20240101.log", "\n[i][2024-01-01 10:00:00][T]first"},
                         {"nested.log", "nested"}}))
      << "hidden files and anything behind a link stay out";
}

TEST_F(LogUploadTest, DeviceIdIsTrimmedAndEachUploadMakesItsOwnZip) {
  write(root / "log/a.log", "a");
  config.deviceId = [] { return std::optional<std::string>(" 5f2c9a\n"); };
  config.secondsSince1970 = [] { return 1700000000.0390625; };  // 39.0625 ms: the fraction is dropped
  ASSERT_TRUE(ZQLogUpload::uploadLogsNow(config));
  ASSERT_TRUE(ZQLogUpload::uploadLogsNow(config));
  waitForAnswers(2);
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  auto first = parseMultipart(requests[0]);
  auto second = parseMultipart(requests[1]);
  ASSERT_EQ(first.size(), 9u);
  ASSERT_EQ(second.size(), 9u);
  EXPECT_EQ(first[0].body, "5f2c9a");
  EXPECT_EQ(first[3].body, "1700000000039");
  EXPECT_NE(first[1].body, second[1].body);
  EXPECT_EQ(std::distance(fs::directory_iterator(root / "zip"), fs::directory_iterator()), 2);
}

TEST_F(LogUploadTest, NothingToZipSendsNothing) {
  write(root / "log/.only-hidden", "x");
  fs::create_symlink(root / "outside", root / "log/link.log");
  EXPECT_FALSE(ZQLogUpload::uploadLogsNow(config));
  config.logDirectory = (root / "missing").string();
  EXPECT_FALSE(ZQLogUpload::uploadLogsNow(config));
  QCoreApplication::processEvents();
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(LogUploadTest, LargeFormsStreamFromDiskWithTheSameBytes) {
  std::string noise(11 * 1000 * 1000, '\0');
  std::mt19937 random(7);
  for (auto& c : noise) c = static_cast<char>(random());
  write(root / "log/big.log", noise);
  ASSERT_TRUE(ZQLogUpload::uploadLogsNow(config));
  waitForAnswers(1);
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  auto parts = parseMultipart(requests[0]);
  ASSERT_EQ(parts.size(), 9u);
  EXPECT_GT(parts[8].body.size(), static_cast<size_t>(ZQLogUpload::kEncodingThreshold));
  EXPECT_EQ(parts[5].body, MD5Util::md5(QByteArray::fromStdString(parts[8].body)));
  EXPECT_EQ(zipEntries(parts[8].body).at("big.log"), noise);
}

TEST(MD5Util, KnownDigests) {
  EXPECT_EQ(MD5Util::md5(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(MD5Util::md5("abc"), "900150983cd24fb0d6963f7d28e17f72");
}
