// Offered ranges, from the page description the preference window shows.
#include "Business/Preference/Store/ZQPreferenceLimits.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>

#include "Business/Preference/Model/ZQPreferenceParser.h"

namespace {

using Ranges = std::map<std::string, std::pair<double, double>>;

// The shipped description's numeric keys, for a process whose resource cannot be read.
const Ranges& builtInRanges() {
  static const Ranges ranges = {
      {"decodingThreadsKey", {0, 8}},     {"seekDurationKey", {5, 30}},    {"defaultMultipleSizeKey", {5, 30}},
      {"multipleSizeRangeKey", {0.01, 0.25}}, {"videoSpeedTypeKey", {0, 1}}, {"gifQuality", {0, 3}},
      {"gifTime", {5, 30}},
  };
  return ranges;
}

std::optional<double> number(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  double value = 0;
  const auto result = std::from_chars(text->data(), text->data() + text->size(), value);
  if (result.ec != std::errc() || result.ptr != text->data() + text->size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

void widen(Ranges& ranges, const std::string& key, double value) {
  auto [it, added] = ranges.emplace(key, std::make_pair(value, value));
  if (added) return;
  it->second.first = std::min(it->second.first, value);
  it->second.second = std::max(it->second.second, value);
}

void collect(const std::shared_ptr<ZQPreferenceViewData>& view, Ranges& ranges) {
  if (!view) return;
  if (view->key) {
    // A menu counts only when every value it offers is a number.
    if (view->selectChild && !view->selectChild->empty()) {
      Ranges own;
      bool numeric = true;
      for (const auto& choice : *view->selectChild) {
        const auto value = choice ? number(choice->value) : std::nullopt;
        if (!value) {
          numeric = false;
          break;
        }
        widen(own, *view->key, *value);
      }
      if (numeric) ranges[*view->key] = own[*view->key];
    }
    if (view->sliderChild) {
      const auto low = number(view->sliderChild->minValue), high = number(view->sliderChild->maxValue);
      if (low && high && *low <= *high) ranges[*view->key] = {*low, *high};
    }
  }
  if (view->child) {
    for (const auto& child : *view->child) collect(child, ranges);
  }
}

const Ranges& ranges() {
  static const Ranges table = [] {
    Ranges found;
    if (const auto data = ZQPreferenceParser::parse(); data && data->items) {
      for (const auto& tab : *data->items) {
        if (!tab || !tab->infos) continue;
        for (const auto& info : *tab->infos) {
          if (!info || !info->views) continue;
          for (const auto& view : *info->views) collect(view, found);
        }
      }
    }
    // Keys the resource did not describe keep the built-in range.
    for (const auto& [key, range] : builtInRanges()) found.emplace(key, range);
    return found;
  }();
  return table;
}

}  // namespace

std::optional<std::pair<double, double>> ZQPreferenceLimits::offeredRange(const std::string& key) {
  const auto& table = ranges();
  const auto it = table.find(key);
  if (it == table.end()) return std::nullopt;
  return it->second;
}

double ZQPreferenceLimits::clamped(const std::string& key, double stored) {
  const auto range = offeredRange(key);
  if (!range) return stored;
  if (!std::isfinite(stored)) return range->first;
  return std::clamp(stored, range->first, range->second);
}

std::int64_t ZQPreferenceLimits::clamped(const std::string& key, std::int64_t stored) {
  const auto range = offeredRange(key);
  if (!range) return stored;
  const auto low = static_cast<std::int64_t>(std::ceil(range->first));
  const auto high = static_cast<std::int64_t>(std::floor(range->second));
  if (low > high) return stored;
  return std::clamp(stored, low, high);
}

std::int64_t ZQPreferenceLimits::integerForKey(const std::string& key, const zq::platform::UserDefaults& store) {
  return clamped(key, store.integerForKey(key));
}

double ZQPreferenceLimits::doubleForKey(const std::string& key, const zq::platform::UserDefaults& store) {
  return clamped(key, store.doubleForKey(key));
}
