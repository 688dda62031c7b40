#pragma once
// Which sources the player opens when they come from outside (command line, a later launch, the
// address field, a drop): paths and file addresses, and the network addresses a user means.
// Anything else the decoder could read (tcp:, udp:, pipe:, concat:, ...) is refused by name.
#include <optional>
#include <string>

namespace ZQSourceScheme {

// The scheme of a source ("" for a plain path), lower-cased.
std::string schemeOf(const std::string& source);
// None when the source may be opened, else the reason to show.
std::optional<std::string> refusal(const std::string& source);

}  // namespace ZQSourceScheme
