// Where the decoder looks for its plug-ins: beside its own library file.
#pragma once
#include <string>

// The directory of libOrvane's own file, with its trailing "/", followed by subDir.
std::wstring GetPluginLoadDir(const std::wstring& subDir);
