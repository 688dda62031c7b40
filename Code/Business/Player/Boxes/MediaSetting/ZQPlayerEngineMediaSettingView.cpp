// The picture tab: its rows laid out once at the panel width, the engine requests of each row
// and the presets with the marking of the one that matches the sliders.
#include "Business/Player/Boxes/MediaSetting/ZQPlayerEngineMediaSettingView.h"

#include <cmath>

#include <QLabel>
#include <QPainter>

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Player/UIManager/ZQPlayerImages.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Business/Protocols/ZQPlayerMediaSettingBoxInterface.h"
#include "Foundation/UIKit/Button/ZQButton.h"
#include "Foundation/UIKit/Label/ZQLabel.h"
#include "Foundation/UIKit/Segmented/ZQSegmentedView.h"
#include "Foundation/UIKit/Slider/ZQSlider.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"
#include "Foundation/Util/Log/ZQLog.h"

namespace {
// A key without a translation shows as the key itself.
QString text(const char* key) { return ZQUIKitStyle::localized(key, key); }

const QColor kMarked("#208EFF");
const QColor kUnmarked("#979797");

// A preset's picture with a thin frame in the cell's marking colour.
class PresetButton : public ZQButton {
 public:
  using ZQButton::ZQButton;
  QColor borderColor = kUnmarked;

 protected:
  void paintEvent(QPaintEvent* event) override {
    ZQButton::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(borderColor, 0.5));
    painter.drawRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25));
  }
};

void setCellColour(QWidget* cell, const QColor& colour) {
  auto* button = dynamic_cast<PresetButton*>(cell->findChild<QWidget*>("tag10"));
  auto* label = dynamic_cast<ZQLabel*>(cell->findChild<QWidget*>("tag11"));
  if (!button || !label) return;
  button->borderColor = colour;
  button->update();
  label->setTextColor(colour);
}

int32_t storedInt(const char* key) {
  const std::int64_t v = ZQPreference::defaults().integerForKey(key);
  // Only 0 to 100 is ever written; anything else is read at the nearest end.
  return static_cast<int32_t>(std::clamp<std::int64_t>(v, 0, 100));
}
}  // namespace

const QStringList& ZQPlayerEngineMediaSettingView::sizeTitles() {
  static const QStringList titles = {text("boxes.engine.default"), "16:9", "4:3", "1:1", "5:4"};
  return titles;
}

const QStringList& ZQPlayerEngineMediaSettingView::rotateTitles() {
  static const QStringList titles = {"0°", "90°", "180°", "270°"};
  return titles;
}

const QStringList& ZQPlayerEngineMediaSettingView::mirrorTitles() {
  static const QStringList titles = {text("boxes.engine.default"), text("boxes.engine.hor"), text("boxes.engine.ver")};
  return titles;
}

const std::vector<ZQPlayerEngineMediaSettingView::Preset>& ZQPlayerEngineMediaSettingView::renderModePresets() {
  static const std::vector<Preset> presets = {
      {{"lightness", 50}, {"contrast", 50}, {"hue", 50}, {"saturation", 50}},
      {{"lightness", 75}, {"contrast", 50}, {"hue", 50}, {"saturation", 60}},
      {{"lightness", 40}, {"contrast", 50}, {"hue", 50}, {"saturation", 45}},
      {{"lightness", 50}, {"contrast", 45}, {"hue", 50}, {"saturation", 40}},
  };
  return presets;
}

std::pair<int32_t, int32_t> ZQPlayerEngineMediaSettingView::aspectForTitle(const QString& title) {
  if (!title.contains(':')) return {0, 0};
  const QStringList parts = title.split(':');
  if (parts.size() != 2) return {0, 0};
  auto read = [](const QString& part) {
    bool ok = false;
    const int32_t v = part.toInt(&ok, 10);
    return ok ? v : 0;
  };
  return {read(parts[0]), read(parts[1])};
}

