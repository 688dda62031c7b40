#pragma once
// Where every control of the subtitle tab goes, from the panel width and the sizes its texts
// need; frames in the tab's own coordinates, y growing downwards.
#include <array>
#include <vector>

#include <QRectF>
#include <QSizeF>

struct ZQPlayerSubTitleMediaSettingLayout {
  enum Row {
    kTrackTitle = 1, kTrackCombo, kDelayLabel, kMinus, kStepCombo, kPlus, kReset, kLoadTitle, kLocal, kSearch,
    kStyleTitle, kFontNameLabel, kFontNameCombo, kFontSizeLabel, kItalic, kBold, kFontSizeCombo, kShadowLabel,
    kShadowSlider, kShadowValue, kColorLabel, kOutlineColorWell, kFontColorWell, kHeightLabel, kHeightSlider,
    kHeightValue, kStyleLabel, kRowCount
  };

  struct Input {
    double width = 0;
    // Fitted sizes of the labels, by row (the rows that fit their text).
    std::array<QSizeF, kRowCount> fitted{};
    // Text widths of the buttons' titles, by row; the presets' in list order.
    std::array<double, kRowCount> textWidth{};
    bool hasSearch = false;
    std::vector<double> presetTextWidths;
  };

  std::array<QRectF, kRowCount> rows{};
  // One per preset, in list order (right to left on screen).
  std::vector<QRectF> presets;
  bool styleLabelHidden = false;
  QSizeF size;

  static ZQPlayerSubTitleMediaSettingLayout make(const Input& input);
};
