#pragma once
#include <string>

namespace zqtest {

// Moves the calling process into a new network namespace with only a loopback interface,
// brought up, and a multicast route for SSDP (239.255.255.250) through it.
// Call it first thing in main(), before any thread starts. As root (or with CAP_SYS_ADMIN) it is a network
// namespace alone; as another user it is one owned by a new user namespace in which the user is root
// (needs unprivileged user namespaces, as Debian 12 allows by default).
// Returns false, with the reason in *why, where the namespace cannot be made.
bool enterPrivateNetNamespace(std::string* why = nullptr);

}  // namespace zqtest
