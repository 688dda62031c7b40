// The subtitle tab: its controls, their layout, their actions and the refresh from the style.
#include "Business/Player/Boxes/SubTitle/View/ZQPlayerSubTitleMediaSettingView.h"

#include <limits>

#include <QComboBox>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QRegularExpression>
#include <QTimer>

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Player/Boxes/SubTitle/ZQPlayerSubTitleLanguage.h"
#include "Business/Player/Boxes/SubTitle/ZQPlayerSubTitleSettings.h"
#include "Business/Player/UIManager/ZQPlayerImages.h"
#include "Business/Preference/View/PageView/Common/SectionView/SectionCell/ZQPreferenceComboBoxDataSources.h"
#include "Business/Preference/View/PageView/Common/SectionView/SectionCell/ZQPreferenceFontMatch.h"
#include "Business/Protocols/ZQPlayerMediaSettingBoxInterface.h"
#include "Foundation/UIKit/Button/ZQButton.h"
#include "Foundation/UIKit/ColorWell/ZQColorWell.h"
#include "Foundation/UIKit/ColorWell/ZQIndicatedColorWell.h"
#include "Foundation/UIKit/ComboBox/ZQSimpleComboBoxCreater.h"
#include "Foundation/UIKit/OpenPanel/ZQOpenPanel.h"
#include "Foundation/UIKit/Slider/ZQSlider.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"
#include "Foundation/Util/Extensions/ColorExtension.h"
#include "Platform/Defaults/UserDefaults.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Platform/Resources/LocalizedStrings.h"

namespace {

// A stored font that is not installed shows as the family that really draws it.
QString shownFamily(const std::vector<QString>& families, const std::string& stored) {
  return ZQPreferenceFontMatch::shownFamily(QString::fromStdString(stored), families,
                                            ZQPreferenceFontMatch::interfaceLanguage());
}

using Layout = ZQPlayerSubTitleMediaSettingLayout;

QString localized(const char* key) { return QString::fromStdString(zq::platform::localizedString(key, key)); }

QColor hexColor(const std::string& text, QColor fallback) {
  auto color = ColorExtension::color(text);
  return color ? *color : fallback;
}

// A button whose rounded frame is drawn in a colour of its own.
class FramedButton : public ZQButton {
 public:
  FramedButton(double radius, QWidget* parent) : ZQButton(parent), radius_(radius) {}
  void setBorderColor(const QColor& color) {
    border_ = color;
    update();
  }
  QColor borderColor() const { return border_; }

 protected:
  void paintEvent(QPaintEvent* event) override {
    ZQButton::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(border_, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
  }

 private:
  double radius_;
  QColor border_ = ZQUIKitStyle::white(0.3);
};

// The small framed square inside the outline swatch.
class FramedSquare : public QWidget {
 public:
  explicit FramedSquare(QWidget* parent) : QWidget(parent) {}
  QColor border = Qt::white;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(border, 1));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 1, 1);
  }
};

QLabel* makeLabel(QWidget* parent, const QString& text, bool title) {
  auto* label = new QLabel(text, parent);
  label->setFont(ZQUIKitStyle::systemFont(12, title));
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, title ? ZQUIKitStyle::white(0.9) : ZQUIKitStyle::colorFromHex("FFF5F5F5"));
  label->setPalette(palette);
  label->setAttribute(Qt::WA_TranslucentBackground);
  label->adjustSize();
  return label;
}

void setLabelColor(QLabel* label, const QColor& color) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color);
  label->setPalette(palette);
}

double textWidth(const QFont& font, const QString& text) { return QFontMetricsF(font).horizontalAdvance(text); }

FramedButton* makeTextButton(QWidget* parent, const QString& title, double fontSize) {
  auto* button = new FramedButton(3, parent);
  button->setColor(ZQUIKitStyle::white(0.8), ZQButton::kCellNormalText);
  button->setColor(ZQUIKitStyle::white(0.5), ZQButton::kCellHighlightedText);
  button->setCellNormalBackgroundColor(Qt::transparent);
  button->setCellCornerRadius(3);
  button->setFont(ZQUIKitStyle::systemFont(fontSize));
  button->setTitle(title);
  return button;
}

