// The request wrapper against a loopback HTTP server: success, error status, time-out, bodies
// that are not a dictionary, parameters on the wire, and answers arriving on the main thread.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include "Foundation/Util/Request/ZQRequest.h"
#include "zqtest/LoopbackHttpServer.h"

namespace {

class AppEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "request_test";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
  }
};
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

struct Outcome {
  int calls = 0;
  bool succeeded = false;
  nlohmann::json dictionary;
  QByteArray bytes;
  std::optional<int> code;
  std::string text;
  bool onMainThread = false;
};

// Spins the main loop until the answer came; the limit only guards against a hang.
void waitFor(const Outcome& outcome) {
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (outcome.calls > 0) loop.quit();
  });
  poll.start(5);
  QTimer::singleShot(std::chrono::seconds(60), &loop, &QEventLoop::quit);
  loop.exec();
  // Give a wrongly doubled call the chance to show up.
  QCoreApplication::processEvents();
}

ZQRequest::JSONSuccess jsonSuccess(Outcome& o) {
  return [&o](const nlohmann::json& d) {
    ++o.calls;
    o.succeeded = true;
    o.dictionary = d;
    o.onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
  };
}
ZQRequest::DataSuccess dataSuccess(Outcome& o) {
  return [&o](const QByteArray& b) {
    ++o.calls;
    o.succeeded = true;
    o.bytes = b;
    o.onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
  };
}
ZQRequest::Failure failure(Outcome& o) {
  return [&o](std::optional<int> code, const std::string& text) {
    ++o.calls;
    o.code = code;
    o.text = text;
    o.onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
  };
}

zqtest::HttpResponse reply(int status, const std::string& contentType, const std::string& body) {
  zqtest::HttpResponse r;
  r.status = status;
  r.contentType = contentType;
  r.body = body;
  return r;
}

}  // namespace

TEST(Request, JsonAnswersGiveOneCallOfTheRightClosure) {
  zqtest::LoopbackHttpServer server;
  struct Case {
    const char* name;
    zqtest::HttpResponse response;
    bool succeeded;
    std::optional<int> code;
    bool hasText;
    nlohmann::json dictionary;
  };
  const std::vector<Case> cases = {
      {"object", reply(200, "application/json", R"({"version":"2.1","n":3})"), true, {}, false,
       {{"version", "2.1"}, {"n", 3}}},
      {"empty object", reply(200, "application/json", "{}"), true, {}, false, nlohmann::json::object()},
      {"array", reply(200, "application/json", "[1,2]"), false, -1, false, {}},
      {"fragment", reply(200, "application/json", "42"), false, -1, false, {}},
      {"null", reply(200, "application/json", "null"), false, -1, false, {}},
      {"empty body", reply(200, "application/json", ""), false, -1, false, {}},
      {"invalid json", reply(200, "application/json", "{\"a\":"), false, std::nullopt, true, {}},
      {"not found", reply(404, "application/json", "{}"), false, 404, true, {}},
      {"server error", reply(503, "text/plain", "busy"), false, 503, true, {}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.name);
    std::string path = "v1/case" + std::to_string(i);
    server.route("/" + path, [&](const zqtest::HttpRequest&) { return c.response; });
    Outcome o;
    ZQRequest::getJSON(server.url("/"), path, std::nullopt, std::nullopt, jsonSuccess(o), failure(o));
    waitFor(o);
    EXPECT_EQ(o.calls, 1);
    EXPECT_TRUE(o.onMainThread);
    EXPECT_EQ(o.succeeded, c.succeeded);
    if (c.succeeded) {
      EXPECT_EQ(o.dictionary, c.dictionary);
    } else {
      EXPECT_EQ(o.code, c.code);
    }
    EXPECT_EQ(!o.text.empty(), c.hasText) << o.text;
    if (c.code == 404) {
      EXPECT_NE(o.text.find("404"), std::string::npos) << o.text;
    }
  }
}

TEST(Request, BaseAndPathJoinWithoutASecondSlashAndParametersReachTheServer) {
  zqtest::LoopbackHttpServer server;
  server.route("/v1/home/getOnlineVersion", [](const zqtest::HttpRequest&) { return reply(200, "application/json", "{}"); });
  server.route("/v1/feedback/addForPlayer", [](const zqtest::HttpRequest&) { return reply(200, "application/json", "{}"); });
  server.route("/version/github_urls.json", [](const zqtest::HttpRequest&) { return reply(200, "application/json", "{}"); });
  std::string base = server.url("/");
  ASSERT_EQ(base.back(), '/');

  Outcome get;
  ZQRequest::getJSON(base, "v1/home/getOnlineVersion", std::nullopt, std::nullopt, jsonSuccess(get), failure(get));
  waitFor(get);
  Outcome post;
  ZQRequest::postURLEncoded(base, "v1/feedback/addForPlayer", nlohmann::json{{"content", "a b&c"}, {"score", 5}},
                            ZQRequest::Headers{{"X-Test", "1"}}, jsonSuccess(post), failure(post));
  waitFor(post);
  Outcome query;
  ZQRequest::getURLEncoded(base, "version/github_urls.json", nlohmann::json{{"q", "x y"}}, std::nullopt,
                           jsonSuccess(query), failure(query));
  waitFor(query);
  EXPECT_TRUE(get.succeeded && post.succeeded && query.succeeded);

  auto seen = server.requests();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].method, "GET");
  EXPECT_EQ(seen[0].path, "/v1/home/getOnlineVersion");
  EXPECT_EQ(seen[1].method, "POST");
  EXPECT_EQ(seen[1].body, "content=a%20b%26c&score=5");
  EXPECT_NE(seen[1].headers["content-type"].find("application/x-www-form-urlencoded"), std::string::npos);
  EXPECT_EQ(seen[1].headers["x-test"], "1");
  EXPECT_EQ(seen[2].query, "q=x%20y");
}

