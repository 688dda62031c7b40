#include "Business/Services/Analytics/ZQEventDelivery.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <chrono>
#include <cmath>

#include "Business/Services/Common/ZQServiceSettings.h"

namespace {

std::int64_t systemNow() {
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
  return static_cast<std::int64_t>(std::llround(ms));
}

void post(const std::string& url, const QByteArray& body) {
  static QNetworkAccessManager* manager = new QNetworkAccessManager;  // lives as long as the process
  QNetworkRequest request{QUrl(QString::fromStdString(url))};
  request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
  request.setTransferTimeout(30000);
  QNetworkReply* reply = manager->post(request, body);
  QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}

}  // namespace

bool ZQEventDelivery::acceptsServer(const std::string& url) {
  return ZQServiceSettings::isWebURL(QUrl(QString::fromStdString(url), QUrl::StrictMode));
}

ZQEventDelivery::ZQEventDelivery(Identity identity, int count, int debounceMs, Clock clock, Sender sender)
    : identity_(std::move(identity)),
      count_(count > 0 ? count : 1),
      debounceMs_(debounceMs > 0 ? debounceMs : 0),
      clock_(clock ? std::move(clock) : Clock(systemNow)),
      sender_(sender ? std::move(sender) : Sender(post)) {
  timer_.setSingleShot(true);
  QObject::connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
}

nlohmann::json ZQEventDelivery::batchBody(const std::vector<nlohmann::json>& events) const {
  return {{"did", identity_.deviceId}, {"appVersion", identity_.appVersion}, {"appChannel", identity_.appChannel},
          {"key", identity_.key},      {"events", events}};
}

void ZQEventDelivery::addEvent(const std::string& ec, const std::string& ea, const std::string& ck1, const std::string& cv1) {
  lastAdd_ = clock_();
  pending_.push_back({{"ec", ec}, {"ea", ea}, {ck1, cv1}, {"ts", lastAdd_}});
  if (static_cast<int>(pending_.size()) >= count_) {
    flush();
    return;
  }
  timer_.start(debounceMs_);
}

void ZQEventDelivery::poll() {
  if (pending_.empty()) return;
  const std::int64_t idle = clock_() - lastAdd_;
  if (idle >= debounceMs_) {
    flush();
  } else {
    timer_.start(static_cast<int>(debounceMs_ - idle));
  }
}

void ZQEventDelivery::flush() {
  timer_.stop();
  while (!pending_.empty()) {
    const std::size_t n = std::min<std::size_t>(pending_.size(), static_cast<std::size_t>(count_));
    std::vector<nlohmann::json> batch(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(n));
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(n));
    if (acceptsServer(identity_.serverUrl)) sender_(identity_.serverUrl, QByteArray::fromStdString(batchBody(batch).dump()));
  }
}