ZQSlider* makeSlider(QWidget* parent, int minimum, int maximum) {
  auto* slider = new ZQSlider(parent);
  slider->setOrientation(Qt::Horizontal);
  slider->setRange(minimum, maximum);
  slider->cell().withBorder = false;
  slider->cell().barHeight = 3;
  slider->cell().barRadius = 1.5;
  slider->cell().knobWidth = 13;
  slider->cell().knobHeight = 13;
  slider->cell().knobColor = ZQUIKitStyle::colorFromHex("#ff227dff");
  slider->cell().hightLightKnobColor = ZQUIKitStyle::colorFromHex("#ff227dff");
  return slider;
}

}  // namespace

ZQPlayerSubTitleMediaSettingView::ZQPlayerSubTitleMediaSettingView(const std::shared_ptr<ZQPlayerBoxManager>& boxManager,
                                                                   QWidget* parent)
    : QWidget(parent) {
  subTitleStyleList_.push_back(std::make_unique<ZQPlayerSubTitleSimpleStyle>());
  subTitleStyleList_.push_back(std::make_unique<ZQPlayerSubTitleFreshnessStyle>());
  subTitleStyleList_.push_back(std::make_unique<ZQPlayerSubTitleElegantStyle>());
  fontPropertySettings_ = ZQPlayerSubTitleSettings::create(boxManager);
  fontPropertySettings_->updateUIBlock = [self = QPointer<ZQPlayerSubTitleMediaSettingView>(this)] {
    if (self) self->updateUI();
  };
  boxManager_ = boxManager;
  openPanelRunner = [this] {
    ZQOpenPanel panel(window());
    panel.setWindowTitle(localized("boxes.subtitle.select3"));
    panel.setCanCreateDirectories(false);
    panel.setCanChooseFiles(true);
    panel.setCanChooseDirectories(true);
    panel.setAllowsMultipleSelection(true);
    return panel.runModal();
  };
  const double width = boxManager ? ZQPlayerMediaSettingBoxInterface::panelWidthOf(boxManager->id(), 0) : 0;
  setupUI(width);
  updateDelay(0, false);
  updateUI();
}

ZQPlayerSubTitleMediaSettingView::~ZQPlayerSubTitleMediaSettingView() {
  // The style object may outlive nothing of this view.
  if (fontPropertySettings_) fontPropertySettings_->updateUIBlock = nullptr;
}

