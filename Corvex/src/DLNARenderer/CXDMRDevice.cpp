// The renderer device on GUPnP. Everything GUPnP runs on the stack's loop thread; the public
// calls hand their work to it.
#include "Corvex/CXDMRDevice.h"

#include <libgupnp/gupnp.h>
#include <libsoup/soup.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include "Corvex/AppleDLNAPlayer.h"
#include "Corvex/CXUPnPStack.h"

namespace Corvex {
namespace {

constexpr const char* kAVTransport = "urn:schemas-upnp-org:service:AVTransport:1";
constexpr const char* kRenderingControl = "urn:schemas-upnp-org:service:RenderingControl:1";
constexpr const char* kConnectionManager = "urn:schemas-upnp-org:service:ConnectionManager:1";
constexpr const char* kProtocolInfo =
    "http-get:*:video/mp4:*,http-get:*:video/x-matroska:*,http-get:*:video/quicktime:*,http-get:*:video/webm:*,"
    "http-get:*:video/mpeg:*,http-get:*:video/mp2t:*,http-get:*:video/x-msvideo:*,http-get:*:video/x-flv:*,"
    "http-get:*:audio/mpeg:*,http-get:*:audio/mp4:*,http-get:*:audio/flac:*,http-get:*:audio/wav:*,"
    "http-get:*:application/vnd.apple.mpegurl:*";

struct Arg {
    const char* name;
    const char* variable;
};
struct ActionShape {
    const char* name;
    std::vector<Arg> in;
    std::vector<Arg> out;
};
struct Variable {
    const char* name;
    const char* type;
    bool evented;
};

std::string scpd(const std::vector<ActionShape>& actions, const std::vector<Variable>& variables) {
    std::string xml =
        "<?xml version=\"1.0\"?>\n<scpd xmlns=\"urn:schemas-upnp-org:service-1-0\"><specVersion><major>1</major>"
        "<minor>0</minor></specVersion><actionList>";
    for (const auto& action : actions) {
        xml += std::string("<action><name>") + action.name + "</name><argumentList>";
        for (int pass = 0; pass < 2; ++pass) {
            for (const auto& arg : pass == 0 ? action.in : action.out) {
                xml += std::string("<argument><name>") + arg.name + "</name><direction>" +
                       (pass == 0 ? "in" : "out") + "</direction><relatedStateVariable>" + arg.variable +
                       "</relatedStateVariable></argument>";
            }
        }
        xml += "</argumentList></action>";
    }
    xml += "</actionList><serviceStateTable>";
    for (const auto& v : variables) {
        xml += std::string("<stateVariable sendEvents=\"") + (v.evented ? "yes" : "no") + "\"><name>" + v.name +
               "</name><dataType>" + v.type + "</dataType></stateVariable>";
    }
    return xml + "</serviceStateTable></scpd>\n";
}

std::string avTransportScpd() {
    return scpd(
        {
            {"SetAVTransportURI",
             {{"InstanceID", "A_ARG_TYPE_InstanceID"},
              {"CurrentURI", "AVTransportURI"},
              {"CurrentURIMetaData", "AVTransportURIMetaData"}},
             {}},
            {"Play", {{"InstanceID", "A_ARG_TYPE_InstanceID"}, {"Speed", "TransportPlaySpeed"}}, {}},
            {"Pause", {{"InstanceID", "A_ARG_TYPE_InstanceID"}}, {}},
            {"Stop", {{"InstanceID", "A_ARG_TYPE_InstanceID"}}, {}},
            {"Seek",
             {{"InstanceID", "A_ARG_TYPE_InstanceID"}, {"Unit", "A_ARG_TYPE_SeekMode"}, {"Target", "A_ARG_TYPE_SeekTarget"}},
             {}},
            {"GetTransportInfo",
             {{"InstanceID", "A_ARG_TYPE_InstanceID"}},
             {{"CurrentTransportState", "TransportState"},
              {"CurrentTransportStatus", "TransportStatus"},
              {"CurrentSpeed", "TransportPlaySpeed"}}},
            {"GetPositionInfo",
             {{"InstanceID", "A_ARG_TYPE_InstanceID"}},
             {{"Track", "CurrentTrack"},
              {"TrackDuration", "CurrentTrackDuration"},
              {"TrackMetaData", "CurrentTrackMetaData"},
              {"TrackURI", "CurrentTrackURI"},
              {"RelTime", "RelativeTimePosition"},
              {"AbsTime", "AbsoluteTimePosition"},
              {"RelCount", "RelativeCounterPosition"},
              {"AbsCount", "AbsoluteCounterPosition"}}},
            {"GetMediaInfo",
             {{"InstanceID", "A_ARG_TYPE_InstanceID"}},
             {{"NrTracks", "NumberOfTracks"},
              {"MediaDuration", "CurrentMediaDuration"},
              {"CurrentURI", "AVTransportURI"},
              {"CurrentURIMetaData", "AVTransportURIMetaData"},
              {"NextURI", "NextAVTransportURI"},
              {"NextURIMetaData", "NextAVTransportURIMetaData"},
              {"PlayMedium", "PlaybackStorageMedium"},
              {"RecordMedium", "RecordStorageMedium"},
              {"WriteStatus", "RecordMediumWriteStatus"}}},
            {"GetCurrentTransportActions", {{"InstanceID", "A_ARG_TYPE_InstanceID"}}, {{"Actions", "CurrentTransportActions"}}},
        },
        {{"A_ARG_TYPE_InstanceID", "ui4", false},     {"AVTransportURI", "string", false},
         {"AVTransportURIMetaData", "string", false}, {"TransportPlaySpeed", "string", false},
         {"A_ARG_TYPE_SeekMode", "string", false},    {"A_ARG_TYPE_SeekTarget", "string", false},
         {"TransportState", "string", false},         {"TransportStatus", "string", false},
         {"CurrentTrack", "ui4", false},              {"CurrentTrackDuration", "string", false},
         {"CurrentTrackMetaData", "string", false},   {"CurrentTrackURI", "string", false},
         {"RelativeTimePosition", "string", false},   {"AbsoluteTimePosition", "string", false},
         {"RelativeCounterPosition", "i4", false},    {"AbsoluteCounterPosition", "i4", false},
         {"NumberOfTracks", "ui4", false},            {"CurrentMediaDuration", "string", false},
         {"NextAVTransportURI", "string", false},     {"NextAVTransportURIMetaData", "string", false},
         {"PlaybackStorageMedium", "string", false},  {"RecordStorageMedium", "string", false},
         {"RecordMediumWriteStatus", "string", false}, {"CurrentTransportActions", "string", false},
         {"LastChange", "string", true}});
}

std::string renderingControlScpd() {
    return scpd(
        {
            {"GetVolume",
             {{"InstanceID", "A_ARG_TYPE_InstanceID"}, {"Channel", "A_ARG_TYPE_Channel"}},
             {{"CurrentVolume", "Volume"}}},
            {"SetVolume",
             {{"InstanceID", "A_ARG_TYPE_InstanceID"}, {"Channel", "A_ARG_TYPE_Channel"}, {"DesiredVolume", "Volume"}},
             {}},
            {"GetMute",
             {{"InstanceID", "A_ARG_TYPE_InstanceID"}, {"Channel", "A_ARG_TYPE_Channel"}},
             {{"CurrentMute", "Mute"}}},
            {"SetMute",
             {{"InstanceID", "A_ARG_TYPE_InstanceID"}, {"Channel", "A_ARG_TYPE_Channel"}, {"DesiredMute", "Mute"}},
             {}},
        },
        {{"A_ARG_TYPE_InstanceID", "ui4", false},
         {"A_ARG_TYPE_Channel", "string", false},
         {"Volume", "ui2", false},
         {"Mute", "boolean", false},
         {"LastChange", "string", true}});
}

std::string connectionManagerScpd() {
    return scpd(
        {
            {"GetProtocolInfo", {}, {{"Source", "SourceProtocolInfo"}, {"Sink", "SinkProtocolInfo"}}},
            {"GetCurrentConnectionIDs", {}, {{"ConnectionIDs", "CurrentConnectionIDs"}}},
            {"GetCurrentConnectionInfo",
             {{"ConnectionID", "A_ARG_TYPE_ConnectionID"}},
             {{"RcsID", "A_ARG_TYPE_RcsID"},
              {"AVTransportID", "A_ARG_TYPE_AVTransportID"},
              {"ProtocolInfo", "A_ARG_TYPE_ProtocolInfo"},
              {"PeerConnectionManager", "A_ARG_TYPE_ConnectionManager"},
              {"PeerConnectionID", "A_ARG_TYPE_ConnectionID"},
              {"Direction", "A_ARG_TYPE_Direction"},
              {"Status", "A_ARG_TYPE_ConnectionStatus"}}},
        },
        {{"SourceProtocolInfo", "string", true},
         {"SinkProtocolInfo", "string", true},
         {"CurrentConnectionIDs", "string", true},
         {"A_ARG_TYPE_ConnectionID", "i4", false},
         {"A_ARG_TYPE_RcsID", "i4", false},
         {"A_ARG_TYPE_AVTransportID", "i4", false},
         {"A_ARG_TYPE_ProtocolInfo", "string", false},
         {"A_ARG_TYPE_ConnectionManager", "string", false},
         {"A_ARG_TYPE_Direction", "string", false},
         {"A_ARG_TYPE_ConnectionStatus", "string", false}});
}

// The UUID as it may appear in a path: letters, digits and '-' only.
std::string pathToken(const std::string& uuid) {
    std::string token;
    for (unsigned char c : uuid) token += std::isalnum(c) || c == '-' ? static_cast<char>(c) : '_';
    return token.empty() ? "renderer" : token;
}

std::string description(const std::string& token, const std::string& uuid, const std::string& name) {
    std::string services;
    for (const char* service : {"AVTransport", "RenderingControl", "ConnectionManager"}) {
        services += std::string("<service><serviceType>urn:schemas-upnp-org:service:") + service +
                    ":1</serviceType><serviceId>urn:upnp-org:serviceId:" + service + "</serviceId><SCPDURL>/" +
                    token + "-" + service + ".xml</SCPDURL><controlURL>/" + token + "/" + service +
                    "/control</controlURL><eventSubURL>/" + token + "/" + service + "/event</eventSubURL></service>";
    }
    return "<?xml version=\"1.0\"?>\n<root xmlns=\"urn:schemas-upnp-org:device-1-0\" "
           "xmlns:dlna=\"urn:schemas-dlna-org:device-1-0\"><specVersion><major>1</major><minor>0</minor>"
           "</specVersion><device><deviceType>urn:schemas-upnp-org:device:MediaRenderer:1</deviceType>"
           "<dlna:X_DLNADOC>DMR-1.50</dlna:X_DLNADOC><friendlyName>" +
           CXDMRDevice::escapeXml(name) +
           "</friendlyName><manufacturer>Quorvel</manufacturer><modelName>Quorvel Renderer</modelName><UDN>uuid:" +
           CXDMRDevice::escapeXml(uuid) + "</UDN><serviceList>" + services + "</serviceList></device></root>\n";
}

}  // namespace

// Refuses the renderer's own paths to peers outside the interface's subnet.
struct CXDmrAcl {
    GObject parent;
    GInetAddressMask* subnet;
    char* pathPrefix;
};
struct CXDmrAclClass {
    GObjectClass parentClass;
};

}  // namespace Corvex

