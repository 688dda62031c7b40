#include "Business/Player/Boxes/DownloadGuide/ZQDownloadGuideBox.h"

#include <QFont>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <mutex>

#include <nlohmann/json.hpp>

#include "Business/Player/UIManager/ZQPlayerImages.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Business/Services/Common/ZQServiceSettings.h"
#include "Business/Services/Common/ZQServiceWindow.h"
#include "Business/Services/Update/ZQUpdateWindow.h"
#include "Foundation/UIKit/Scene/ZQSceneRegistry.h"
#include "Foundation/Util/Extensions/NSWindowUtil.h"

namespace {
constexpr int kGuideWidth = 300;
constexpr int kContentWidth = 259;

int contentHeight(const QString& text) {
  QFont font;
  font.setPointSizeF(14);
  return static_cast<int>(NSWindowUtil::textHeight(text.toStdString(), font, kContentWidth));
}
}  // namespace

void ZQDownloadGuideBox::init(const ZQPlayerBoxParameters& parameters) {
  ZQPlayerBaseBox::init(parameters);
  ZQDownloadGuideWindowController::registerScene();
  windowController_.reset();
  registerRole<ZQDownloadGuideInterface>();
  auto self = std::dynamic_pointer_cast<ZQPreferenceObserverProtocol>(shared_from_this());
  ZQPreference::addObserver(self, kAlertConfigKey);
}

std::optional<bool> ZQDownloadGuideBox::valueShouldChanged(const zq::platform::DefaultsValue& value, const std::string&) {
  const std::optional<std::string> current = ZQPreference::defaults().stringForKey(kAlertConfigKey);
  std::optional<std::string> next;
  if (const auto* text = value.get<std::string>()) next = *text;
  if (current == next) return false;
  if (next) handleAlertConfig(*next);
  return true;
}

void ZQDownloadGuideBox::handleAlertConfig(const std::string& text) {
  const nlohmann::json config = nlohmann::json::parse(text, nullptr, false);
  if (!config.is_object()) return;
  for (const auto& [k, v] : config.items()) {
    if (!v.is_string()) return;  // every value must be a text
  }
  for (const char* required : {"text", "tag", "url"}) {
    if (!config.contains(required)) return;
  }
  auto textOr = [&](const char* field, const char* fallback) {
    const std::string v = config.value(field, std::string());
    return v.empty() ? std::string(fallback) : v;
  };
  const std::string title = textOr("title", "官方推荐");
  const std::string confirm = textOr("confirm", "看一看");
  const std::string flag = shownFlagKey(config["tag"].get<std::string>());
  if (ZQPreference::defaults().boolForKey(flag)) return;
  ZQPreference::setValue(true, flag);
  showGuide(title, config["text"].get<std::string>(), config["url"].get<std::string>(), confirm);
}

void ZQDownloadGuideBox::showGuide(const std::string& title, const std::string& text, const std::string& url,
                                   const std::string& confirm) {
  if (!windowController_) {
    windowController_ = ZQSceneRegistry::instantiate(ZQDownloadGuideWindowController::kSceneIdentifier);
    if (!windowController_) return;
    std::weak_ptr<ZQPlayerBaseBox> weak = weak_from_this();
    windowController_->setWillClose([weak] {
      if (auto self = std::static_pointer_cast<ZQDownloadGuideBox>(weak.lock())) self->windowController_.reset();
    });
  }
  windowController_->showWindow();
  auto content = std::dynamic_pointer_cast<ZQDownloadGuideViewController>(windowController_->contentViewController());
  if (!content) return;
  QWidget* root = content->view();
  auto* guide = new ZQDownloadGuideView(title, text, url, confirm);
  guide->setParent(root);
  guide->setGeometry(root->rect());
  guide->show();
  guide->raise();
  content->guideView = guide;
  // The window takes the height the recommendation's own text needs.
  if (QWidget* w = windowController_->window()) {
    const int height = 220 + contentHeight(QString::fromStdString(text));
    w->setMinimumSize(kGuideWidth, height);
    w->resize(kGuideWidth, height);
    guide->setGeometry(0, 0, kGuideWidth, height);
  }
}

ZQDownloadGuideView::ZQDownloadGuideView(const std::string& t, const std::string& x, const std::string& u,
                                         const std::string& c)
    : _title(t), _text(x), _url(u), _confirm(c) {
  setObjectName("ZQDownloadGuideView");
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet("#ZQDownloadGuideView { background: #3C3C3C; }");
  image = new QLabel(this);
  image->setScaledContents(true);
  image->setPixmap(QPixmap::fromImage(zqPlayerImageNamed("update_image")));
  title = ZQServiceWindow::makeLabel(this, QString::fromStdString(_title + " "), "#FFFFFF", 25, true);
  QFont slanted = title->font();
  slanted.setItalic(true);
  title->setFont(slanted);
  title->setWordWrap(true);
  content = ZQServiceWindow::makeLabel(this, QString::fromStdString(_text), "#F1F1F1", 14);
  content->setWordWrap(true);
  content->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  button = ZQServiceWindow::makeButton(this, QString::fromStdString(_confirm),
                                       "QPushButton { color: white; background: #2E6DFF; border: none; border-radius: 20px; font-size: 14pt; }");
  cancel = ZQServiceWindow::makeButton(this, QString::fromUtf8("取消"),
                                       "QPushButton { color: #C4C4C4; background: transparent; border: 1px solid grey; border-radius: 20px; font-size: 14pt; }");
  QObject::connect(button, &QPushButton::clicked, this, [this] { onClick(); });
  QObject::connect(cancel, &QPushButton::clicked, this, [this] { onCancelClick(); });
}

void ZQDownloadGuideView::resizeEvent(QResizeEvent*) {
  image->setGeometry(0, 0, kGuideWidth, 100);
  title->setGeometry(22, 28, width() - 44, 30 * 2);
  const int textHeight = contentHeight(content->text());
  content->setGeometry(20, 100 + 28, kContentWidth, textHeight);
  const int buttonTop = content->geometry().bottom() + 1 + 28;
  button->setGeometry(width() - 20 - 120, buttonTop, 120, 40);
  cancel->setGeometry(20, buttonTop, 120, 40);
}

void ZQDownloadGuideView::onClick() {
  // Only web pages open; any other address (file:, javascript:, ...) is dropped.
  ZQServiceSettings::openWebURL(QString::fromStdString(_url));
  onCancelClick();
}

void ZQDownloadGuideView::onCancelClick() {
  if (QWidget* w = window(); w && w != this) w->close();
}

void ZQDownloadGuideWindowController::registerScene() {
  static std::once_flag once;
  std::call_once(once, [] {
    ZQSceneRegistry::registerScene<ZQDownloadGuideWindowController, ZQDownloadGuideViewController>(kSceneIdentifier);
  });
}

void ZQDownloadGuideWindowController::windowDidLoad() {
  ZQWindowController::windowDidLoad();
  ZQServiceWindow::setUp(window(), QSize(kGuideWidth, ZQUpdateView::textHeight() + 280), true, false);
}
