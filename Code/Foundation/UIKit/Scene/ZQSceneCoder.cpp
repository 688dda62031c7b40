// The process-wide identity counter.
#include "Foundation/UIKit/Scene/ZQSceneCoder.h"

#include <atomic>

ZQSceneCoder::ZQSceneCoder() : hash_(nextIdentity()) {}

std::int64_t ZQSceneCoder::nextIdentity() {
  static std::atomic<std::int64_t> counter{0};
  return ++counter;
}