using Corvex::CXDmrAcl;
using Corvex::CXDmrAclClass;

static void cx_dmr_acl_iface_init(GUPnPAclInterface* iface);
G_DEFINE_TYPE_WITH_CODE(CXDmrAcl, cx_dmr_acl, G_TYPE_OBJECT, G_IMPLEMENT_INTERFACE(GUPNP_TYPE_ACL, cx_dmr_acl_iface_init))

static void cx_dmr_acl_finalize(GObject* object) {
    auto* self = reinterpret_cast<CXDmrAcl*>(object);
    g_clear_object(&self->subnet);
    g_free(self->pathPrefix);
    G_OBJECT_CLASS(cx_dmr_acl_parent_class)->finalize(object);
}
static void cx_dmr_acl_init(CXDmrAcl* self) {
    self->subnet = nullptr;
    self->pathPrefix = nullptr;
}
static void cx_dmr_acl_class_init(CXDmrAclClass* klass) { G_OBJECT_CLASS(klass)->finalize = cx_dmr_acl_finalize; }

static gboolean cx_dmr_acl_is_allowed(GUPnPAcl* acl, GUPnPDevice*, GUPnPService*, const char* path,
                                      const char* address, const char*) {
    auto* self = reinterpret_cast<CXDmrAcl*>(acl);
    if (!path || !self->pathPrefix || !g_str_has_prefix(path, self->pathPrefix)) return TRUE;
    if (!address || !self->subnet) return FALSE;
    GInetAddress* peer = g_inet_address_new_from_string(address);
    if (!peer) return FALSE;
    const gboolean inside = g_inet_address_mask_matches(self->subnet, peer);
    g_object_unref(peer);
    return inside;
}
static void cx_dmr_acl_is_allowed_async(GUPnPAcl* acl, GUPnPDevice* device, GUPnPService* service, const char* path,
                                        const char* address, const char* agent, GCancellable* cancellable,
                                        GAsyncReadyCallback callback, gpointer data) {
    GTask* task = g_task_new(acl, cancellable, callback, data);
    g_task_return_boolean(task, cx_dmr_acl_is_allowed(acl, device, service, path, address, agent));
    g_object_unref(task);
}
static gboolean cx_dmr_acl_is_allowed_finish(GUPnPAcl*, GAsyncResult* result, GError** error) {
    return g_task_propagate_boolean(G_TASK(result), error);
}
static gboolean cx_dmr_acl_can_sync(GUPnPAcl*) { return TRUE; }
static void cx_dmr_acl_iface_init(GUPnPAclInterface* iface) {
    iface->is_allowed = cx_dmr_acl_is_allowed;
    iface->is_allowed_async = cx_dmr_acl_is_allowed_async;
    iface->is_allowed_finish = cx_dmr_acl_is_allowed_finish;
    iface->can_sync = cx_dmr_acl_can_sync;
}

