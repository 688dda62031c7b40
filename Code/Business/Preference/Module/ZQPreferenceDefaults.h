#pragma once
// Launch defaults from the page description: every row's default is registered (folder rows
// get their folder made), and the two action objects behind the button rows are created.
#include <memory>

#include "Business/Preference/Model/ZQPreferenceData.h"

class ZQPreferenceDefaultAppLogic;
class ZQPreferenceCheckUpdateLogic;

// Held strongly here because the preference store holds its observers weakly; replaced at
// every set-up, absent until the first one with a usable description.
extern std::shared_ptr<ZQPreferenceDefaultAppLogic> preferenceDefaultAppLogic;
extern std::shared_ptr<ZQPreferenceCheckUpdateLogic> preferenceCheckUpdateLogic;

// Registers into the preference store; nothing happens without a description or its items.
void zqSetupPreferenceDefaults(const std::shared_ptr<ZQPreferenceData>& data);
