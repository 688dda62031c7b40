// The assertion state and its two transitions; failures go to the standard output only.
#include "Business/Player/Boxes/Sleep/ZQSleepUtil.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "Platform/KeepAwake/DisplaySleepAssertion.h"

using zq::platform::DisplaySleepAssertion;

namespace {
std::mutex gMutex;
uint32_t gAssertionID = 0;
bool gIsPreventing = false;

const std::string& assertionName() {
  static const std::string name = "Video Playing";
  return name;
}
}  // namespace

void ZQSleepUtil::preventSleep() {
  std::lock_guard lock(gMutex);
  if (gIsPreventing) return;
  uint32_t identifier = 0;
  if (DisplaySleepAssertion::create(assertionName(), identifier) == DisplaySleepAssertion::success) {
    gAssertionID = identifier;
    gIsPreventing = true;
  } else {
    std::printf("[ZQSleepUtil] sleep\n");
    std::fflush(stdout);
  }
}

void ZQSleepUtil::allowSleep() {
  std::lock_guard lock(gMutex);
  if (!gIsPreventing) return;
  if (DisplaySleepAssertion::release(gAssertionID) == DisplaySleepAssertion::success) {
    gIsPreventing = false;
  } else {
    std::printf("[ZQSleepUtil] allow sleep fail\n");
    std::fflush(stdout);
  }
}

bool ZQSleepUtil::isPreventing() {
  std::lock_guard lock(gMutex);
  return gIsPreventing;
}

uint32_t ZQSleepUtil::assertionID() {
  std::lock_guard lock(gMutex);
  return gAssertionID;
}
