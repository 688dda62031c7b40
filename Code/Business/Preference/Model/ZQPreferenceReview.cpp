// The process-wide review flag.
#include "Business/Preference/Model/ZQPreferenceReview.h"

#include <atomic>

namespace {
std::atomic<bool> gReviewEnabled{false};
}  // namespace

bool ZQPreferenceReview::reviewEnabled() { return gReviewEnabled.load(); }

void ZQPreferenceReview::setReviewEnabled(bool enabled) { gReviewEnabled.store(enabled); }
