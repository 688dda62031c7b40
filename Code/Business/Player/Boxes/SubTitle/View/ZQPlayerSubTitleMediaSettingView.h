#pragma once
// The subtitle tab of the media-settings panel: track choice, delay steps, local file and online
// search, and the nine style values with the three presets. Laid out once at the panel width.
#include <functional>
#include <memory>
#include <vector>

#include <QLabel>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "Business/Player/Boxes/SubTitle/View/ZQPlayerSubTitleMediaSettingLayout.h"
#include "Business/Player/Boxes/SubTitle/View/ZQPlayerSubTitleMediaSettingViewDelegate.h"
#include "Business/Player/Boxes/SubTitle/ZQPlayerSubTitleComboBoxCreater.h"
#include "Business/Player/Boxes/SubTitle/ZQPlayerSubTitleDelayComboCreater.h"
#include "Business/Player/Boxes/SubTitle/ZQPlayerSubTitleStyle.h"

#include "Foundation/UIKit/Button/ZQButton.h"
#include "Foundation/UIKit/ColorWell/ZQColorWell.h"
#include "Foundation/UIKit/ComboBox/ZQSimpleComboBoxCreater.h"
#include "Foundation/UIKit/Slider/ZQSlider.h"

class ZQPlayerBoxManager;
class ZQPlayerSubTitleSettings;

class ZQPlayerSubTitleMediaSettingView : public QWidget, public ZQPlayerSubTitleComboBoxCreaterDelegate {
  Q_OBJECT
 public:
  static constexpr const char* kFontSizeRecordKey = "subtitle_settings_fontSize";
  // The shadow slider works in hundredths.
  static constexpr int kShadowScale = 100;

  explicit ZQPlayerSubTitleMediaSettingView(const std::shared_ptr<ZQPlayerBoxManager>& boxManager,
                                            QWidget* parent = nullptr);
  ~ZQPlayerSubTitleMediaSettingView() override;

  std::weak_ptr<ZQPlayerSubTitleMediaSettingViewDelegate> delegate;
  // Runs the open panel; the chosen paths (empty when cancelled). Replaceable for tests.
  std::function<QStringList()> openPanelRunner;

  ZQPlayerSubTitleComboBoxCreater* subtitleComboxCreater() const { return subtitleComboxCreater_; }
  ZQPlayerSubTitleDelayComboCreater* delayComboxCreater() const { return delayComboxCreater_; }
  ZQSimpleComboBoxCreater* fontNameComboxCreater() const { return fontNameComboxCreater_; }
  ZQSimpleComboBoxCreater* fontSizeComboxCreater() const { return fontSizeComboxCreater_; }
  ZQPlayerSubTitleSettings& fontPropertySettings() const { return *fontPropertySettings_; }
  const std::vector<std::unique_ptr<ZQPlayerSubTitleBaseStyle>>& subTitleStyleList() const { return subTitleStyleList_; }
  const ZQPlayerSubTitleMediaSettingLayout& layout() const { return layout_; }
  // What only a shown panel can have taken (a step, a pick, a search under way) is lost in a rebuild.
  bool hasBeenShown() const { return hasBeenShown_; }

  QLabel* delayLbl() const { return delayLbl_; }
  ZQSlider* fontAlignSlider() const { return fontAlignSlider_; }
  QLabel* fontAlignValueLbl() const { return fontAlignValueLbl_; }
  ZQSlider* fontShadowSlider() const { return fontShadowSlider_; }
  QLabel* fontShadowValueLbl() const { return fontShadowValueLbl_; }
  ZQButton* fontBoldButton() const { return fontBoldButton_; }
  ZQButton* fontItalicButton() const { return fontItalicButton_; }
  QLabel* fontColorLbl() const { return fontColorLbl_; }
  ZQColorWell* fontColorWell() const { return fontColorWell_; }
  ZQColorWell* fontOutLineColorWell() const { return fontOutLineColorWell_; }
  QWidget* fontOutLineView() const { return fontOutLineView_; }
  ZQButton* minusButton() const { return minusButton_; }
  ZQButton* plusButton() const { return plusButton_; }
  ZQButton* resetButton() const { return resetButton_; }
  ZQButton* openButton() const { return openButton_; }
  ZQButton* downloadButton() const { return downloadButton_; }
  QLabel* styleLabel() const { return styleLabel_; }
  // The outline square's border colour (its frame shows the outline colour).
  QColor fontOutLineBorderColor() const { return outLineBorderColor_; }

  // Shows the current style values.
  void updateUI();
  void updateStyleButtons();
  // The label from the running delay, without resizing it and without telling anyone.
  void updateDelayLabel();
  void updateDelay(int32_t total, bool notify);
  // The delay text for a total in milliseconds.
  static QString delayText(int32_t totalMs);

  // Actions of the controls.
  void onDelayMinusAction();
  void onDelayPlusAction();
  void onDelayResetAction();
  void onOpenBtnAction();
  void onDownloadBtnAction(ZQButton* sender);
  void fontShadowSliderAction();
  void heightPositionSliderAction();
  void onBoldBtnAction();
  void onItalicBtnAction();
  void onFontColorWellAction();
  void onOutLineColorWellAction();
  void onStyleClickAction(ZQButton* sender);
  // The font-size combo's pick.
  void fontSizePicked(const QString& text);

  // ZQPlayerSubTitleComboBoxCreaterDelegate
  void didSelectSubtitle(const QString& title) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // Leaving its window (or being hidden with it) closes the open list of either combo.
  void hideEvent(QHideEvent* event) override;

 private:
  void setupUI(double width);
  void stepDelay(int64_t by);
  void styleButton(ZQButton* button, bool marked);

  std::vector<std::unique_ptr<ZQPlayerSubTitleBaseStyle>> subTitleStyleList_;
  std::shared_ptr<ZQPlayerSubTitleSettings> fontPropertySettings_;
  bool hasBeenShown_ = false;
  std::weak_ptr<ZQPlayerBoxManager> boxManager_;
  ZQPlayerSubTitleMediaSettingLayout layout_;

  QPointer<ZQPlayerSubTitleComboBoxCreater> subtitleComboxCreater_;
  QPointer<ZQPlayerSubTitleDelayComboCreater> delayComboxCreater_;
  QPointer<ZQSimpleComboBoxCreater> fontNameComboxCreater_;
  QPointer<ZQSimpleComboBoxCreater> fontSizeComboxCreater_;
  QPointer<QLabel> delayLbl_;
  QPointer<ZQSlider> fontAlignSlider_;
  QPointer<QLabel> fontAlignValueLbl_;
  QPointer<ZQSlider> fontShadowSlider_;
  QPointer<QLabel> fontShadowValueLbl_;
  QPointer<ZQButton> fontBoldButton_;
  QPointer<ZQButton> fontItalicButton_;
  QPointer<QLabel> fontColorLbl_;
  QPointer<ZQColorWell> fontColorWell_;
  QPointer<ZQColorWell> fontOutLineColorWell_;
  QPointer<QWidget> fontOutLineView_;
  QPointer<ZQButton> minusButton_;
  QPointer<ZQButton> plusButton_;
  QPointer<ZQButton> resetButton_;
  QPointer<ZQButton> openButton_;
  QPointer<ZQButton> downloadButton_;
  QPointer<QLabel> styleLabel_;
  QColor outLineBorderColor_;
};
