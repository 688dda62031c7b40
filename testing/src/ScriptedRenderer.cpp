#include "zqtest/ScriptedRenderer.h"

#include <libgupnp/gupnp.h>
#include <libsoup/soup.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>

#include "Corvex/CXUPnPStack.h"

namespace zqtest {
namespace {

struct ActionShape {
  const char* name;
  std::vector<const char*> in;
  std::vector<const char*> out;
};

// A service description with the actions the renderer answers; every argument is text.
std::string scpd(const std::vector<ActionShape>& actions) {
  std::string xml = "<?xml version=\"1.0\"?>\n<scpd xmlns=\"urn:schemas-upnp-org:service-1-0\"><specVersion><major>1"
                    "</major><minor>0</minor></specVersion><actionList>";
  std::vector<std::string> variables;
  for (const auto& action : actions) {
    xml += std::string("<action><name>") + action.name + "</name><argumentList>";
    for (int pass = 0; pass < 2; ++pass) {
      for (const char* arg : pass == 0 ? action.in : action.out) {
        const std::string variable = std::string("A_ARG_TYPE_") + arg;
        xml += std::string("<argument><name>") + arg + "</name><direction>" + (pass == 0 ? "in" : "out") +
               "</direction><relatedStateVariable>" + variable + "</relatedStateVariable></argument>";
        variables.push_back(variable);
      }
    }
    xml += "</argumentList></action>";
  }
  xml += "</actionList><serviceStateTable>";
  std::sort(variables.begin(), variables.end());
  variables.erase(std::unique(variables.begin(), variables.end()), variables.end());
  for (const auto& v : variables) {
    xml += "<stateVariable sendEvents=\"no\"><name>" + v + "</name><dataType>string</dataType></stateVariable>";
  }
  xml += "<stateVariable sendEvents=\"yes\"><name>LastChange</name><dataType>string</dataType></stateVariable>";
  return xml + "</serviceStateTable></scpd>\n";
}

std::string escapeXml(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else out += c;
  }
  return out;
}

std::string description(const std::string& uuid, const std::string& name) {
  return R"(<?xml version="1.0"?>
<root xmlns="urn:schemas-upnp-org:device-1-0">
 <specVersion><major>1</major><minor>0</minor></specVersion>
 <device>
  <deviceType>urn:schemas-upnp-org:device:MediaRenderer:1</deviceType>
  <friendlyName>)" + escapeXml(name) + R"(</friendlyName>
  <manufacturer>tests</manufacturer>
  <modelName>scripted renderer</modelName>
  <UDN>uuid:)" + uuid + R"(</UDN>
  <serviceList>
   <service>
    <serviceType>urn:schemas-upnp-org:service:AVTransport:1</serviceType>
    <serviceId>urn:upnp-org:serviceId:AVTransport</serviceId>
    <SCPDURL>/)" + uuid + R"(-AVTransport.xml</SCPDURL>
    <controlURL>/)" + uuid + R"(/AVTransport/control</controlURL>
    <eventSubURL>/)" + uuid + R"(/AVTransport/event</eventSubURL>
   </service>
   <service>
    <serviceType>urn:schemas-upnp-org:service:RenderingControl:1</serviceType>
    <serviceId>urn:upnp-org:serviceId:RenderingControl</serviceId>
    <SCPDURL>/)" + uuid + R"(-RenderingControl.xml</SCPDURL>
    <controlURL>/)" + uuid + R"(/RenderingControl/control</controlURL>
    <eventSubURL>/)" + uuid + R"(/RenderingControl/event</eventSubURL>
   </service>
  </serviceList>
 </device>
</root>
)";
}

// The arguments the renderer reads of each action, as text.
const std::map<std::string, std::vector<std::string>> kArguments = {
    {"SetAVTransportURI", {"InstanceID", "CurrentURI", "CurrentURIMetaData"}},
    {"Play", {"InstanceID", "Speed"}},
    {"Pause", {"InstanceID"}},
    {"Stop", {"InstanceID"}},
    {"Seek", {"InstanceID", "Unit", "Target"}},
    {"SetVolume", {"InstanceID", "Channel", "DesiredVolume"}},
};

