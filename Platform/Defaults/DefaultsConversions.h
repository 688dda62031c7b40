#pragma once
// The read conversions of the defaults store: how a stored value reads as a bool, an integer,
// a double or a text.
#include <cstdint>
#include <optional>
#include <string>

#include "Platform/Defaults/UserDefaults.h"

namespace zq::platform::detail {

bool toBool(const DefaultsValue& value);
std::int64_t toInteger(const DefaultsValue& value);
double toDouble(const DefaultsValue& value);
std::optional<std::string> toString(const DefaultsValue& value);

}  // namespace zq::platform::detail
