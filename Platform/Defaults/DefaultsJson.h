#pragma once
// The defaults file's JSON form: every value type round-trips exactly. Types JSON lacks are
// tagged objects ({"$data": base64}, {"$date": seconds}, {"$double": "nan"}, ...).
#include <string>

#include "Platform/Defaults/UserDefaults.h"

namespace zq::platform::detail {

// The whole user layer as the file's text.
std::string encodeDefaultsFile(const DefaultsDictionary& values);

struct DecodedDefaults {
  bool parsed = false;                 // the text was a JSON object
  DefaultsDictionary values;           // every entry that could be read
  std::vector<std::string> skippedKeys;  // entries that could not be read at all
};
DecodedDefaults decodeDefaultsFile(const std::string& text);

}  // namespace zq::platform::detail
