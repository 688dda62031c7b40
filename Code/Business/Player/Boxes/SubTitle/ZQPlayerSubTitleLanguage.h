#pragma once
// Whether the user reads Simplified Chinese first: it decides the preset font names and whether
// online subtitle search is offered at all.
#include "Platform/Resources/LocalizedStrings.h"

inline bool zqSubtitleFirstLanguageIsSimplifiedChinese() {
  return zq::platform::prefersSimplifiedChinese(zq::platform::preferredLanguages());
}
