// Resource lookup beside the executable.
#include "Platform/Resources/ResourceLookup.h"

#include <mutex>

namespace zq::platform {

namespace {

std::mutex gMutex;
std::filesystem::path gOverride;

std::filesystem::path executableDirectory() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::current_path(ec) : exe.parent_path();
}

}  // namespace

std::filesystem::path resourceDirectory() {
  {
    std::lock_guard lock(gMutex);
    if (!gOverride.empty()) return gOverride;
  }
  static const std::filesystem::path folder = executableDirectory() / "Resources";
  return folder;
}

void setResourceDirectory(std::filesystem::path directory) {
  std::lock_guard lock(gMutex);
  gOverride = std::move(directory);
}

std::optional<std::string> resourcePath(const std::string& name, const std::string& type) {
  if (name.empty()) return std::nullopt;
  const std::filesystem::path relative(type.empty() ? name : name + "." + type);
  // Names come from code, yet a name never reaches outside the resource folder.
  if (relative.is_absolute()) return std::nullopt;
  for (const auto& part : relative) {
    if (part == "..") return std::nullopt;
  }
  const auto path = resourceDirectory() / relative;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  return path.string();
}

}  // namespace zq::platform