namespace Corvex {

struct CXDMRDevice::Impl {
    struct Published {
        Impl* owner = nullptr;
        GUPnPContext* context = nullptr;
        GUPnPRootDevice* device = nullptr;
        std::vector<GUPnPService*> services;
        CXDmrAcl* acl = nullptr;
        std::string location;
        SoupServer* server = nullptr;  // referenced
        gulong requestHandler = 0;
    };

    // A peer that leaves a kept-alive connection without closing it would hold its socket for good:
    // every answer closes its connection.
    static void onRequestStarted(SoupServer*, SoupServerMessage* message, gpointer) {
        soup_message_headers_replace(soup_server_message_get_response_headers(message), "Connection", "close");
    }

    CXUPnPStack* stack = nullptr;
    std::string folder;
    int handlersId = 0;
    guint restartTimer = 0;
    bool running = false;
    std::string name, uuid, token;
    std::shared_ptr<Delegate> delegate;
    std::vector<std::unique_ptr<Published>> published;

    mutable std::mutex mutex;  // what other threads read
    std::string state = "NO_MEDIA_PRESENT";
    std::string uri;
    std::string playUri;  // where uri was found to lead, which the engine opens
    bool mediumPending = false;
    std::vector<std::string> locations;

    void setState(const std::string& next) {
        {
            std::lock_guard lock(mutex);
            if (state == next) return;
            state = next;
        }
        notifyTransport();
    }
    std::string stateNow() const {
        std::lock_guard lock(mutex);
        return state;
    }

