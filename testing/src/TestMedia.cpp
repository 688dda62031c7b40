#include "zqtest/TestMedia.h"

#include <cstdlib>

namespace zqtest {

std::string mediaDir() {
  if (const char* env = std::getenv("ZQ_TEST_MEDIA_DIR"); env && *env) return env;
  return ZQ_TEST_MEDIA_DIR;
}

std::string mediaPath(const std::string& name) { return mediaDir() + "/" + name; }

}  // namespace zqtest
