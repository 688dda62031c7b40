#pragma once
// Files shipped beside the executable: "<dir of executable>/Resources/<name>.<type>".
#include <filesystem>
#include <optional>
#include <string>

namespace zq::platform {

// The path of the resource when it exists; an empty type looks the name up as it is.
std::optional<std::string> resourcePath(const std::string& name, const std::string& type);

// The folder searched; by default "Resources" beside the running executable.
std::filesystem::path resourceDirectory();
// Points the lookup elsewhere (tests, tools); an empty path restores the default.
void setResourceDirectory(std::filesystem::path directory);

}  // namespace zq::platform