TEST(Request, TransportFailuresCarryNoCode) {
  zqtest::LoopbackHttpServer server;
  server.route("/slow", [](const zqtest::HttpRequest&) {
    std::this_thread::sleep_for(std::chrono::seconds(3));
    return reply(200, "application/json", "{}");
  });
  ZQRequest::setTransferTimeout(std::chrono::milliseconds(200));
  Outcome timedOut;
  ZQRequest::getJSON(server.url("/"), "slow", std::nullopt, std::nullopt, jsonSuccess(timedOut), failure(timedOut));
  waitFor(timedOut);
  ZQRequest::setTransferTimeout(std::chrono::seconds(60));
  EXPECT_EQ(timedOut.calls, 1);
  EXPECT_FALSE(timedOut.succeeded);
  EXPECT_EQ(timedOut.code, std::nullopt);
  EXPECT_FALSE(timedOut.text.empty());

  // A port that nobody listens on: take a server's port, then close the server.
  std::string closedBase;
  {
    zqtest::LoopbackHttpServer gone;
    closedBase = gone.url("/");
  }
  Outcome refused;
  ZQRequest::getData(closedBase + "file.bin", std::nullopt, dataSuccess(refused), failure(refused));
  waitFor(refused);
  EXPECT_EQ(refused.calls, 1);
  EXPECT_EQ(refused.code, std::nullopt);
  EXPECT_TRUE(refused.onMainThread);
}

TEST(Request, DataAnswersAndCallsFromOtherThreads) {
  zqtest::LoopbackHttpServer server;
  std::string bytes("\x00\x01zip\xff", 6);
  server.route("/bytes", [&](const zqtest::HttpRequest&) { return reply(200, "application/octet-stream", bytes); });
  server.route("/empty", [](const zqtest::HttpRequest&) { return reply(200, "application/octet-stream", ""); });
  server.route("/missing", [](const zqtest::HttpRequest&) { return reply(404, "text/plain", "no"); });

  Outcome got, empty, missing;
  std::thread caller([&] {
    ZQRequest::getData(server.url("/bytes"), std::nullopt, dataSuccess(got), failure(got));
  });
  caller.join();
  waitFor(got);
  ZQRequest::getData(server.url("/empty"), std::nullopt, dataSuccess(empty), failure(empty));
  waitFor(empty);
  ZQRequest::getData(server.url("/missing"), std::nullopt, dataSuccess(missing), failure(missing));
  waitFor(missing);

  EXPECT_TRUE(got.succeeded);
  EXPECT_TRUE(got.onMainThread);
  EXPECT_EQ(got.bytes.toStdString(), bytes);
  EXPECT_EQ(empty.code, -1);
  EXPECT_EQ(empty.text, "");
  EXPECT_EQ(missing.code, 404);
}

TEST(RequestHandlers, FailureTextsAreKeptOrReplacedWhenMissing) {
  std::vector<std::pair<std::optional<int>, std::string>> failures;
  auto record = [&](std::optional<int> code, const std::string& text) { failures.emplace_back(code, text); };
  ZQRequest::Response percent;
  percent.transportError = "100% of %s lost";
  ZQRequest::handleJSONResponse(percent, nullptr, record);
  ZQRequest::Response silent;
  silent.transportError = "";
  silent.transportErrorHasText = false;
  ZQRequest::handleDataResponse(silent, nullptr, record);
  ZQRequest::Response wrongType;
  wrongType.status = 200;
  wrongType.body = "{}";
  wrongType.contentType = "text/html; charset=utf-8";
  wrongType.acceptedTypes = {"application/json"};
  ZQRequest::handleJSONResponse(wrongType, nullptr, record);
  ASSERT_EQ(failures.size(), 3u);
  EXPECT_EQ(failures[0], std::make_pair(std::optional<int>{}, std::string("100% of %s lost")));
  EXPECT_EQ(failures[1], std::make_pair(std::optional<int>{}, std::string("unknown error")));
  EXPECT_EQ(failures[2].first, std::nullopt);
}