std::optional<int32_t> ZQPlayerEngineMediaSettingView::rotationForTitle(const QString& title) {
  QString digits = title;
  digits.remove(QChar(0x00B0));
  bool ok = false;
  const int32_t angle = digits.toInt(&ok, 10);
  if (!ok) return std::nullopt;
  return angle;
}

std::pair<int32_t, int32_t> ZQPlayerEngineMediaSettingView::mirrorAngles(long index) {
  return {index == 1 ? 180 : 0, index == 2 ? 180 : 0};
}

int ZQPlayerEngineMediaSettingView::matchingPreset(int32_t val, int32_t sat, int32_t hue) {
  const auto& presets = renderModePresets();
  for (size_t i = 0; i < presets.size(); ++i) {
    const Preset& p = presets[i];
    if (p.at("lightness") == val && p.at("saturation") == sat && p.at("hue") == hue) return static_cast<int>(i);
  }
  return -1;
}

double ZQPlayerEngineMediaSettingView::presetCellX(double panelWidth, int index) {
  const double gap = (panelWidth - 240) / 3;
  return 20 + index * (50 + gap);
}

ZQPlayerEngineMediaSettingView::ZQPlayerEngineMediaSettingView(const std::shared_ptr<ZQPlayerBoxManager>& manager)
    : boxManager(manager) {
  setGeometry(0, 0, 0, 0);
  auto& defaults = ZQPreference::defaults();
  defaults.registerDefaults({{kValKey, 50}});
  defaults.registerDefaults({{kHueKey, 50}});
  defaults.registerDefaults({{kSatKey, 50}});
  setupSubviews();
  loadStoredValues();
  updateRenderModeSelection();
}

ZQPlayerEngineMediaSettingView::~ZQPlayerEngineMediaSettingView() = default;

QLabel* ZQPlayerEngineMediaSettingView::makeTitleLabel(const QString& title) {
  auto* label = new QLabel(title, this);
  QFont font = ZQUIKitStyle::systemFont(12);
  font.setWeight(QFont::DemiBold);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, ZQUIKitStyle::white(0.9));
  label->setPalette(palette);
  label->setAttribute(Qt::WA_TranslucentBackground);
  label->setTextInteractionFlags(Qt::NoTextInteraction);
  label->adjustSize();
  return label;
}

ZQSegmentedView* ZQPlayerEngineMediaSettingView::makeSegment(const QStringList& titles, double width,
                                                             void (ZQPlayerEngineMediaSettingView::*action)(ZQSegmentedView*)) {
  auto* segment = new ZQSegmentedView(this);
  segment->resize(static_cast<int>(std::max(0.0, width)), 20);
  QPointer<ZQPlayerEngineMediaSettingView> weak(this);
  segment->actionBlock = [weak, segment, action] {
    if (weak) (weak.data()->*action)(segment);
  };
  segment->reload(titles);
  return segment;
}

QWidget* ZQPlayerEngineMediaSettingView::makeSliderRow(const QString& title, ZQSlider** slider,
                                                       void (ZQPlayerEngineMediaSettingView::*action)(ZQSlider*),
                                                       void (ZQPlayerEngineMediaSettingView::*resetAction)(ZQButton*),
                                                       double width, double labelRight) {
  auto* row = new QWidget(this);
  row->resize(static_cast<int>(std::max(0.0, width)), 25);

  QLabel* label = makeTitleLabel(title);
  label->setParent(row);
  label->setFont(ZQUIKitStyle::systemFont(12));
  label->adjustSize();
  label->move(static_cast<int>(labelRight - label->width()), (25 - label->height()) / 2);

  auto* reset = new ZQButton(row);
  reset->setCellNormalBackgroundColor(ZQUIKitStyle::colorFromHex("#ff555555"));
  reset->setCellHighlightedBackgroundColor(ZQUIKitStyle::colorFromHex("#ff333333"));
  reset->setColor(ZQUIKitStyle::white(0.9), ZQButton::kCellNormalText);
  reset->setColor(ZQUIKitStyle::white(0.5), ZQButton::kCellHighlightedText);
  reset->setCellCornerRadius(1);
  reset->setFont(ZQUIKitStyle::systemFont(10));
  reset->setTitle(text("boxes.engine.reset"));
  reset->setGeometry(static_cast<int>(width - 50), (25 - 18) / 2, 50, 18);
  reset->addTarget(this, resetAction);

  auto* s = new ZQSlider(row);
  ZQSliderCell& cell = s->cell();
  cell.withBorder = false;
  cell.barHeight = 3;
  cell.barRadius = 1.5;
  cell.knobWidth = 13;
  cell.knobHeight = 13;
  cell.knobColor = ZQUIKitStyle::colorFromHex("#ff227dff");
  cell.hightLightKnobColor = ZQUIKitStyle::colorFromHex("#ff227dff");
  s->setRange(0, 100);
  s->setGeometry(static_cast<int>(width - 50 - 10 - 150), (25 - 30) / 2, 150, 30);
  QObject::connect(s, &ZQSlider::action, this, [this, action](ZQSlider* sender) { (this->*action)(sender); });
  *slider = s;
  return row;
}