void ZQPlayerSubTitleMediaSettingView::setupUI(double width) {
  Layout::Input in;
  in.width = width;
  auto fitted = [&](int row, QLabel* label) { in.fitted[static_cast<size_t>(row)] = label->size(); };

  auto* trackTitle = makeLabel(this, localized("boxes.subtitle.select2"), true);
  fitted(Layout::kTrackTitle, trackTitle);
  subtitleComboxCreater_ = new ZQPlayerSubTitleComboBoxCreater(this);
  subtitleComboxCreater_->delegate = this;
  subtitleComboxCreater_->comboBox()->setParent(this);

  delayLbl_ = makeLabel(this, QString(), true);
  delayLbl_->setText(delayText(0));
  delayLbl_->adjustSize();
  fitted(Layout::kDelayLabel, delayLbl_);

  minusButton_ = makeTextButton(this, localized("boxes.subtitle.reduce"), 10);
  minusButton_->addTarget(this, [this](ZQButton*) { onDelayMinusAction(); });
  delayComboxCreater_ = new ZQPlayerSubTitleDelayComboCreater(this);
  delayComboxCreater_->comboBox()->setParent(this);
  plusButton_ = makeTextButton(this, localized("boxes.subtitle.increase"), 10);
  plusButton_->addTarget(this, [this](ZQButton*) { onDelayPlusAction(); });
  resetButton_ = makeTextButton(this, localized("boxes.subtitle.reset"), 10);
  resetButton_->addTarget(this, [this](ZQButton*) { onDelayResetAction(); });
  in.textWidth[Layout::kMinus] = textWidth(minusButton_->font(), minusButton_->title());
  in.textWidth[Layout::kPlus] = textWidth(plusButton_->font(), plusButton_->title());
  in.textWidth[Layout::kReset] = textWidth(resetButton_->font(), resetButton_->title());

  auto* loadTitle = makeLabel(this, localized("boxes.subtitle.load.title"), true);
  fitted(Layout::kLoadTitle, loadTitle);
  openButton_ = makeTextButton(this, localized("boxes.subtitle.local"), 12);
  openButton_->addTarget(this, [this](ZQButton*) { onOpenBtnAction(); });
  in.textWidth[Layout::kLocal] = textWidth(openButton_->font(), openButton_->title());
  in.hasSearch = zqSubtitleFirstLanguageIsSimplifiedChinese();
  if (in.hasSearch) {
    downloadButton_ = makeTextButton(this, localized("boxes.subtitle.download2"), 12);
    downloadButton_->addTarget(this, [this](ZQButton* sender) { onDownloadBtnAction(sender); });
    in.textWidth[Layout::kSearch] = textWidth(downloadButton_->font(), downloadButton_->title());
  }

  auto* styleTitle = makeLabel(this, localized("boxes.subtitle.style.title"), true);
  fitted(Layout::kStyleTitle, styleTitle);
  auto* fontNameLabel = makeLabel(this, localized("boxes.subtitle.style.fontName"), false);
  fitted(Layout::kFontNameLabel, fontNameLabel);
  fontNameComboxCreater_ = new ZQSimpleComboBoxCreater(this);
  fontNameComboxCreater_->comboBox()->setParent(this);
  fontNameComboxCreater_->comboBox()->setObjectName("subtitleFontName");
  const auto families = ZQPreferenceComboBoxFontNameDataSource().itemList();
  fontNameComboxCreater_->reload(families, shownFamily(families, fontPropertySettings_->fontName()));
  fontNameComboxCreater_->didSelectedItemBlock = [self = QPointer<ZQPlayerSubTitleMediaSettingView>(this)](const QString& text) {
    if (self) self->fontPropertySettings().setFontName(text.toStdString());
  };

  auto* fontSizeLabel = makeLabel(this, localized("boxes.subtitle.style.fontSize"), false);
  fitted(Layout::kFontSizeLabel, fontSizeLabel);
  fontItalicButton_ = new ZQButton(this);
  fontItalicButton_->setImage(zqPlayerImageNamed("subtitle_font_italic_sel"), ZQButton::kStateOn);
  fontItalicButton_->setImage(zqPlayerImageNamed("subtitle_font_italic"), ZQButton::kStateOff);
  fontItalicButton_->addTarget(this, [this](ZQButton*) { onItalicBtnAction(); });
  fontBoldButton_ = new ZQButton(this);
  fontBoldButton_->setImage(zqPlayerImageNamed("subtitle_font_bold_sel"), ZQButton::kStateOn);
  fontBoldButton_->setImage(zqPlayerImageNamed("subtitle_font_bold"), ZQButton::kStateOff);
  fontBoldButton_->addTarget(this, [this](ZQButton*) { onBoldBtnAction(); });
  std::vector<QString> sizes;
  for (int size = 10; size <= 76; ++size) sizes.push_back(QString::asprintf("%d", size));
  fontSizeComboxCreater_ = new ZQSimpleComboBoxCreater(this);
  fontSizeComboxCreater_->comboBox()->setParent(this);
  fontSizeComboxCreater_->reload(sizes, QString::number(fontPropertySettings_->fontSize()));
  fontSizeComboxCreater_->didSelectedItemBlock = [self = QPointer<ZQPlayerSubTitleMediaSettingView>(this)](const QString& text) {
    if (self) self->fontSizePicked(text);
  };

  auto* shadowLabel = makeLabel(this, localized("boxes.subtitle.style.fontShadow"), false);
  fitted(Layout::kShadowLabel, shadowLabel);
  fontShadowSlider_ = makeSlider(this, -3 * kShadowScale, 3 * kShadowScale);
  connect(fontShadowSlider_, &ZQSlider::action, this, [this] { fontShadowSliderAction(); });
  fontShadowValueLbl_ = makeLabel(this, QString(), false);
  fontShadowValueLbl_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  auto* colorLabel = makeLabel(this, localized("boxes.subtitle.style.fontColor"), false);
  fitted(Layout::kColorLabel, colorLabel);
  auto* outlineSwatch = new ZQIndicatedColorWell(this);
  auto* fontSwatch = new ZQIndicatedColorWell(this);
  fontOutLineColorWell_ = outlineSwatch->colorWell();
  fontColorWell_ = fontSwatch->colorWell();
  fontOutLineColorWell_->setAction([this](ZQColorWell*) { onOutLineColorWellAction(); });
  fontColorWell_->setAction([this](ZQColorWell*) { onFontColorWellAction(); });

  auto* heightLabel = makeLabel(this, localized("boxes.subtitle.style.heightPosition"), false);
  fitted(Layout::kHeightLabel, heightLabel);
  fontAlignSlider_ = makeSlider(this, 0, 255);
  fontAlignSlider_->setObjectName("subtitleHeightSlider");
  connect(fontAlignSlider_, &ZQSlider::action, this, [this] { heightPositionSliderAction(); });
  fontAlignValueLbl_ = makeLabel(this, QString(), false);
  fontAlignValueLbl_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  styleLabel_ = makeLabel(this, localized("boxes.subtitle.style.style"), false);
  fitted(Layout::kStyleLabel, styleLabel_);
  std::vector<FramedButton*> presetButtons;
  for (const auto& style : subTitleStyleList_) {
    auto* button = new FramedButton(1, this);
    button->setTitle(QString::fromStdString(style->name));
    button->setFont(ZQUIKitStyle::systemFont(10));
    button->addTarget(this, [this](ZQButton* sender) { onStyleClickAction(sender); });
    style->customAssociateView = button;
    in.presetTextWidths.push_back(textWidth(button->font(), button->title()));
    presetButtons.push_back(button);
  }

  layout_ = Layout::make(in);
  const auto& r = layout_.rows;
  auto place = [&](QWidget* widget, int row) { widget->setGeometry(r[static_cast<size_t>(row)].toRect()); };
  place(trackTitle, Layout::kTrackTitle);
  place(subtitleComboxCreater_->comboBox(), Layout::kTrackCombo);
  place(delayLbl_, Layout::kDelayLabel);
  place(minusButton_, Layout::kMinus);
  place(delayComboxCreater_->comboBox(), Layout::kStepCombo);
  place(plusButton_, Layout::kPlus);
  place(resetButton_, Layout::kReset);
  place(loadTitle, Layout::kLoadTitle);
  place(openButton_, Layout::kLocal);
  if (downloadButton_) place(downloadButton_, Layout::kSearch);
  place(styleTitle, Layout::kStyleTitle);
  place(fontNameLabel, Layout::kFontNameLabel);
  place(fontNameComboxCreater_->comboBox(), Layout::kFontNameCombo);
  place(fontSizeLabel, Layout::kFontSizeLabel);
  place(fontItalicButton_, Layout::kItalic);
  place(fontBoldButton_, Layout::kBold);
  place(fontSizeComboxCreater_->comboBox(), Layout::kFontSizeCombo);
  place(shadowLabel, Layout::kShadowLabel);
  place(fontShadowSlider_, Layout::kShadowSlider);
  place(fontShadowValueLbl_, Layout::kShadowValue);
  place(colorLabel, Layout::kColorLabel);
  place(outlineSwatch, Layout::kOutlineColorWell);
  place(fontSwatch, Layout::kFontColorWell);
  place(heightLabel, Layout::kHeightLabel);
  place(fontAlignSlider_, Layout::kHeightSlider);
  place(fontAlignValueLbl_, Layout::kHeightValue);
  place(styleLabel_, Layout::kStyleLabel);
  for (size_t i = 0; i < presetButtons.size(); ++i) presetButtons[i]->setGeometry(layout_.presets[i].toRect());
  styleLabel_->setVisible(!layout_.styleLabelHidden);

  // The markers sit centred in each swatch's square indicator.
  const double half = outlineSwatch->height() / 2.0;
  auto* square = new FramedSquare(outlineSwatch->indicateView());
  square->resize(7, 6);
  square->move(qRound(half - 3.5), qRound(half - 3));
  fontOutLineView_ = square;
  fontColorLbl_ = new QLabel("T", fontSwatch->indicateView());
  fontColorLbl_->setFont(ZQUIKitStyle::systemFont(12));
  fontColorLbl_->setAttribute(Qt::WA_TranslucentBackground);
  fontColorLbl_->adjustSize();
  fontColorLbl_->move(qRound(half - fontColorLbl_->width() / 2.0), qRound(half - fontColorLbl_->height() / 2.0));

  resize(layout_.size.toSize());
}