    std::string lastChangeNow() {
        std::string s, u;
        {
            std::lock_guard lock(mutex);
            s = state;
            u = uri;
        }
        return transportLastChange(s, u, delegate ? delegate->durationMs() : 0);
    }

    void notifyTransport() {
        const std::string text = lastChangeNow();
        for (auto& entry : published) {
            for (auto* service : entry->services) {
                if (gupnp_service_info_get_service_type(GUPNP_SERVICE_INFO(service)) &&
                    g_str_has_prefix(gupnp_service_info_get_service_type(GUPNP_SERVICE_INFO(service)),
                                     "urn:schemas-upnp-org:service:AVTransport")) {
                    gupnp_service_notify(service, "LastChange", G_TYPE_STRING, text.c_str(), nullptr);
                }
            }
        }
    }

    void writeFiles() {
        std::ofstream(folder + "/" + token + ".xml") << description(token, uuid, name);
        std::ofstream(folder + "/" + token + "-AVTransport.xml") << avTransportScpd();
        std::ofstream(folder + "/" + token + "-RenderingControl.xml") << renderingControlScpd();
        std::ofstream(folder + "/" + token + "-ConnectionManager.xml") << connectionManagerScpd();
    }

    void publish(GUPnPContext* context) {
        if (!running) return;
        for (auto& entry : published)
            if (entry->context == context) return;
        GError* error = nullptr;
        const std::string descriptionName = token + ".xml";
        GUPnPRootDevice* device = gupnp_root_device_new(context, descriptionName.c_str(), folder.c_str(), &error);
        if (!device) {
            g_clear_error(&error);
            return;
        }
        auto entry = std::make_unique<Published>();
        entry->owner = this;
        entry->context = static_cast<GUPnPContext*>(g_object_ref(context));
        entry->device = device;
        entry->acl = static_cast<CXDmrAcl*>(g_object_new(cx_dmr_acl_get_type(), nullptr));
        if (GInetAddressMask* mask = gssdp_client_get_address_mask(GSSDP_CLIENT(context)))
            entry->acl->subnet = static_cast<GInetAddressMask*>(g_object_ref(mask));
        entry->acl->pathPrefix = g_strdup(("/" + token).c_str());
        gupnp_context_set_acl(context, GUPNP_ACL(entry->acl));
        if (SoupServer* server = gupnp_context_get_server(context)) {
            entry->server = static_cast<SoupServer*>(g_object_ref(server));
            entry->requestHandler = g_signal_connect(server, "request-started", G_CALLBACK(onRequestStarted), nullptr);
        }
        for (const char* type : {kAVTransport, kRenderingControl, kConnectionManager}) {
            GUPnPServiceInfo* service = gupnp_device_info_get_service(GUPNP_DEVICE_INFO(device), type);
            if (!service) continue;
            for (const char* action :
                 {"SetAVTransportURI", "Play", "Pause", "Stop", "Seek", "GetTransportInfo", "GetPositionInfo",
                  "GetMediaInfo", "GetCurrentTransportActions", "GetVolume", "SetVolume", "GetMute", "SetMute",
                  "GetProtocolInfo", "GetCurrentConnectionIDs", "GetCurrentConnectionInfo"}) {
                const std::string detailed = std::string("action-invoked::") + action;
                g_signal_connect(service, detailed.c_str(), G_CALLBACK(onAction), entry.get());
            }
            g_signal_connect(service, "query-variable", G_CALLBACK(onQuery), entry.get());
            entry->services.push_back(GUPNP_SERVICE(service));
        }
        const char* location = gupnp_device_info_get_location(GUPNP_DEVICE_INFO(device));
        entry->location = location ? location : "";
        gupnp_root_device_set_available(device, TRUE);
        {
            std::lock_guard lock(mutex);
            locations.push_back(entry->location);
        }
        published.push_back(std::move(entry));
    }

