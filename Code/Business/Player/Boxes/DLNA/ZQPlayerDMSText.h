#pragma once
// The casting texts: looked up by key with no built-in text, so a key without a translation
// shows the key itself.
#include <QString>

#include "Foundation/UIKit/Style/ZQUIKitStyle.h"

inline QString zqDMSText(const char* key) { return ZQUIKitStyle::localized(key, key); }