QString ZQPlayerSubTitleMediaSettingView::delayText(int32_t totalMs) {
  const float seconds = static_cast<float>(totalMs) / 1000.0f;
  QString format = localized("boxes.subtitle.delay");
  // The translated text is a format with one number in it; only that placeholder is filled.
  static const QRegularExpression placeholder(QStringLiteral("%(\\.(\\d+))?([fgF@])"));
  const auto match = placeholder.match(format);
  if (!match.hasMatch()) return format;
  QString number;
  if (match.captured(3) == "g" || match.captured(3) == "@") {
    number = QString::number(seconds, 'g', 6);
  } else {
    number = QString::number(seconds, 'f', match.captured(2).isEmpty() ? 6 : match.captured(2).toInt());
  }
  return format.replace(match.capturedStart(), match.capturedLength(), number);
}

void ZQPlayerSubTitleMediaSettingView::updateDelay(int32_t total, bool notify) {
  if (!delayLbl_) return;
  delayLbl_->setText(delayText(total));
  delayLbl_->adjustSize();
  if (!notify) return;
  if (auto d = delegate.lock()) d->setSubtitleDelay(total);
}

void ZQPlayerSubTitleMediaSettingView::updateDelayLabel() {
  if (delayLbl_ && delayComboxCreater_) delayLbl_->setText(delayText(delayComboxCreater_->totalDelayValue));
}