    void unpublish(Published& entry) {
        for (auto* service : entry.services) {
            g_signal_handlers_disconnect_by_data(service, &entry);
            g_object_unref(service);
        }
        entry.services.clear();
        if (entry.device) {
            gupnp_root_device_set_available(entry.device, FALSE);
            g_object_unref(entry.device);
        }
        if (entry.server) {
            if (entry.requestHandler) g_signal_handler_disconnect(entry.server, entry.requestHandler);
            g_object_unref(entry.server);
            entry.server = nullptr;
            entry.requestHandler = 0;
        }
        if (gupnp_context_get_acl(entry.context) == GUPNP_ACL(entry.acl)) gupnp_context_set_acl(entry.context, nullptr);
        g_object_unref(entry.acl);
        g_object_unref(entry.context);
        std::lock_guard lock(mutex);
        locations.erase(std::remove(locations.begin(), locations.end(), entry.location), locations.end());
    }

    void unpublishAll() {
        for (auto& entry : published) unpublish(*entry);
        published.clear();
    }

    void forget(GUPnPContext* context) {
        for (auto it = published.begin(); it != published.end(); ++it) {
            if ((*it)->context == context) {
                unpublish(**it);
                published.erase(it);
                return;
            }
        }
    }

    static gboolean onRestart(gpointer data) {
        auto* self = static_cast<Impl*>(data);
        self->restartTimer = 0;
        self->unpublishAll();
        self->writeFiles();
        self->running = true;
        // Adding the handlers again publishes on every context there is now, then on new ones.
        if (self->handlersId) self->stack->removeContextHandlers(self->handlersId);
        self->handlersId = self->stack->addContextHandlers([self](GUPnPContext* c) { self->publish(c); },
                                                           [self](GUPnPContext* c) { self->forget(c); });
        return G_SOURCE_REMOVE;
    }

    void cancelRestart() {
        if (restartTimer) {
            GSource* source = g_main_context_find_source_by_id(stack->mainContext(), restartTimer);
            if (source) g_source_destroy(source);
            restartTimer = 0;
        }
    }

    static void onQuery(GUPnPService* service, char* variable, GValue* value, gpointer data) {
        auto* entry = static_cast<Published*>(data);
        Impl* self = entry->owner;
        const char* type = gupnp_service_info_get_service_type(GUPNP_SERVICE_INFO(service));
        const std::string name = variable ? variable : "";
        std::string text;
        if (name == "LastChange") {
            if (type && g_str_has_prefix(type, "urn:schemas-upnp-org:service:AVTransport")) {
                text = self->lastChangeNow();
            } else {
                const int32_t volume = self->delegate ? self->delegate->volume() : 100;
                text = "<Event xmlns=\"urn:schemas-upnp-org:metadata-1-0/RCS/\"><InstanceID val=\"0\"><Volume "
                       "channel=\"Master\" val=\"" +
                       std::to_string(volume) + "\"/><Mute channel=\"Master\" val=\"0\"/></InstanceID></Event>";
            }
        } else if (name == "SinkProtocolInfo") {
            text = kProtocolInfo;
        } else if (name == "CurrentConnectionIDs") {
            text = "0";
        }
        g_value_init(value, G_TYPE_STRING);
        g_value_set_string(value, text.c_str());
    }

    static std::string argument(GUPnPServiceAction* action, const char* name) {
        char* value = nullptr;
        gupnp_service_action_get(action, name, G_TYPE_STRING, &value, nullptr);
        std::string text = value ? value : "";
        g_free(value);
        return text;
    }

    // The controller is on this machine: a loopback peer or one of the interface's own address.
    static bool controllerIsLocal(GUPnPServiceAction* action, GUPnPContext* context) {
        SoupServerMessage* message = gupnp_service_action_get_message(action);
        if (!message) return false;
        const char* host = soup_server_message_get_remote_host(message);
        bool local = false;
        if (host) {
            GInetAddress* peer = g_inet_address_new_from_string(host);
            if (peer) {
                local = g_inet_address_get_is_loopback(peer);
                g_object_unref(peer);
            }
            const char* own = gssdp_client_get_host_ip(GSSDP_CLIENT(context));
            if (own && std::string(own) == host) local = true;
        }
        g_object_unref(message);
        return local;
    }