QWidget* ZQPlayerEngineMediaSettingView::makeRenderModeView(const QString& title, const char* image, int index) {
  auto* cell = new QWidget(this);
  cell->resize(50, 72);
  // The picture above, the title below (the cell itself is drawn top-down).
  auto* button = new PresetButton(cell);
  button->setObjectName("tag10");
  button->setGeometry(0, 0, 50, 50);
  const QImage picture = zqPlayerImageNamed(image);
  button->setImage(picture, ZQButton::kStateOn);
  button->setImage(picture, ZQButton::kCellHighlightedText);
  button->addTarget(this, &ZQPlayerEngineMediaSettingView::renderViewDidClickedWithSender);

  auto* label = new ZQLabel(cell);
  label->setObjectName("tag11");
  label->setGeometry(0, 60, 50, 12);
  label->setFont(ZQUIKitStyle::systemFont(10));
  label->setAlignment(Qt::AlignHCenter);
  label->setText(title);

  setCellColour(cell, kUnmarked);
  QPointer<ZQPlayerEngineMediaSettingView> weak(this);
  renderModeClicked_[cell] = [weak, index] {
    if (!weak) return;
    weak->highlightRenderMode(index);
    weak->applyRenderMode(index);
  };
  return cell;
}

void ZQPlayerEngineMediaSettingView::setupSubviews() {
  auto manager = boxManager.lock();
  const double W = manager ? ZQPlayerMediaSettingBoxInterface::panelWidthOf(manager->id(), 0) : 0;
  auto bottom = [](QWidget* w) { return w->y() + w->height(); };

  QLabel* aspectTitle = makeTitleLabel(text("boxes.engine.aspect"));
  aspectTitle->move(20, 20);
  sizeRadioSegment_ = makeSegment(sizeTitles(), W - 40, &ZQPlayerEngineMediaSettingView::onSizeRadioSegementActionWithSender);
  sizeRadioSegment_->move(20, bottom(aspectTitle) + 5);

  QLabel* rotateTitle = makeTitleLabel(text("boxes.engine.rotation"));
  rotateTitle->move(20, bottom(sizeRadioSegment_) + 30);
  rotateSegment_ = makeSegment(rotateTitles(), W - 40, &ZQPlayerEngineMediaSettingView::onRotateSegementActionWithSender);
  rotateSegment_->move(20, bottom(rotateTitle) + 5);

  QLabel* flipTitle = makeTitleLabel(text("boxes.engine.flip"));
  flipTitle->move(20, bottom(rotateSegment_) + 30);
  mirrorSegment_ = makeSegment(mirrorTitles(), 195, &ZQPlayerEngineMediaSettingView::onMirrorSegementActionWithSender);
  mirrorSegment_->move(20, bottom(flipTitle) + 5);

  QLabel* colorTitle = makeTitleLabel(text("boxes.engine.color"));
  colorTitle->move(20, bottom(mirrorSegment_) + 30);
  QWidget* brightness = makeSliderRow(text("boxes.engine.brightness"), &lightnessSlider_,
                                      &ZQPlayerEngineMediaSettingView::onLightnessSliderActionWithSender,
                                      &ZQPlayerEngineMediaSettingView::onLightnessResetActionWithSender, W - 40, W - 252);
  brightness->move(20, bottom(colorTitle) + 4);
  QWidget* saturation = makeSliderRow(text("boxes.engine.saturation"), &saturationSlider_,
                                      &ZQPlayerEngineMediaSettingView::onSaturationSliderActionWithSender,
                                      &ZQPlayerEngineMediaSettingView::onSaturationResetActionWithSender, W - 40, W - 252);
  saturation->move(20, bottom(brightness));
  QWidget* hueRow = makeSliderRow(text("boxes.engine.hue"), &contrastSlider_,
                                  &ZQPlayerEngineMediaSettingView::onContrastSliderActionWithSender,
                                  &ZQPlayerEngineMediaSettingView::onContrastResetActionWithSender, W - 40, W - 252);
  hueRow->move(20, bottom(saturation));

  static const std::array<std::pair<const char*, const char*>, 4> cells = {{
      {"boxes.setting.render.default", "render_mode_default"},
      {"boxes.setting.render.brightness", "render_mode_lightness"},
      {"boxes.setting.render.soft", "render_mode_soft"},
      {"boxes.setting.render.ancient", "render_mode_ancient"},
  }};
  int cellsBottom = bottom(hueRow);
  for (int i = 0; i < static_cast<int>(cells.size()); ++i) {
    QWidget* cell = makeRenderModeView(text(cells[i].first), cells[i].second, i);
    cell->move(static_cast<int>(std::lround(presetCellX(W, i))), bottom(hueRow) + 10);
    cellsBottom = bottom(cell);
    renderModeView_.push_back(cell);
  }
  setGeometry(0, 0, static_cast<int>(std::max(0.0, W)), cellsBottom + 20);
  const QRect slider(saturationSlider_->mapTo(this, QPoint(0, 0)), saturationSlider_->size());
  ZQLog::log(2, "EngineMediaSettingView",
             "function check: init(boxManager:) saturation slider frame: " + std::to_string(slider.x()) + "," +
                 std::to_string(slider.y()) + "," + std::to_string(slider.width()) + "," + std::to_string(slider.height()));
}

