// Test helper: writes ever newer complete records into a defaults file until it is killed,
// printing each generation once its write has returned.
#include <cstdio>

#include "Platform/tests/DefaultsWriterRecord.h"

using namespace zq::platform;

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  UserDefaults store(argv[1]);
  std::int64_t generation = 0;
  if (auto record = store.dictionaryForKey("record")) {
    if (auto it = record->find("generation"); it != record->end() && it->second.is<std::int64_t>()) {
      generation = *it->second.get<std::int64_t>();
    }
  }
  for (;;) {
    ++generation;
    store.set("record", test::writerRecordFor(generation));
    std::printf("%lld\n", static_cast<long long>(generation));
    std::fflush(stdout);
  }
}