    static bool peerAllowed(GUPnPServiceAction* action, Published* entry) {
        SoupServerMessage* message = gupnp_service_action_get_message(action);
        if (!message) return false;
        bool allowed = false;
        const char* host = soup_server_message_get_remote_host(message);
        if (host && entry->acl->subnet) {
            GInetAddress* peer = g_inet_address_new_from_string(host);
            if (peer) {
                allowed = g_inet_address_mask_matches(entry->acl->subnet, peer);
                g_object_unref(peer);
            }
        }
        g_object_unref(message);
        return allowed;
    }

    static void onAction(GUPnPService*, GUPnPServiceAction* action, gpointer data) {
        auto* entry = static_cast<Published*>(data);
        entry->owner->answer(action, entry);
    }

    void answer(GUPnPServiceAction* action, Published* entry) {
        const std::string name = gupnp_service_action_get_name(action);
        if (!peerAllowed(action, entry)) {
            gupnp_service_action_return_error(action, 606, "Action not authorized");
            return;
        }
        const bool hasInstance = name != "GetProtocolInfo" && name != "GetCurrentConnectionIDs" &&
                                 name != "GetCurrentConnectionInfo";
        if (hasInstance) {
            const std::string instance = argument(action, "InstanceID");
            if (instance != "0") {
                gupnp_service_action_return_error(action, 718, "Invalid InstanceID");
                return;
            }
        }
        std::shared_ptr<Delegate> target = delegate;
        if (name == "SetAVTransportURI") {
            const std::string next = argument(action, "CurrentURI");
            std::string why, destination;
            if (!mediumDestination(next, controllerIsLocal(action, entry->context), &destination, &why)) {
                gupnp_service_action_return_error(action, 716, ("Resource not found: " + why).c_str());
                return;
            }
            {
                std::lock_guard lock(mutex);
                uri = next;
                playUri = destination;
                mediumPending = true;
            }
            const std::string now = stateNow();
            // A new medium while one plays replaces it at once, as controllers expect.
            if (now == "PLAYING" || now == "PAUSED_PLAYBACK") {
                {
                    std::lock_guard lock(mutex);
                    mediumPending = false;
                }
                if (target) target->play(destination);
                setState("PLAYING");
            } else {
                setState("STOPPED");
                notifyTransport();
            }
        } else if (name == "Play") {
            std::string medium;
            bool pending = false;
            {
                std::lock_guard lock(mutex);
                medium = playUri;
                pending = mediumPending || state == "STOPPED";
                mediumPending = false;
            }
            if (medium.empty()) {
                gupnp_service_action_return_error(action, 701, "Transition not available");
                return;
            }
            if (target) {
                if (pending) target->play(medium);
                else if (stateNow() == "PAUSED_PLAYBACK") target->resume();
            }
            setState("PLAYING");
        } else if (name == "Pause") {
            if (stateNow() != "PLAYING") {
                gupnp_service_action_return_error(action, 701, "Transition not available");
                return;
            }
            if (target) target->pause();
            setState("PAUSED_PLAYBACK");
        } else if (name == "Stop") {
            const std::string now = stateNow();
            if (now == "PLAYING" || now == "PAUSED_PLAYBACK") {
                if (target) target->stop();
            }
            if (now != "NO_MEDIA_PRESENT") setState("STOPPED");
        } else if (name == "Seek") {
            const SeekTarget seek = parseSeekTarget(argument(action, "Unit"), argument(action, "Target"));
            if (seek.error) {
                gupnp_service_action_return_error(action, seek.error,
                                                  seek.error == 710 ? "Seek mode not supported" : "Illegal seek target");
                return;
            }
            const int64_t ms = seek.ms;
            if (stateNow() == "NO_MEDIA_PRESENT" || stateNow() == "STOPPED") {
                gupnp_service_action_return_error(action, 701, "Transition not available");
                return;
            }
            if (target) target->seek(ms);
        } else if (name == "GetTransportInfo") {
            gupnp_service_action_set(action, "CurrentTransportState", G_TYPE_STRING, stateNow().c_str(),
                                     "CurrentTransportStatus", G_TYPE_STRING, "OK", "CurrentSpeed", G_TYPE_STRING,
                                     "1", nullptr);
        } else if (name == "GetPositionInfo" || name == "GetMediaInfo") {
            std::string medium;
            {
                std::lock_guard lock(mutex);
                medium = uri;
            }
            const bool playing = stateNow() == "PLAYING" || stateNow() == "PAUSED_PLAYBACK";
            const std::string duration =
                AppleDLNAPlayer::formatUPnPTime(target && playing ? target->durationMs() : 0);
            if (name == "GetPositionInfo") {
                const std::string rel = AppleDLNAPlayer::formatUPnPTime(target && playing ? target->positionMs() : 0);
                gupnp_service_action_set(action, "Track", G_TYPE_UINT, medium.empty() ? 0u : 1u, "TrackDuration",
                                         G_TYPE_STRING, duration.c_str(), "TrackMetaData", G_TYPE_STRING, "",
                                         "TrackURI", G_TYPE_STRING, medium.c_str(), "RelTime", G_TYPE_STRING,
                                         rel.c_str(), "AbsTime", G_TYPE_STRING, rel.c_str(), "RelCount", G_TYPE_INT,
                                         2147483647, "AbsCount", G_TYPE_INT, 2147483647, nullptr);
            } else {
                gupnp_service_action_set(action, "NrTracks", G_TYPE_UINT, medium.empty() ? 0u : 1u, "MediaDuration",
                                         G_TYPE_STRING, duration.c_str(), "CurrentURI", G_TYPE_STRING,
                                         medium.c_str(), "CurrentURIMetaData", G_TYPE_STRING, "", "NextURI",
                                         G_TYPE_STRING, "", "NextURIMetaData", G_TYPE_STRING, "", "PlayMedium",
                                         G_TYPE_STRING, "NETWORK", "RecordMedium", G_TYPE_STRING, "NOT_IMPLEMENTED",
                                         "WriteStatus", G_TYPE_STRING, "NOT_IMPLEMENTED", nullptr);
            }
        } else if (name == "GetCurrentTransportActions") {
            const std::string now = stateNow();
            const char* actions = now == "PLAYING"           ? "Pause,Stop,Seek"
                                  : now == "PAUSED_PLAYBACK" ? "Play,Stop,Seek"
                                  : now == "STOPPED"         ? "Play"
                                                             : "";
            gupnp_service_action_set(action, "Actions", G_TYPE_STRING, actions, nullptr);
        } else if (name == "GetVolume") {
            gupnp_service_action_set(action, "CurrentVolume", G_TYPE_UINT, static_cast<guint>(target ? target->volume() : 100),
                                     nullptr);
        } else if (name == "SetVolume") {
            const std::optional<int32_t> volume = parseDesiredVolume(argument(action, "DesiredVolume"));
            if (!volume) {
                gupnp_service_action_return_error(action, 402, "Invalid Args");
                return;
            }
            if (target) target->setVolume(*volume);
        } else if (name == "GetMute") {
            gupnp_service_action_set(action, "CurrentMute", G_TYPE_BOOLEAN, FALSE, nullptr);
        } else if (name == "SetMute") {
            // Mute is not a state of the engine; the request is taken and changes nothing.
        } else if (name == "GetProtocolInfo") {
            gupnp_service_action_set(action, "Source", G_TYPE_STRING, "", "Sink", G_TYPE_STRING, kProtocolInfo,
                                     nullptr);
        } else if (name == "GetCurrentConnectionIDs") {
            gupnp_service_action_set(action, "ConnectionIDs", G_TYPE_STRING, "0", nullptr);
        } else if (name == "GetCurrentConnectionInfo") {
            if (argument(action, "ConnectionID") != "0") {
                gupnp_service_action_return_error(action, 706, "Invalid connection reference");
                return;
            }
            gupnp_service_action_set(action, "RcsID", G_TYPE_INT, 0, "AVTransportID", G_TYPE_INT, 0, "ProtocolInfo",
                                     G_TYPE_STRING, "", "PeerConnectionManager", G_TYPE_STRING, "",
                                     "PeerConnectionID", G_TYPE_INT, -1, "Direction", G_TYPE_STRING, "Input",
                                     "Status", G_TYPE_STRING, "OK", nullptr);
        } else {
            gupnp_service_action_return_error(action, 401, "Invalid Action");
            return;
        }
        gupnp_service_action_return_success(action);
    }
};

CXDMRDevice::CXDMRDevice(std::shared_ptr<CXUPnPStack> stack) : m_stack(std::move(stack)), m_impl(std::make_shared<Impl>()) {
    m_impl->stack = m_stack.get();
    // Description files of this device only, in a private folder of the temporary directory.
    std::string pattern = (std::filesystem::temp_directory_path() / "zq-renderer-XXXXXX").string();
    if (mkdtemp(pattern.data())) m_impl->folder = pattern;
}

CXDMRDevice::~CXDMRDevice() {
    Impl* impl = m_impl.get();
    m_stack->runSync([impl] {
        impl->cancelRestart();
        impl->running = false;
        if (impl->handlersId) impl->stack->removeContextHandlers(impl->handlersId);
        impl->handlersId = 0;
        impl->unpublishAll();
        impl->delegate.reset();
    });
    if (!m_impl->folder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_impl->folder, ignored);
    }
}

