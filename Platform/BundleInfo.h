#pragma once

namespace zq::platform {

// The bundle identifier names the log files, the defaults file, the single-instance
// socket and the D-Bus names.
inline constexpr const char* kBundleIdentifier = "org.quorvel.QuorvelPlayerForMac";
// Module name under which classes are looked up by name ("QuorvelPlayerForMac.<Class>").
inline constexpr const char* kExecutableName = "QuorvelPlayerForMac";

}  // namespace zq::platform
