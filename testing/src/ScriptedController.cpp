#include "zqtest/ScriptedController.h"

#include <arpa/inet.h>
#include <libgupnp/gupnp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "Corvex/CXUPnPStack.h"

namespace zqtest {

struct ScriptedController::Impl {
  int handlers = 0;
  std::vector<GUPnPControlPoint*> points;
  std::mutex mutex;
  std::map<std::string, Renderer> found;

  static void onDevice(GUPnPControlPoint*, GUPnPDeviceProxy* proxy, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    GUPnPDeviceInfo* info = GUPNP_DEVICE_INFO(proxy);
    Renderer renderer;
    renderer.udn = gupnp_device_info_get_udn(info) ? gupnp_device_info_get_udn(info) : "";
    char* name = gupnp_device_info_get_friendly_name(info);
    renderer.name = name ? name : "";
    g_free(name);
    GList* services = gupnp_device_info_list_services(info);
    for (GList* item = services; item; item = item->next) {
      auto* service = GUPNP_SERVICE_INFO(item->data);
      const char* type = gupnp_service_info_get_service_type(service);
      char* url = gupnp_service_info_get_control_url(service);
      if (type && url) renderer.controlUrls[type] = url;
      g_free(url);
      g_object_unref(service);
    }
    g_list_free(services);
    std::lock_guard lock(self->mutex);
    self->found[renderer.udn] = renderer;
  }
};

ScriptedController::ScriptedController()
    : stack_(std::make_shared<Corvex::CXUPnPStack>()), impl_(std::make_shared<Impl>()) {
  Impl* impl = impl_.get();
  stack_->runSync([this, impl] {
    impl->handlers = stack_->addContextHandlers(
        [impl](GUPnPContext* context) {
          GUPnPControlPoint* point = gupnp_control_point_new(context, "urn:schemas-upnp-org:device:MediaRenderer:1");
          g_signal_connect(point, "device-proxy-available", G_CALLBACK(Impl::onDevice), impl);
          gssdp_resource_browser_set_active(GSSDP_RESOURCE_BROWSER(point), TRUE);
          impl->points.push_back(point);
        },
        nullptr);
  });
}

ScriptedController::~ScriptedController() {
  Impl* impl = impl_.get();
  stack_->runSync([this, impl] {
    stack_->removeContextHandlers(impl->handlers);
    for (auto* point : impl->points) {
      g_signal_handlers_disconnect_by_data(point, impl);
      g_object_unref(point);
    }
    impl->points.clear();
  });
}

bool ScriptedController::waitFor(const std::string& udn, Renderer* out, int seconds) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  auto searchAgainAt = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (std::chrono::steady_clock::now() < giveUp) {
    if (std::chrono::steady_clock::now() > searchAgainAt) {
      // An announcement can go unheard on a busy machine, or be undone by the byebye a device sends before
      // its first alive: a new search asks every device to answer again, as a real controller does now and then.
      searchAgainAt = std::chrono::steady_clock::now() + std::chrono::seconds(2);
      Impl* impl = impl_.get();
      stack_->post([impl] {
        for (auto* point : impl->points) gssdp_resource_browser_rescan(GSSDP_RESOURCE_BROWSER(point));
      });
    }
    {
      std::lock_guard lock(impl_->mutex);
      for (const auto& [key, renderer] : impl_->found) {
        if ((udn.empty() || key == udn) && renderer.controlUrls.size() >= 3) {
          *out = renderer;
          return true;
        }
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

bool ScriptedController::seen(const std::string& udn) {
  std::lock_guard lock(impl_->mutex);
  return impl_->found.count(udn) > 0;
}

void ScriptedController::forget() {
  std::lock_guard lock(impl_->mutex);
  impl_->found.clear();
}

std::string ScriptedController::escapeXml(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string ScriptedController::envelope(const std::string& service, const std::string& action,
                                         const std::vector<std::pair<std::string, std::string>>& args) {
  std::string body = "<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                     "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><s:Body><u:" +
                     action + " xmlns:u=\"" + service + "\">";
  for (const auto& [name, value] : args) body += "<" + name + ">" + escapeXml(value) + "</" + name + ">";
  return body + "</u:" + action + "></s:Body></s:Envelope>";
}

ScriptedController::Answer ScriptedController::soap(const Renderer& renderer, const std::string& service,
                                                    const std::string& action,
                                                    std::vector<std::pair<std::string, std::string>> args,
                                                    const std::string& from) {
  if (service != kConnectionManager) args.insert(args.begin(), {"InstanceID", "0"});
  auto url = renderer.controlUrls.find(service);
  if (url == renderer.controlUrls.end()) return {};
  return http(url->second, "POST",
              {{"Content-Type", "text/xml; charset=\"utf-8\""}, {"SOAPACTION", "\"" + service + "#" + action + "\""}},
              envelope(service, action, args), from);
}

ScriptedController::Answer ScriptedController::http(const std::string& url, const std::string& method,
                                                    const std::map<std::string, std::string>& headers,
                                                    const std::string& body, const std::string& from) {
  Answer result;
  const auto hostStart = url.find("//");
  if (hostStart == std::string::npos) return result;
  const auto pathStart = url.find('/', hostStart + 2);
  const std::string hostPort = url.substr(hostStart + 2, pathStart - hostStart - 2);
  const std::string path = pathStart == std::string::npos ? "/" : url.substr(pathStart);
  const auto colon = hostPort.find(':');
  const std::string host = hostPort.substr(0, colon);
  const int port = colon == std::string::npos ? 80 : std::atoi(hostPort.substr(colon + 1).c_str());
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return result;
  if (!from.empty()) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0) {
      ::close(fd);
      return result;
    }
  }
  sockaddr_in remote{};
  remote.sin_family = AF_INET;
  remote.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, host.c_str(), &remote.sin_addr);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof(remote)) != 0) {
    ::close(fd);
    return result;
  }
  std::string request = method + " " + path + " HTTP/1.1\r\nHost: " + hostPort + "\r\nConnection: close\r\n";
  for (const auto& [name, value] : headers) request += name + ": " + value + "\r\n";
  request += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string response;
  char buffer[4096];
  for (ssize_t n; (n = ::recv(fd, buffer, sizeof(buffer), 0)) > 0;) response.append(buffer, n);
  ::close(fd);
  if (response.rfind("HTTP/1.", 0) == 0 && response.size() > 12) result.status = std::atoi(response.c_str() + 9);
  const auto split = response.find("\r\n\r\n");
  if (split != std::string::npos) result.body = response.substr(split + 4);
  return result;
}

std::string ScriptedController::textOf(const std::string& xml, const std::string& element) {
  const auto open = xml.find("<" + element + ">");
  if (open == std::string::npos) return {};
  const auto start = open + element.size() + 2;
  const auto close = xml.find("</" + element + ">", start);
  return close == std::string::npos ? std::string() : xml.substr(start, close - start);
}

}  // namespace zqtest