std::shared_ptr<Corvex::CXUPnPStack> peerStack() {
  static std::mutex mutex;
  static std::weak_ptr<Corvex::CXUPnPStack> current;
  std::lock_guard lock(mutex);
  auto stack = current.lock();
  if (!stack) {
    stack = std::make_shared<Corvex::CXUPnPStack>();
    current = stack;
  }
  return stack;
}

}  // namespace

struct ScriptedRenderer::Impl {
  mutable std::mutex mutex;
  std::condition_variable changed;
  std::vector<Call> calls;
  std::string state = "NO_MEDIA_PRESENT";
  std::string uri;
  int64_t position = 0;
  std::string trackDuration = "0:00:00";
  std::string mediaDuration = "0:00:00";
  std::map<std::string, int> failures;

  GUPnPRootDevice* device = nullptr;
  GUPnPContext* context = nullptr;
  std::vector<GUPnPServiceInfo*> services;
  std::string uuid;
  bool announced = false;

  // The renderer hears its own announcements. Its first alive follows the byebye that clears old
  // caches; a control point started before that could see the renderer come, go and come again.
  static void onMessage(GSSDPClient*, const char*, guint, int, SoupMessageHeaders* headers, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    const char* nts = soup_message_headers_get_one(headers, "NTS");
    const char* usn = soup_message_headers_get_one(headers, "USN");
    if (!nts || !usn || std::string(nts) != "ssdp:alive") return;
    if (std::string(usn).find("uuid:" + self->uuid) != 0) return;
    std::lock_guard lock(self->mutex);
    self->announced = true;
    self->changed.notify_all();
  }
  bool waitAnnounced() {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(20), [&] { return announced; });
  }

  static void onAction(GUPnPService*, GUPnPServiceAction* action, gpointer data) {
    static_cast<Impl*>(data)->answer(action);
  }

  void answer(GUPnPServiceAction* action) {
    Call call;
    call.action = gupnp_service_action_get_name(action);
    auto names = kArguments.find(call.action);
    if (names != kArguments.end()) {
      for (const auto& name : names->second) {
        char* value = nullptr;
        gupnp_service_action_get(action, name.c_str(), G_TYPE_STRING, &value, nullptr);
        call.args[name] = value ? value : "";
        g_free(value);
      }
    }
    std::unique_lock lock(mutex);
    calls.push_back(call);
    changed.notify_all();
    auto failing = failures.find(call.action);
    if (failing != failures.end() && failing->second > 0) {
      --failing->second;
      lock.unlock();
      gupnp_service_action_return_error(action, 501, "Action Failed");
      return;
    }
    const std::string& name = call.action;
    if (name == "SetAVTransportURI") {
      uri = call.args["CurrentURI"];
      state = "STOPPED";
    } else if (name == "Play") {
      state = "PLAYING";
    } else if (name == "Pause") {
      state = "PAUSED_PLAYBACK";
    } else if (name == "Stop") {
      state = "STOPPED";
    }
    const std::string stateNow = state, uriNow = uri, track = trackDuration, media = mediaDuration;
    const std::string rel = formatTime(position);
    lock.unlock();
    if (name == "GetTransportInfo") {
      gupnp_service_action_set(action, "CurrentTransportState", G_TYPE_STRING, stateNow.c_str(),
                               "CurrentTransportStatus", G_TYPE_STRING, "OK", "CurrentSpeed", G_TYPE_STRING, "1",
                               nullptr);
    } else if (name == "GetPositionInfo") {
      gupnp_service_action_set(action, "Track", G_TYPE_UINT, 1u, "TrackDuration", G_TYPE_STRING, track.c_str(),
                               "TrackMetaData", G_TYPE_STRING, "", "TrackURI", G_TYPE_STRING, uriNow.c_str(), "RelTime",
                               G_TYPE_STRING, rel.c_str(), "AbsTime", G_TYPE_STRING, rel.c_str(), "RelCount",
                               G_TYPE_INT, 0, "AbsCount", G_TYPE_INT, 0, nullptr);
    } else if (name == "GetMediaInfo") {
      gupnp_service_action_set(action, "NrTracks", G_TYPE_UINT, 1u, "MediaDuration", G_TYPE_STRING, media.c_str(),
                               "CurrentURI", G_TYPE_STRING, uriNow.c_str(), "CurrentURIMetaData", G_TYPE_STRING, "",
                               "NextURI", G_TYPE_STRING, "", "NextURIMetaData", G_TYPE_STRING, "", "PlayMedium",
                               G_TYPE_STRING, "NETWORK", "RecordMedium", G_TYPE_STRING, "NOT_IMPLEMENTED",
                               "WriteStatus", G_TYPE_STRING, "NOT_IMPLEMENTED", nullptr);
    }
    gupnp_service_action_return_success(action);
  }
};