void ZQPlayerEngineMediaSettingView::loadStoredValues() {
  sizeRadioSegment_->selectedIndex = 0;
  rotateSegment_->selectedIndex = 0;
  mirrorSegment_->selectedIndex = 0;
  val_ = storedInt(kValKey);
  hue_ = storedInt(kHueKey);
  sat_ = storedInt(kSatKey);
  lightnessSlider_->setValue(val_);
  contrastSlider_->setValue(hue_);
  saturationSlider_->setValue(sat_);
}

void ZQPlayerEngineMediaSettingView::applyHSV() {
  if (auto d = delegate.lock()) d->mediaSettingHue(hue_, sat_, val_);
}

void ZQPlayerEngineMediaSettingView::onSizeRadioSegementActionWithSender(ZQSegmentedView* sender) {
  if (!sender->selectedIndex || *sender->selectedIndex < 0 || *sender->selectedIndex >= sizeTitles().size()) return;
  const auto [numerator, denominator] = aspectForTitle(sizeTitles().at(*sender->selectedIndex));
  if (auto d = delegate.lock()) d->mediaSettingDisplayAspect(numerator, denominator);
}

void ZQPlayerEngineMediaSettingView::onRotateSegementActionWithSender(ZQSegmentedView* sender) {
  if (!sender->selectedIndex || *sender->selectedIndex < 0 || *sender->selectedIndex >= rotateTitles().size()) return;
  const auto angle = rotationForTitle(rotateTitles().at(*sender->selectedIndex));
  if (!angle) return;
  if (auto d = delegate.lock()) d->mediaSettingRotate(*angle, 3);
}

