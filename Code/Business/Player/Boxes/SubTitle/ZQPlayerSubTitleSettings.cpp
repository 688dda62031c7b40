// The subtitle style values: cache, stored defaults, one-field engine sends, debounced refresh.
#include "Business/Player/Boxes/SubTitle/ZQPlayerSubTitleSettings.h"

#include <algorithm>
#include <limits>

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Player/Boxes/SubTitle/ZQPlayerSubTitleStyle.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Business/Protocols/ZQPlayerEngineBoxInterface.h"
#include "Corvex/CXTypes.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "Foundation/Util/Extensions/ColorExtension.h"

namespace {

using Keys = ZQPlayerSubTitleKeys;

// The engine takes 32-bit values; a stored number beyond them is held at the nearest end.
int32_t clamp32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

zq::platform::UserDefaults& store() { return ZQPreference::defaults(); }

}  // namespace

std::shared_ptr<ZQPlayerSubTitleSettings> ZQPlayerSubTitleSettings::create(
    const std::shared_ptr<ZQPlayerBoxManager>& boxManager) {
  std::shared_ptr<ZQPlayerSubTitleSettings> settings(new ZQPlayerSubTitleSettings(boxManager));
  ZQPlayerSubTitleElegantStyle().registerAsDefaults();
  for (const char* key : Keys::all) ZQPreference::addObserver(settings, key);
  return settings;
}

ZQPlayerSubTitleSettings::ZQPlayerSubTitleSettings(const std::shared_ptr<ZQPlayerBoxManager>& boxManager)
    : updateUIDebouncer("Debouncer", kUpdateUIInterval, zq::platform::DispatchQueue::main()),
      boxManager_(boxManager) {}

ZQPlayerSubTitleSettings::~ZQPlayerSubTitleSettings() { updateUIDebouncer.cancel(); }

int64_t ZQPlayerSubTitleSettings::fontAlign() {
  if (!fontAlign_) fontAlign_ = store().integerForKey(Keys::fontAlign);
  return *fontAlign_;
}
std::string ZQPlayerSubTitleSettings::fontName() {
  if (!fontName_) fontName_ = store().stringForKey(Keys::fontName);
  return fontName_.value_or("");
}
int64_t ZQPlayerSubTitleSettings::fontSize() {
  if (!fontSize_) fontSize_ = store().integerForKey(Keys::fontSize);
  return *fontSize_;
}
bool ZQPlayerSubTitleSettings::fontBold() {
  if (!fontBold_) fontBold_ = store().boolForKey(Keys::fontBold);
  return *fontBold_;
}
bool ZQPlayerSubTitleSettings::fontItalic() {
  if (!fontItalic_) fontItalic_ = store().boolForKey(Keys::fontItalic);
  return *fontItalic_;
}
std::string ZQPlayerSubTitleSettings::fontColor() {
  if (!fontColor_) fontColor_ = store().stringForKey(Keys::fontColor);
  return fontColor_.value_or("");
}
bool ZQPlayerSubTitleSettings::fontOutLine() {
  if (!fontOutLine_) fontOutLine_ = store().boolForKey(Keys::fontOutLine);
  return *fontOutLine_;
}
std::string ZQPlayerSubTitleSettings::outlineColor() {
  if (!outlineColor_) outlineColor_ = store().stringForKey(Keys::outlineColor);
  return outlineColor_.value_or("");
}
double ZQPlayerSubTitleSettings::fontShadow() {
  if (!fontShadow_) fontShadow_ = store().doubleForKey(Keys::fontShadow);
  return *fontShadow_;
}

void ZQPlayerSubTitleSettings::scheduleUpdateUI() {
  updateUIDebouncer.call([weak = weak_from_this()] {
    auto self = weak.lock();
    if (self && self->updateUIBlock) self->updateUIBlock();
  });
}

void ZQPlayerSubTitleSettings::send(const Corvex::CXSubtitleProperty& property, uint32_t mask) {
  auto manager = boxManager_.lock();
  if (!manager) return;
  ZQDelegateManager::notify<ZQPlayerEngineBoxInterface>(
      manager->id(), [&](ZQPlayerEngineBoxInterface& engine) { engine.setSubtitleProperty(property, mask); });
}

void ZQPlayerSubTitleSettings::setFontAlign(int64_t value) {
  fontAlign_ = value;
  scheduleUpdateUI();
  Corvex::CXSubtitleProperty property;
  property.setFontAlign(clamp32(value));
  send(property, Corvex::CXSubtitleMaskFontAlign);
  storeValue(value, Keys::fontAlign);
}

