#pragma once
// An application-specific device id: the SHA-256 of an application salt and the machine id,
// so the raw machine id never leaves this function.
#include <filesystem>
#include <string>
#include <vector>

namespace zq::platform {

class UserDefaults;

// 64 lower-case hex digits; the same on every call and every launch on this machine.
std::string deviceIdentifier();

// The same from the given machine-id files (first readable, non-empty one wins); when none
// is readable, from a random id made once and kept in the store.
std::string deviceIdentifierFrom(const std::vector<std::filesystem::path>& machineIdFiles, UserDefaults& store);

}  // namespace zq::platform