void ZQPlayerEngineMediaSettingView::onMirrorSegementActionWithSender(ZQSegmentedView* sender) {
  const auto [angle1, angle2] = mirrorAngles(sender->selectedIndex.value_or(-1));
  auto d = delegate.lock();
  if (!d) return;
  d->mediaSettingRotate(angle1, 1);
  d->mediaSettingRotate(angle2, 2);
}

void ZQPlayerEngineMediaSettingView::sliderChanged(ZQSlider* slider, int32_t& field, const char* key) {
  field = static_cast<int32_t>(slider->value());
  // A veto keeps the stored value; the tab and the engine still take the new one.
  ZQPreference::setValue(static_cast<int>(field), key);
  applyHSV();
  updateRenderModeSelection();
}

void ZQPlayerEngineMediaSettingView::resetSlider(ZQSlider* slider, int32_t& field, const char* key) {
  slider->setValue(50);
  field = 50;
  ZQPreference::setValue(50, key);
  applyHSV();
  updateRenderModeSelection();
}

void ZQPlayerEngineMediaSettingView::onLightnessSliderActionWithSender(ZQSlider* s) { sliderChanged(s, val_, kValKey); }
void ZQPlayerEngineMediaSettingView::onSaturationSliderActionWithSender(ZQSlider* s) { sliderChanged(s, sat_, kSatKey); }
void ZQPlayerEngineMediaSettingView::onContrastSliderActionWithSender(ZQSlider* s) { sliderChanged(s, hue_, kHueKey); }
void ZQPlayerEngineMediaSettingView::onLightnessResetActionWithSender(ZQButton*) {
  resetSlider(lightnessSlider_, val_, kValKey);
}
void ZQPlayerEngineMediaSettingView::onSaturationResetActionWithSender(ZQButton*) {
  resetSlider(saturationSlider_, sat_, kSatKey);
}
void ZQPlayerEngineMediaSettingView::onContrastResetActionWithSender(ZQButton*) {
  resetSlider(contrastSlider_, hue_, kHueKey);
}

void ZQPlayerEngineMediaSettingView::renderViewDidClickedWithSender(ZQButton* sender) {
  if (!sender) return;
  auto found = renderModeClicked_.find(sender->parentWidget());
  if (found != renderModeClicked_.end() && found->second) found->second();
}

void ZQPlayerEngineMediaSettingView::applyRenderMode(int index) {
  const auto& presets = renderModePresets();
  if (index < 0 || index >= static_cast<int>(presets.size())) return;
  const Preset& p = presets[static_cast<size_t>(index)];
  for (const char* k : {"lightness", "contrast", "hue", "saturation"}) {
    if (!p.count(k)) return;
  }
  val_ = p.at("lightness");
  hue_ = p.at("hue");
  sat_ = p.at("saturation");
  ZQPreference::setValue(static_cast<int>(val_), kValKey);
  ZQPreference::setValue(static_cast<int>(hue_), kHueKey);
  ZQPreference::setValue(static_cast<int>(sat_), kSatKey);
  lightnessSlider_->setValue(val_);
  contrastSlider_->setValue(hue_);
  saturationSlider_->setValue(sat_);
  applyHSV();
}

void ZQPlayerEngineMediaSettingView::updateRenderModeSelection() {
  highlightRenderMode(-1);
  const int match = matchingPreset(val_, sat_, hue_);
  if (match >= 0) highlightRenderMode(match);
}

void ZQPlayerEngineMediaSettingView::highlightRenderMode(int index) {
  for (size_t i = 0; i < renderModeView_.size(); ++i) {
    setCellColour(renderModeView_[i], static_cast<int>(i) == index ? kMarked : kUnmarked);
  }
}

int ZQPlayerEngineMediaSettingView::highlightedRenderMode() const {
  for (size_t i = 0; i < renderModeView_.size(); ++i) {
    auto* label = renderModeView_[i]->findChild<ZQLabel*>("tag11");
    if (label && label->textStyle().color == kMarked) return static_cast<int>(i);
  }
  return -1;
}