void ZQPlayerSubTitleSettings::setFontName(const std::string& value) {
  fontName_ = value;
  scheduleUpdateUI();
  Corvex::CXSubtitleProperty property;
  property.setFontName(value);
  send(property, Corvex::CXSubtitleMaskFontName);
  storeValue(value, Keys::fontName);
}

void ZQPlayerSubTitleSettings::setFontSize(int64_t value) {
  fontSize_ = value;
  scheduleUpdateUI();
  Corvex::CXSubtitleProperty property;
  property.setFontSize(clamp32(value));
  send(property, Corvex::CXSubtitleMaskFontSize);
  storeValue(value, Keys::fontSize);
}

void ZQPlayerSubTitleSettings::setFontBold(bool value) {
  fontBold_ = value;
  scheduleUpdateUI();
  Corvex::CXSubtitleProperty property;
  property.setFontBlod(value);
  send(property, Corvex::CXSubtitleMaskFontBlod);
  storeValue(value, Keys::fontBold);
}

void ZQPlayerSubTitleSettings::setFontItalic(bool value) {
  fontItalic_ = value;
  scheduleUpdateUI();
  Corvex::CXSubtitleProperty property;
  property.setFontItalic(value);
  send(property, Corvex::CXSubtitleMaskFontItalic);
  storeValue(value, Keys::fontItalic);
}

void ZQPlayerSubTitleSettings::setFontColor(const std::string& value) {
  fontColor_ = value;
  scheduleUpdateUI();
  if (auto color = ColorExtension::color(value)) {
    Corvex::CXSubtitleProperty property;
    property.setFontColor(ColorExtension::uint32Value(*color));
    send(property, Corvex::CXSubtitleMaskFontColor);
  }
  storeValue(value, Keys::fontColor);
}

void ZQPlayerSubTitleSettings::setFontOutLine(bool value) {
  fontOutLine_ = value;
  scheduleUpdateUI();
  Corvex::CXSubtitleProperty property;
  property.setFontOutLine(value);
  send(property, Corvex::CXSubtitleMaskFontOutLine);
  storeValue(value, Keys::fontOutLine);
}

void ZQPlayerSubTitleSettings::setOutlineColor(const std::string& value) {
  outlineColor_ = value;
  scheduleUpdateUI();
  if (auto color = ColorExtension::color(value)) {
    Corvex::CXSubtitleProperty property;
    property.setOutlineColor(ColorExtension::uint32Value(*color));
    send(property, Corvex::CXSubtitleMaskOutlineColor);
  }
  storeValue(value, Keys::outlineColor);
}

void ZQPlayerSubTitleSettings::setFontShadow(double value) {
  fontShadow_ = value;
  scheduleUpdateUI();
  Corvex::CXSubtitleProperty property;
  property.setFontShadow(value);
  send(property, Corvex::CXSubtitleMaskFontShadow);
  storeValue(value, Keys::fontShadow);
}

void ZQPlayerSubTitleSettings::storeValue(const zq::platform::DefaultsValue& value, const std::string& key) {
  if (pendingWrites_) pendingWrites_->emplace_back(key, value);
  else ZQPreference::setValue(value, key);
}

void ZQPlayerSubTitleSettings::reapplyAll() {
  // Runs as a source starts to play: the nine values reach the settings file in one write, not nine.
  pendingWrites_.emplace();
  setFontAlign(fontAlign());
  setFontName(fontName());
  setFontSize(fontSize());
  setFontBold(fontBold());
  setFontItalic(fontItalic());
  setFontColor(fontColor());
  setFontOutLine(fontOutLine());
  setOutlineColor(outlineColor());
  setFontShadow(fontShadow());
  const auto writes = std::move(*pendingWrites_);
  pendingWrites_.reset();
  ZQPreference::setValues(writes);
}

void ZQPlayerSubTitleSettings::valueDidChange(const zq::platform::DefaultsValue&, const std::string& key) {
  // The stored value counts, not the one the news carries.
  if (key == Keys::fontAlign) {
    setFontAlign(store().integerForKey(key));
  } else if (key == Keys::fontName) {
    setFontName(store().stringForKey(key).value_or(""));
  } else if (key == Keys::fontSize) {
    setFontSize(store().integerForKey(key));
  } else if (key == Keys::fontBold) {
    setFontBold(store().boolForKey(key));
  } else if (key == Keys::fontItalic) {
    setFontItalic(store().boolForKey(key));
  } else if (key == Keys::fontColor) {
    setFontColor(store().stringForKey(key).value_or(""));
  } else if (key == Keys::fontOutLine) {
    setFontOutLine(store().boolForKey(key));
  } else if (key == Keys::outlineColor) {
    setOutlineColor(store().stringForKey(key).value_or(""));
  } else if (key == Keys::fontShadow) {
    setFontShadow(store().doubleForKey(key));
  }
}
