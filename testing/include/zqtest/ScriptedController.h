#pragma once
// A DLNA controller of the tests' own: finds media renderers with a GUPnP control point on a UPnP
// stack of its own and sends them hand-made SOAP requests (from a chosen source address, when
// given). Use it inside a private network namespace (NetNamespace.h).
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Corvex {
class CXUPnPStack;
}

namespace zqtest {

class ScriptedController {
 public:
  static constexpr const char* kAVTransport = "urn:schemas-upnp-org:service:AVTransport:1";
  static constexpr const char* kRenderingControl = "urn:schemas-upnp-org:service:RenderingControl:1";
  static constexpr const char* kConnectionManager = "urn:schemas-upnp-org:service:ConnectionManager:1";

  struct Renderer {
    std::string udn;
    std::string name;
    std::map<std::string, std::string> controlUrls;  // service type -> control URL
  };
  struct Answer {
    int status = 0;  // 0: no answer
    std::string body;
  };

  ScriptedController();
  ~ScriptedController();
  ScriptedController(const ScriptedController&) = delete;
  ScriptedController& operator=(const ScriptedController&) = delete;

  // The renderer of that UDN ("uuid:..."; empty: the first one) once it is seen with all three services.
  bool waitFor(const std::string& udn, Renderer* out, int seconds = 30);
  bool seen(const std::string& udn);
  void forget();

  // One action; InstanceID 0 comes first for AVTransport and RenderingControl.
  static Answer soap(const Renderer& renderer, const std::string& service, const std::string& action,
                     std::vector<std::pair<std::string, std::string>> args, const std::string& from = {});
  static std::string envelope(const std::string& service, const std::string& action,
                              const std::vector<std::pair<std::string, std::string>>& args);
  // One HTTP/1.1 request to a plain http URL.
  static Answer http(const std::string& url, const std::string& method, const std::map<std::string, std::string>& headers,
                     const std::string& body, const std::string& from = {});
  // The text of the first element of that name, as sent.
  static std::string textOf(const std::string& xml, const std::string& element);
  static std::string escapeXml(const std::string& text);

  struct Impl;

 private:
  std::shared_ptr<Corvex::CXUPnPStack> stack_;
  std::shared_ptr<Impl> impl_;
};

}  // namespace zqtest