void CXDMRDevice::start(const std::string& name, const std::string& uuid, std::shared_ptr<Delegate> delegate) {
    Impl* impl = m_impl.get();
    if (impl->folder.empty()) return;
    m_stack->runSync([impl, name, uuid, delegate] {
        impl->name = name;
        impl->uuid = uuid;
        impl->token = pathToken(uuid);
        impl->delegate = delegate;
        impl->cancelRestart();
        GSource* source = g_timeout_source_new(kRestartDelayMs);
        g_source_set_callback(source, Impl::onRestart, impl, nullptr);
        impl->restartTimer = g_source_attach(source, impl->stack->mainContext());
        g_source_unref(source);
    });
}

void CXDMRDevice::stop() {
    Impl* impl = m_impl.get();
    m_stack->runSync([impl] {
        impl->cancelRestart();
        impl->running = false;
        impl->unpublishAll();
    });
}

void CXDMRDevice::mediumStopped() {
    std::weak_ptr<Impl> weak = m_impl;
    m_stack->post([weak] {
        if (auto impl = weak.lock()) {
            if (impl->stateNow() != "NO_MEDIA_PRESENT") impl->setState("STOPPED");
        }
    });
}

std::string CXDMRDevice::transportState() const { return m_impl->stateNow(); }

std::vector<std::string> CXDMRDevice::descriptionLocations() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->locations;
}

