#pragma once
// The record the writer child stores for each generation, shared with the test that checks it.
#include "Platform/Defaults/UserDefaults.h"

namespace zq::platform::test {

// Its size varies with the generation, so a cut-off file can never look complete.
inline DefaultsDictionary writerRecordFor(std::int64_t generation) {
  const std::size_t size = 200000 + static_cast<std::size_t>(generation % 7) * 150000;
  DefaultsBytes payload(size);
  for (std::size_t i = 0; i < size; ++i) payload[i] = static_cast<std::uint8_t>((generation * 31 + i) & 0xFF);
  return {{"generation", generation},
          {"payload", std::move(payload)},
          {"text", std::string(size / 4, static_cast<char>('a' + generation % 26))}};
}

}  // namespace zq::platform::test