ScriptedRenderer::ScriptedRenderer(const std::string& uuid, const std::string& friendlyName,
                                   const std::string& folder)
    : stack_(peerStack()), impl_(std::make_shared<Impl>()) {
  // Renderers share the stack's HTTP server: every path they publish carries the UUID.
  const std::string descriptionName = uuid + ".xml";
  std::ofstream(folder + "/" + descriptionName) << description(uuid, friendlyName);
  std::ofstream(folder + "/" + uuid + "-AVTransport.xml") << scpd({
      {"SetAVTransportURI", {"InstanceID", "CurrentURI", "CurrentURIMetaData"}, {}},
      {"Play", {"InstanceID", "Speed"}, {}},
      {"Pause", {"InstanceID"}, {}},
      {"Stop", {"InstanceID"}, {}},
      {"Seek", {"InstanceID", "Unit", "Target"}, {}},
      {"GetTransportInfo", {"InstanceID"}, {"CurrentTransportState", "CurrentTransportStatus", "CurrentSpeed"}},
      {"GetPositionInfo", {"InstanceID"},
       {"Track", "TrackDuration", "TrackMetaData", "TrackURI", "RelTime", "AbsTime", "RelCount", "AbsCount"}},
      {"GetMediaInfo", {"InstanceID"},
       {"NrTracks", "MediaDuration", "CurrentURI", "CurrentURIMetaData", "NextURI", "NextURIMetaData", "PlayMedium",
        "RecordMedium", "WriteStatus"}},
  });
  std::ofstream(folder + "/" + uuid + "-RenderingControl.xml") << scpd({
      {"SetVolume", {"InstanceID", "Channel", "DesiredVolume"}, {}},
      {"GetVolume", {"InstanceID", "Channel"}, {"CurrentVolume"}},
  });
  Impl* impl = impl_.get();
  impl->uuid = uuid;
  std::mutex mutex;
  std::condition_variable ready;
  bool made = false;
  bool* ok = &ok_;
  stack_->runSync([&, impl, ok] {
    stack_->addContextHandlers(
        [&, impl, ok](GUPnPContext* context) {
          if (impl->device) return;
          GError* error = nullptr;
          impl->device = gupnp_root_device_new(context, descriptionName.c_str(), folder.c_str(), &error);
          if (!impl->device) {
            if (error) std::fprintf(stderr, "scripted renderer: %s\n", error->message);
            g_clear_error(&error);
          } else {
            for (const char* type : {"urn:schemas-upnp-org:service:AVTransport",
                                     "urn:schemas-upnp-org:service:RenderingControl"}) {
              GUPnPServiceInfo* service = gupnp_device_info_get_service(GUPNP_DEVICE_INFO(impl->device), type);
              if (!service) continue;
              // The service only dispatches actions that have a handler of their own detail.
              for (const char* action : {"SetAVTransportURI", "Play", "Pause", "Stop", "Seek", "GetTransportInfo",
                                         "GetPositionInfo", "GetMediaInfo", "SetVolume", "GetVolume"}) {
                const std::string detailed = std::string("action-invoked::") + action;
                g_signal_connect(service, detailed.c_str(), G_CALLBACK(Impl::onAction), impl);
              }
              impl->services.push_back(service);
            }
            impl->context = context;
            g_signal_connect(context, "message-received", G_CALLBACK(Impl::onMessage), impl);
            gupnp_root_device_set_available(impl->device, TRUE);
            *ok = impl->services.size() == 2;
          }
          std::lock_guard lock(mutex);
          made = true;
          ready.notify_all();
        },
        nullptr);
  });
  {
    std::unique_lock lock(mutex);
    ready.wait_for(lock, std::chrono::seconds(10), [&] { return made; });
  }
  if (ok_) ok_ = impl->waitAnnounced();
}

