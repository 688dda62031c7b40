#include "Business/Player/Boxes/PlayList/View/ZQPlayerPlayListSearchBar.h"

#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Player/Boxes/PlayList/Module/History/Controller/ZQPlayerPlayListHistoryWindowController.h"
#include "Business/Player/Boxes/PlayList/Module/History/ZQPlayerPlayListHistoryManager.h"
#include "Business/Player/UIManager/ZQPlayerImages.h"
#include "Business/Player/WindowController/ZQPlayerWindowEvent.h"
#include "Foundation/UIKit/Button/ZQButton.h"
#include "Foundation/UIKit/ImageView/ZQImageView.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"

void ZQPlayerPlayListSearchTextField::mousePressEvent(QMouseEvent* event) {
  ZQTextField::mousePressEvent(event);
  if (zqDelegate) zqDelegate->updateHistoryWindow();
}

ZQPlayerPlayListSearchBar::ZQPlayerPlayListSearchBar(QWidget* parent) : QWidget(parent) {
  icon();
  clearBtn();
  keywordsTF();
}

ZQPlayerPlayListSearchBar::~ZQPlayerPlayListSearchBar() { closeHistoryWindow(); }

ZQImageView* ZQPlayerPlayListSearchBar::icon() {
  if (!icon_) {
    icon_ = new ZQImageView(this);
    icon_->setImage(zqPlayerImageNamed("playlist_search"));
    icon_->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  return icon_;
}

ZQButton* ZQPlayerPlayListSearchBar::clearBtn() {
  if (!clearBtn_) {
    clearBtn_ = new ZQButton(this);
    const QImage image = zqPlayerImageNamed("playlist_search_clear");
    clearBtn_->setImage(image, ZQButton::kStateOn);
    clearBtn_->addTarget(this, &ZQPlayerPlayListSearchBar::clearBtnAction);
    clearBtn_->setFixedSize(image.isNull() ? QSize(14, 14) : image.size());
    clearBtn_->setHidden(true);
  }
  return clearBtn_;
}

ZQPlayerPlayListSearchTextField* ZQPlayerPlayListSearchBar::keywordsTF() {
  if (!keywordsTF_) {
    keywordsTF_ = new ZQPlayerPlayListSearchTextField(this);
    keywordsTF_->setObjectName("keywordsTF");
    keywordsTF_->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    keywordsTF_->setFont(ZQUIKitStyle::systemFont(14));
    keywordsTF_->setLineBreakMode(ZQLineBreakMode::TruncatingTail);
    keywordsTF_->setPlaceholderText(
        ZQUIKitStyle::localized("boxes.playlist.searchPlaceholder", "boxes.playlist.searchPlaceholder"));
    QPalette palette = keywordsTF_->palette();
    palette.setColor(QPalette::PlaceholderText, ZQUIKitStyle::white(0.2));
    keywordsTF_->setPalette(palette);
    keywordsTF_->setToolTip(ZQUIKitStyle::localized("boxes.playlist.search.tip", "boxes.playlist.search.tip"));
    keywordsTF_->zqDelegate = this;
    // Only the user's edits count as typing, as a text delegate hears them.
    connect(keywordsTF_, &QLineEdit::textEdited, this, [this] { controlTextDidChange(); });
  }
  return keywordsTF_;
}

void ZQPlayerPlayListSearchBar::controlTextDidChange() {
  isInSearch = true;
  setKeywords(keywordsTF()->stringValue().toStdString(), false);
}

void ZQPlayerPlayListSearchBar::setKeywords(const std::string& text, bool save) {
  keywords = text;
  const QString shown = QString::fromStdString(text);
  // Re-setting the same text would move the user's caret to the end.
  if (keywordsTF()->stringValue() != shown) keywordsTF()->setStringValue(shown);
  if (delegate) delegate->searchBarDidChangeKeywords(text, save);
  clearBtn()->setHidden(text.empty());
  updateHistoryWindow();
}

void ZQPlayerPlayListSearchBar::showKeywords(const std::string& text) {
  keywords = text;
  const QString shown = QString::fromStdString(text);
  if (keywordsTF()->stringValue() != shown) keywordsTF()->setStringValue(shown);
  clearBtn()->setHidden(text.empty());
}

void ZQPlayerPlayListSearchBar::clearBtnAction(ZQButton*) {
  isInSearch = false;
  keywordsTF()->setStringValue(QString());
  setKeywords(std::string(), true);
}

void ZQPlayerPlayListSearchBar::chooseHistoryKeyword(const std::string& keyword) {
  isInSearch = true;
  setKeywords(keyword, false);
}

void ZQPlayerPlayListSearchBar::closeHistoryWindow() {
  if (historyWindowController_) historyWindowController_->close();
}

void ZQPlayerPlayListSearchBar::updateHistoryWindow() {
  if (!keywordsTF()->stringValue().isEmpty() || ZQPlayerPlayListHistoryManager::shared().cacheList.empty()) {
    closeHistoryWindow();
    return;
  }
  if (!historyWindowController_) historyWindowController_ = ZQPlayerPlayListHistoryWindowController::make();
  historyWindowController_->delegate = this;
  if (auto manager = boxManager.lock()) {
    ZQDelegateManager::registerListener<ZQPlayerWindowEvent>(historyWindowController_, manager->id());
  }
  historyWindowController_->showWindow();
  historyWindowController_->attach(this);
}

void ZQPlayerPlayListSearchBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int w = width();
  const int h = height();
  const QSize iconSize = icon()->image().isNull() ? QSize(14, 14) : icon()->image().size();
  icon()->setGeometry(10, (h - iconSize.height()) / 2, iconSize.width(), iconSize.height());
  const QSize clearSize = clearBtn()->size();
  clearBtn()->move(w - 10 - clearSize.width(), (h - clearSize.height()) / 2);
  // The field sits at a fixed inset whatever the icon and button measure.
  keywordsTF()->setGeometry(32, (h - 18) / 2, std::max(0, w - 64), 18);
}

void ZQPlayerPlayListSearchBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()), 15, 15);
  painter.fillPath(path, ZQUIKitStyle::colorFromHex("#33FFFFFF"));
}