bool CXDMRDevice::acceptableURI(const std::string& uri, bool controllerIsLocal, std::string* why) {
    auto refuse = [why](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    GUri* parsed = g_uri_parse(uri.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (!parsed) return refuse("not a URI");
    std::string scheme = g_uri_get_scheme(parsed) ? g_uri_get_scheme(parsed) : "";
    for (auto& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string host = g_uri_get_host(parsed) ? g_uri_get_host(parsed) : "";
    g_uri_unref(parsed);
    if (scheme != "http" && scheme != "https") return refuse("only http and https media are played");
    if (host.empty()) return refuse("no host");
    if (!controllerIsLocal && refusedHostAddress(host)) return refuse("a local address from a remote controller");
    return true;
}

CXDMRDevice::SeekTarget CXDMRDevice::parseSeekTarget(const std::string& unit, const std::string& target) {
    if (unit != "REL_TIME" && unit != "ABS_TIME") return {0, 710};
    const int64_t ms = AppleDLNAPlayer::parseUPnPTime(target);
    if (ms <= 0 && target.rfind("0:00:00", 0) != 0 && target.rfind("00:00:00", 0) != 0) return {0, 711};
    return {ms, 0};
}

std::optional<int32_t> CXDMRDevice::parseDesiredVolume(const std::string& text) {
    if (text.empty()) return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const long volume = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || volume < 0 || volume > 100) return std::nullopt;
    return static_cast<int32_t>(volume);
}

bool CXDMRDevice::peerInSubnet(const std::string& peer, const std::string& network, unsigned prefixLength) {
    GInetAddress* base = g_inet_address_new_from_string(network.c_str());
    GInetAddress* address = g_inet_address_new_from_string(peer.c_str());
    bool inside = false;
    if (base && address) {
        GInetAddressMask* mask = g_inet_address_mask_new(base, prefixLength, nullptr);
        if (mask) {
            inside = g_inet_address_mask_matches(mask, address);
            g_object_unref(mask);
        }
    }
    if (base) g_object_unref(base);
    if (address) g_object_unref(address);
    return inside;
}

std::string CXDMRDevice::escapeXml(const std::string& text) { return AppleDLNAPlayer::escapeXml(text); }

std::string CXDMRDevice::transportLastChange(const std::string& state, const std::string& uri, int64_t durationMs) {
    const std::string duration = AppleDLNAPlayer::formatUPnPTime(durationMs);
    return "<Event xmlns=\"urn:schemas-upnp-org:metadata-1-0/AVT/\"><InstanceID val=\"0\"><TransportState val=\"" +
           escapeXml(state) + "\"/><TransportStatus val=\"OK\"/><CurrentTransportActions val=\"" +
           (state == "PLAYING" ? "Pause,Stop,Seek" : state == "PAUSED_PLAYBACK" ? "Play,Stop,Seek" : "Play") +
           "\"/><AVTransportURI val=\"" + escapeXml(uri) + "\"/><CurrentTrackURI val=\"" + escapeXml(uri) +
           "\"/><CurrentMediaDuration val=\"" + duration + "\"/><CurrentTrackDuration val=\"" + duration +
           "\"/></InstanceID></Event>";
}

}  // namespace Corvex