ScriptedRenderer::~ScriptedRenderer() {
  Impl* impl = impl_.get();
  stack_->runSync([impl] {
    for (auto* service : impl->services) {
      g_signal_handlers_disconnect_by_data(service, impl);
      g_object_unref(service);
    }
    impl->services.clear();
    if (impl->context) g_signal_handlers_disconnect_by_data(impl->context, impl);
    if (impl->device) {
      gupnp_root_device_set_available(impl->device, FALSE);
      g_object_unref(impl->device);
      impl->device = nullptr;
    }
  });
  stack_.reset();
}

void ScriptedRenderer::setAvailable(bool available) {
  Impl* impl = impl_.get();
  {
    std::lock_guard lock(impl->mutex);
    impl->announced = false;
  }
  stack_->runSync([impl, available] {
    if (impl->device) gupnp_root_device_set_available(impl->device, available);
  });
  if (available) impl->waitAnnounced();
}

void ScriptedRenderer::setTransportState(const std::string& state) {
  std::lock_guard lock(impl_->mutex);
  impl_->state = state;
}

void ScriptedRenderer::setPosition(int64_t ms) {
  std::lock_guard lock(impl_->mutex);
  impl_->position = ms;
}

void ScriptedRenderer::setTrackDuration(const std::string& upnpTime) {
  std::lock_guard lock(impl_->mutex);
  impl_->trackDuration = upnpTime;
}

void ScriptedRenderer::setMediaDuration(const std::string& upnpTime) {
  std::lock_guard lock(impl_->mutex);
  impl_->mediaDuration = upnpTime;
}

void ScriptedRenderer::failNext(const std::string& action, int count) {
  std::lock_guard lock(impl_->mutex);
  impl_->failures[action] = count;
}

std::vector<ScriptedRenderer::Call> ScriptedRenderer::calls() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->calls;
}

bool ScriptedRenderer::waitForCall(const std::string& action, int timeoutMs, Call* out, size_t skip) {
  std::unique_lock lock(impl_->mutex);
  return impl_->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
    size_t seen = 0;
    for (const auto& call : impl_->calls) {
      if (call.action != action) continue;
      if (seen++ < skip) continue;
      if (out) *out = call;
      return true;
    }
    return false;
  });
}

size_t ScriptedRenderer::countOf(const std::string& action) const {
  std::lock_guard lock(impl_->mutex);
  size_t n = 0;
  for (const auto& call : impl_->calls) n += call.action == action;
  return n;
}

std::string ScriptedRenderer::formatTime(int64_t ms) {
  char buffer[32];
  const long long s = ms / 1000;
  std::snprintf(buffer, sizeof(buffer), "%lld:%02lld:%02lld.%03lld", s / 3600, s / 60 % 60, s % 60,
                static_cast<long long>(ms % 1000));
  return buffer;
}

}  // namespace zqtest
