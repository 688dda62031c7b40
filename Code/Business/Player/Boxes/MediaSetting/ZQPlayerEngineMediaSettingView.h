#pragma once
// The picture tab of the media-settings panel: display aspect, rotation and mirroring rows,
// brightness, saturation and hue sliders with a reset each, and four picture presets. Every
// change goes at once to the window's engine through the delegate; the three adjustments are
// stored and shared by all windows.
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QPointer>
#include <QStringList>
#include <QWidget>

class QLabel;
class ZQButton;
class ZQLabel;
class ZQPlayerBoxManager;
class ZQSegmentedView;
class ZQSlider;

// Adopted by the engine box's picture controller: each request reaches the window's engine.
class ZQPlayerEngineMediaSettingViewDelegate {
 public:
  virtual ~ZQPlayerEngineMediaSettingViewDelegate() = default;
  virtual void mediaSettingHue(int32_t hue, int32_t saturation, int32_t value) = 0;
  virtual void mediaSettingDisplayAspect(int32_t numerator, int32_t denominator) = 0;
  virtual void mediaSettingRotate(int32_t degrees, int32_t axis) = 0;
  // Whether a request would reach an engine now.
  virtual bool mediaSettingHasPlayer() const = 0;
};

class ZQPlayerEngineMediaSettingView : public QWidget {
  Q_OBJECT
 public:
  static constexpr const char* kValKey = "kPlayerValValueKey";
  static constexpr const char* kSatKey = "kPlayerSatValueKey";
  static constexpr const char* kHueKey = "kPlayerHueValueKey";
  static constexpr int kButtonTag = 10;
  static constexpr int kLabelTag = 11;

  using Preset = std::map<std::string, int32_t>;

  explicit ZQPlayerEngineMediaSettingView(const std::shared_ptr<ZQPlayerBoxManager>& boxManager);
  ~ZQPlayerEngineMediaSettingView() override;

  std::weak_ptr<ZQPlayerBoxManager> boxManager;
  std::weak_ptr<ZQPlayerEngineMediaSettingViewDelegate> delegate;

  // The fixed lists of the rows and the presets.
  static const QStringList& sizeTitles();
  static const QStringList& rotateTitles();
  static const QStringList& mirrorTitles();
  static const std::vector<Preset>& renderModePresets();

  // The rules behind the rows, on their entries.
  // "a:b" gives a, b (a part that does not read is 0); anything else 0, 0.
  static std::pair<int32_t, int32_t> aspectForTitle(const QString& title);
  // The angle without its degree signs; none when it does not read.
  static std::optional<int32_t> rotationForTitle(const QString& title);
  // The angles for axes 1 and 2: 180 on the axis of the chosen mirror.
  static std::pair<int32_t, int32_t> mirrorAngles(long index);
  // The first preset with these values (its contrast is not compared), or -1.
  static int matchingPreset(int32_t val, int32_t sat, int32_t hue);
  // The left edge of preset cell i in a panel of width w.
  static double presetCellX(double panelWidth, int index);

  // Sends hue, saturation and value to the engine.
  void applyHSV();

  // Row actions.
  void onSizeRadioSegementActionWithSender(ZQSegmentedView* sender);
  void onRotateSegementActionWithSender(ZQSegmentedView* sender);
  void onMirrorSegementActionWithSender(ZQSegmentedView* sender);
  void onLightnessSliderActionWithSender(ZQSlider* sender);
  void onSaturationSliderActionWithSender(ZQSlider* sender);
  void onContrastSliderActionWithSender(ZQSlider* sender);
  void onLightnessResetActionWithSender(ZQButton* sender);
  void onSaturationResetActionWithSender(ZQButton* sender);
  void onContrastResetActionWithSender(ZQButton* sender);
  void renderViewDidClickedWithSender(ZQButton* sender);

  void applyRenderMode(int index);
  void highlightRenderMode(int index);
  void updateRenderModeSelection();
  // The index of the marked preset cell, or -1.
  int highlightedRenderMode() const;

  ZQSegmentedView* sizeRadioSegment() const { return sizeRadioSegment_; }
  ZQSegmentedView* rotateSegment() const { return rotateSegment_; }
  ZQSegmentedView* mirrorSegment() const { return mirrorSegment_; }
  ZQSlider* lightnessSlider() const { return lightnessSlider_; }
  ZQSlider* saturationSlider() const { return saturationSlider_; }
  ZQSlider* contrastSlider() const { return contrastSlider_; }
  const std::vector<QWidget*>& renderModeView() const { return renderModeView_; }
  int32_t hue() const { return hue_; }
  int32_t sat() const { return sat_; }
  int32_t val() const { return val_; }

 private:
  void setupSubviews();
  void loadStoredValues();
  QLabel* makeTitleLabel(const QString& text);
  QWidget* makeSliderRow(const QString& title, ZQSlider** slider, void (ZQPlayerEngineMediaSettingView::*action)(ZQSlider*),
                         void (ZQPlayerEngineMediaSettingView::*resetAction)(ZQButton*), double width, double labelRight);
  QWidget* makeRenderModeView(const QString& title, const char* image, int index);
  ZQSegmentedView* makeSegment(const QStringList& titles, double width,
                               void (ZQPlayerEngineMediaSettingView::*action)(ZQSegmentedView*));
  void sliderChanged(ZQSlider* slider, int32_t& field, const char* key);
  void resetSlider(ZQSlider* slider, int32_t& field, const char* key);

  ZQSegmentedView* sizeRadioSegment_ = nullptr;
  ZQSegmentedView* rotateSegment_ = nullptr;
  ZQSegmentedView* mirrorSegment_ = nullptr;
  ZQSlider* lightnessSlider_ = nullptr;
  ZQSlider* contrastSlider_ = nullptr;
  ZQSlider* saturationSlider_ = nullptr;
  std::vector<QWidget*> renderModeView_;
  std::map<QWidget*, std::function<void()>> renderModeClicked_;
  int32_t hue_ = 50;
  int32_t sat_ = 50;
  int32_t val_ = 50;
};
