#pragma once
// The nine subtitle style values and the three named presets built on them. A preset can be
// applied to a settings object, compared with it, and registered as the stored defaults.
#include <cstdint>
#include <optional>
#include <string>

#include <QPointer>

class ZQButton;
class ZQPlayerSubTitleSettings;

// The stored keys of the nine values, in the order used everywhere (the spelling is kept).
struct ZQPlayerSubTitleKeys {
  static constexpr const char* fontAlign = "kZQPlayerSubTitleFontAlignKey";
  static constexpr const char* fontName = "kZQPlayerSubTitleFontNameKey";
  static constexpr const char* fontSize = "kZQPlayerSubTitleFontSizeKey";
  static constexpr const char* fontBold = "kZQPlayerSubTitleFontBoldKey";
  static constexpr const char* fontItalic = "kZQPlayerSubTitleFontItalicKey";
  static constexpr const char* fontColor = "kZQPlayerSubTitleFontColorKey";
  static constexpr const char* fontOutLine = "kZQPlayerSubTitleFontOuntLineKey";
  static constexpr const char* outlineColor = "kZQPlayerSubTitleOutlineColorKey";
  static constexpr const char* fontShadow = "kZQPlayerSubTitleFontShadowKey";
  static constexpr const char* all[9] = {fontAlign,  fontName,    fontSize,     fontBold,  fontItalic,
                                         fontColor,  fontOutLine, outlineColor, fontShadow};
};

class ZQPlayerSubTitleBaseStyle {
 public:
  ZQPlayerSubTitleBaseStyle() = default;
  virtual ~ZQPlayerSubTitleBaseStyle() = default;

  std::string identifier;
  std::string name;
  // The panel's button that shows this preset.
  QPointer<ZQButton> customAssociateView;

  std::optional<int64_t> fontAlign;
  std::optional<std::string> fontName;
  std::optional<int64_t> fontSize;
  std::optional<bool> fontBold;
  std::optional<bool> fontItalic;
  std::optional<std::string> fontColor;
  std::optional<bool> fontOutLine;
  std::optional<std::string> outlineColor;
  std::optional<double> fontShadow;

  // Runs the nine setters in order; an absent value applies its plain fall-back.
  void apply(ZQPlayerSubTitleSettings& settings) const;
  // True only when all nine current values equal the preset's (an absent one never does).
  bool matches(ZQPlayerSubTitleSettings& settings) const;
  // Registers the nine values as the stored defaults, one key at a time.
  void registerAsDefaults() const;
};

class ZQPlayerSubTitleSimpleStyle : public ZQPlayerSubTitleBaseStyle {
 public:
  ZQPlayerSubTitleSimpleStyle();
};

class ZQPlayerSubTitleFreshnessStyle : public ZQPlayerSubTitleBaseStyle {
 public:
  ZQPlayerSubTitleFreshnessStyle();
};

class ZQPlayerSubTitleElegantStyle : public ZQPlayerSubTitleBaseStyle {
 public:
  ZQPlayerSubTitleElegantStyle();
};