void ZQPlayerSubTitleMediaSettingView::stepDelay(int64_t by) {
  if (!delayComboxCreater_) return;
  const int64_t total = static_cast<int64_t>(delayComboxCreater_->totalDelayValue) + by;
  // A total beyond the engine's 32-bit milliseconds is not taken.
  if (total < std::numeric_limits<int32_t>::min() || total > std::numeric_limits<int32_t>::max()) return;
  delayComboxCreater_->totalDelayValue = static_cast<int32_t>(total);
  updateDelay(delayComboxCreater_->totalDelayValue, true);
}

void ZQPlayerSubTitleMediaSettingView::onDelayMinusAction() {
  if (delayComboxCreater_) stepDelay(-static_cast<int64_t>(delayComboxCreater_->intervalValue.value_or(0)));
}

void ZQPlayerSubTitleMediaSettingView::onDelayPlusAction() {
  if (delayComboxCreater_) stepDelay(delayComboxCreater_->intervalValue.value_or(0));
}

void ZQPlayerSubTitleMediaSettingView::onDelayResetAction() {
  if (!delayComboxCreater_) return;
  delayComboxCreater_->totalDelayValue = 0;
  updateDelay(0, true);
}

void ZQPlayerSubTitleMediaSettingView::onOpenBtnAction() {
  const QStringList chosen = openPanelRunner ? openPanelRunner() : QStringList();
  if (chosen.isEmpty()) return;
  if (auto d = delegate.lock()) d->openSubtitle(chosen.front().toStdString());
}

void ZQPlayerSubTitleMediaSettingView::onDownloadBtnAction(ZQButton* sender) {
  if (auto d = delegate.lock()) d->searchSubtitles();
  if (!sender) return;
  const QString loading = localized("boxes.subtitle.download2.loading");
  const QString search = localized("boxes.subtitle.download2");
  const std::pair<int, QString> steps[] = {
      {0, loading}, {500, loading + "."}, {1000, loading + ".."}, {1500, loading + "..."}, {2000, search}};
  QPointer<ZQButton> button = sender;
  for (const auto& [ms, title] : steps) {
    QTimer::singleShot(ms, sender, [button, title = title] {
      if (button) button->setTitle(title);
    });
  }
}

void ZQPlayerSubTitleMediaSettingView::fontShadowSliderAction() {
  if (!fontShadowSlider_) return;
  const double value = fontShadowSlider_->value() / static_cast<double>(kShadowScale);
  const QString text = QString::asprintf("%.1f", value);
  fontShadowValueLbl_->setText(text);
  bool ok = false;
  const double shadow = text.toDouble(&ok);
  fontPropertySettings_->setFontShadow(ok ? shadow : 0);
}

void ZQPlayerSubTitleMediaSettingView::heightPositionSliderAction() {
  if (!fontAlignSlider_) return;
  const int value = fontAlignSlider_->value();
  fontPropertySettings_->setFontAlign(value);
  fontAlignValueLbl_->setText(QString::number(value));
}

void ZQPlayerSubTitleMediaSettingView::onBoldBtnAction() {
  fontPropertySettings_->setFontBold(!fontPropertySettings_->fontBold());
}

void ZQPlayerSubTitleMediaSettingView::onItalicBtnAction() {
  fontPropertySettings_->setFontItalic(!fontPropertySettings_->fontItalic());
}

