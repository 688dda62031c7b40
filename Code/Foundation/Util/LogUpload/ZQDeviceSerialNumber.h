#pragma once
// An identifier of this machine that stays across runs: the lower-case MD5 of its machine id
// (never the id itself, which the renderer name carries onto the network). None without one.
#include <optional>
#include <string>

std::optional<std::string> deviceSerialNumber();
