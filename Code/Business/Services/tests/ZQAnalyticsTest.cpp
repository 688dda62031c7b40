// Analytics: the one tracker with its seven values, and the batches it sends to a collector on
// 127.0.0.1: five events at once, fewer after a second of quiet (on a clock of the test's),
// nothing to an address that is not http or https.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "Business/Services/Analytics/QEventTracker.h"
#include "Business/Services/Common/ZQServiceSettings.h"
#include "Corvex/AppleEventTracker.h"
#include "Platform/Device/DeviceId.h"
#include "ServicesTestSupport.h"
#include "zqtest/LoopbackHttpServer.h"

using namespace servicestest;
using nlohmann::json;

namespace {

struct Sent {
  std::string url;
  json body;
};

TEST(Analytics, TheTrackerCarriesTheDeviceVersionChannelCollectorAndKey) {
  app();
  QCoreApplication::setApplicationVersion("3.2.1");
  QEventTracker::createInstance("linux", "https://collector.example.org/collect", "qv7Kp2Xr9LmT4sWd");
  auto tracker = QEventTracker::tracker();
  ASSERT_TRUE(tracker);
  EXPECT_EQ(tracker->appName, "mac_" + zq::platform::deviceIdentifier());
  EXPECT_EQ(tracker->appVersion, "3.2.1");
  EXPECT_EQ(tracker->appChannel, "linux");
  EXPECT_EQ(tracker->serverUrl, "https://collector.example.org/collect");
  EXPECT_EQ(tracker->key, "qv7Kp2Xr9LmT4sWd");
  EXPECT_EQ(tracker->count, 5);
  EXPECT_EQ(tracker->debounce, 1000);
  // The built-in collector key is a setting now, with the same value.
  PrivateStore store;
  EXPECT_EQ(ZQServiceSettings::value(ZQServiceSettings::kAnalyticsKeyKey), "qv7Kp2Xr9LmT4sWd");
  store.store->set(ZQServiceSettings::kAnalyticsKeyKey, std::string("deploymentKey0001"));
  EXPECT_EQ(ZQServiceSettings::value(ZQServiceSettings::kAnalyticsKeyKey), "deploymentKey0001");
  QCoreApplication::setApplicationVersion("");
}

TEST(Analytics, BatchesGoAtFiveEventsOrAfterASecondOfQuiet) {
  app();
  std::int64_t now = 1'000'000;
  std::vector<Sent> sent;
  ZQEventDelivery delivery({"mac_x", "1.0", "linux", "http://127.0.0.1:9/collect", "k"}, 5, 1000, [&] { return now; },
                           [&](const std::string& url, const QByteArray& body) { sent.push_back({url, json::parse(body.toStdString())}); });
  for (int i = 0; i < 4; ++i) delivery.addEvent("base", "app_startup", "time", std::to_string(250 + i));
  EXPECT_TRUE(sent.empty());
  delivery.addEvent("base", "app_exit", "time", "900");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].url, "http://127.0.0.1:9/collect");
  ASSERT_EQ(sent[0].body["events"].size(), 5u);
  EXPECT_EQ(sent[0].body["events"][0], (json{{"ec", "base"}, {"ea", "app_startup"}, {"time", "250"}, {"ts", 1'000'000}}));
  EXPECT_EQ(sent[0].body["did"], "mac_x");
  EXPECT_EQ(delivery.waiting(), 0u);

  // Fewer than five wait for a second after the last one; each new event restarts the wait.
  delivery.addEvent("base", "app_startup", "time", "1");
  now += 600;
  delivery.addEvent("base", "app_startup", "time", "2");
  now += 999;
  delivery.poll();
  EXPECT_EQ(sent.size(), 1u);
  now += 1;
  delivery.poll();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].body["events"].size(), 2u);
  delivery.poll();
  EXPECT_EQ(sent.size(), 2u);
}

TEST(Analytics, TheCollectorOnLoopbackReceivesTheEventsAndOtherSchemesGetNothing) {
  app();
  zqtest::LoopbackHttpServer server;
  server.route("/collect", [](const zqtest::HttpRequest&) {
    zqtest::HttpResponse r;
    r.body = "{}";
    return r;
  });
  QEventTracker::createInstance("linux", server.url("/collect"), "qv7Kp2Xr9LmT4sWd");
  QEventTracker::addEvent("base", "app_startup", "time", "250");
  QEventTracker::addEvent("base", "app_exit", "time", "5000");
  ASSERT_TRUE(pumpUntil([&] { return !server.requests().empty(); }));
  pumpFor(100);
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].headers.at("content-type"), "application/json");
  const json body = json::parse(requests[0].body);
  EXPECT_EQ(body["key"], "qv7Kp2Xr9LmT4sWd");
  EXPECT_EQ(body["appChannel"], "linux");
  ASSERT_EQ(body["events"].size(), 2u);
  EXPECT_EQ(body["events"][1]["ea"], "app_exit");
  EXPECT_EQ(body["events"][1]["time"], "5000");
  EXPECT_EQ(QEventTracker::tracker()->events().size(), 2u);

  for (const std::string& bad : {std::string("file:///tmp/collect"), std::string("javascript:alert(1)"), std::string("")}) {
    std::vector<std::string> sent;
    ZQEventDelivery delivery({"d", "v", "c", bad, "k"}, 1, 0, {}, [&](const std::string& url, const QByteArray&) { sent.push_back(url); });
    delivery.addEvent("base", "app_exit", "time", "1");
    EXPECT_TRUE(sent.empty()) << bad;
  }
}

}  // namespace
