#pragma once
// Who this player is to the network: one id per installation in the renderer's and the casting
// client's UUIDs, and the name a renderer shows until the user gives it one.
#include <optional>
#include <string>

namespace zq::platform {
class UserDefaults;
}

namespace ZQRendererIdentity {

// The stored key of the installation's id.
inline constexpr const char* kInstallationIdKey = "dlnaInstallationId";

// This installation's id: random, made on first use and kept in the defaults, so that it says
// nothing about the machine and two installations never share one.
std::string installationId();
std::string installationIdIn(zq::platform::UserDefaults& store);

// "dmr" (the renderer) or "dms" (the casting client), the installation's id and the window id.
std::string uuid(const char* role, const std::optional<std::string>& windowId);

// The application's name followed by the host's, as renderers on a network name themselves.
std::string defaultName();
std::string nameWithHost(const std::string& appName, const std::string& hostName);

}  // namespace ZQRendererIdentity