void ZQPlayerSubTitleMediaSettingView::onFontColorWellAction() {
  if (!fontColorWell_) return;
  if (auto text = ColorExtension::hexString(fontColorWell_->color())) fontPropertySettings_->setFontColor(*text);
}

void ZQPlayerSubTitleMediaSettingView::onOutLineColorWellAction() {
  if (!fontOutLineColorWell_) return;
  const QColor color = fontOutLineColorWell_->color();
  fontPropertySettings_->setFontOutLine(!(color.alphaF() < 0.0001));
  if (auto text = ColorExtension::hexString(color)) fontPropertySettings_->setOutlineColor(*text);
}

void ZQPlayerSubTitleMediaSettingView::onStyleClickAction(ZQButton* sender) {
  for (const auto& style : subTitleStyleList_) {
    if (style->customAssociateView && style->customAssociateView.data() == sender) {
      style->apply(*fontPropertySettings_);
      return;
    }
  }
}

void ZQPlayerSubTitleMediaSettingView::fontSizePicked(const QString& text) {
  // A record of the pick as a JSON text value; nothing reads it back.
  const QByteArray encoded = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
  const std::string value = encoded.mid(1, encoded.size() - 2).toStdString();
  ZQPreference::defaults().set(kFontSizeRecordKey, zq::platform::DefaultsBytes(value.begin(), value.end()));
  bool ok = false;
  const int size = text.toInt(&ok, 10);
  if (ok) fontPropertySettings_->setFontSize(size);
}

void ZQPlayerSubTitleMediaSettingView::didSelectSubtitle(const QString& title) {
  if (auto d = delegate.lock()) d->selectSubtitle(title.toStdString());
}

void ZQPlayerSubTitleMediaSettingView::styleButton(ZQButton* button, bool marked) {
  auto* framed = static_cast<FramedButton*>(button);
  const QColor grey = hexColor("#979797", Qt::white);
  framed->setBorderColor(marked ? hexColor("227DFF", Qt::white) : grey);
  framed->setColor(marked ? ZQUIKitStyle::white(0.9) : grey, ZQButton::kStateOn);
}

void ZQPlayerSubTitleMediaSettingView::updateStyleButtons() {
  for (const auto& style : subTitleStyleList_) {
    if (style->customAssociateView) styleButton(style->customAssociateView, style->matches(*fontPropertySettings_));
  }
}

void ZQPlayerSubTitleMediaSettingView::updateUI() {
  auto& settings = *fontPropertySettings_;
  const int align = static_cast<int>(settings.fontAlign());
  fontAlignSlider_->setValue(align);
  fontAlignValueLbl_->setText(QString::number(align));
  if (auto* names = fontNameComboxCreater_.data())
    names->reload(names->itemList(), shownFamily(names->itemList(), settings.fontName()));
  if (auto* sizes = fontSizeComboxCreater_.data())
    sizes->reload(sizes->itemList(), QString::number(settings.fontSize()));
  fontBoldButton_->setState(settings.fontBold() ? ZQButton::kStateOn : ZQButton::kStateOff);
  fontItalicButton_->setState(settings.fontItalic() ? ZQButton::kStateOn : ZQButton::kStateOff);
  const QColor textColor = hexColor(settings.fontColor(), Qt::white);
  fontColorWell_->setColor(textColor);
  setLabelColor(fontColorLbl_, textColor);
  const QColor outline = hexColor(settings.outlineColor(), Qt::white);
  fontOutLineColorWell_->setColor(settings.fontOutLine() ? outline : QColor(Qt::transparent));
  outLineBorderColor_ = outline;
  static_cast<FramedSquare*>(fontOutLineView_.data())->border = outline;
  fontOutLineView_->update();
  const double shadow = settings.fontShadow();
  fontShadowSlider_->setValue(qRound(shadow * kShadowScale));
  fontShadowValueLbl_->setText(QString::asprintf("%.1f", shadow));
  updateStyleButtons();
}

void ZQPlayerSubTitleMediaSettingView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  updateDelayLabel();
}

void ZQPlayerSubTitleMediaSettingView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  hasBeenShown_ = true;
}

void ZQPlayerSubTitleMediaSettingView::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (subtitleComboxCreater_ && subtitleComboxCreater_->comboBox()) subtitleComboxCreater_->comboBox()->hidePopup();
  if (delayComboxCreater_ && delayComboxCreater_->comboBox()) delayComboxCreater_->comboBox()->hidePopup();
}
