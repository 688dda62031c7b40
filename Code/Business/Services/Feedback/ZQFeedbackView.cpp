#include "Business/Services/Feedback/ZQFeedbackView.h"

#include <QIcon>
#include <algorithm>
#include <QLabel>
#include <QPixmap>
#include <QPointer>

#include "Business/Player/UIManager/ZQPlayerImages.h"
#include "Business/Services/Common/ZQServiceSettings.h"
#include "Business/Services/Common/ZQServiceWindow.h"
#include "Foundation/UIKit/Alert/ZQAlert.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"
#include "Foundation/Util/Request/ZQRequest.h"

using ZQServiceSettings::text;
using ZQServiceWindow::makeLabel;

namespace {

// The form's sizes are in the kit's points, one pixel each.
QLabel* formLabel(QWidget* parent, const QString& text, const QString& color, int size) {
  QLabel* label = makeLabel(parent, text, color, size);
  label->setFont(ZQUIKitStyle::systemFont(size));
  label->adjustSize();
  return label;
}

QLabel* centreOn(QLabel* label, int left, const QWidget* beside) {
  label->adjustSize();
  label->move(left, beside->geometry().center().y() - label->height() / 2);
  return label;
}

QWidget* frameBox(QWidget* parent, const QRect& rect) {
  auto* frame = new QWidget(parent);
  frame->setAttribute(Qt::WA_StyledBackground);
  frame->setStyleSheet("border: 1px solid #D2D5DD; background: transparent;");
  frame->setGeometry(rect);
  return frame;
}

}  // namespace

std::function<void(const QString&)>& ZQFeedbackView::successPresenter() {
  static std::function<void(const QString&)> presenter = [](const QString& title) {
    ZQAlert::show(title, QString(), ZQAlertStyle::critical);
  };
  return presenter;
}

ZQFeedbackView::ZQFeedbackView() {
  setObjectName("ZQFeedbackView");
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet("#ZQFeedbackView { background: white; }");
  for (const char* key : {"feedback.reason1", "feedback.reason2", "feedback.reason3", "feedback.reason4", "feedback.reason5",
                          "feedback.reason6"}) {
    feedbackReason.push_back(text(key));
  }

  auto* title = formLabel(this, text("feedback.feedback"), "#333333", 16);
  closeBtn = new QPushButton(this);
  closeBtn->setObjectName("feedbackClose");
  closeBtn->setFlat(true);
  closeBtn->setFocusPolicy(Qt::NoFocus);
  closeBtn->setStyleSheet("QPushButton { border: none; background: transparent; }");
  closeBtn->setIcon(QIcon(QPixmap::fromImage(zqPlayerImageNamed("player_dlna_close"))));
  closeBtn->setGeometry(15, 12, 12, 12);
  QObject::connect(closeBtn, &QPushButton::clicked, this, [this] { onCloseClick(); });

  for (int i = 0; i < 6; ++i) {
    auto* box = new QCheckBox(feedbackReason[i], this);
    box->setFont(ZQUIKitStyle::systemFont(14));
    box->setStyleSheet("QCheckBox { color: #333333; }");
    box->adjustSize();
    QObject::connect(box, &QCheckBox::toggled, this, [this] { onCheckClick(); });
    feedbackBtns.push_back(box);
  }
  auto* mark = formLabel(this, "*", "red", 15);
  auto* reasonLabel = formLabel(this, text("feedback.reason"), "#656565", 15);
  auto* adviceLabel = formLabel(this, text("feedback.advice"), "#656565", 15);
  auto* contactLabel = formLabel(this, text("feedback.contact.title"), "#656565", 15);
  QLabel* groupLabel = ZQServiceSettings::prefersSimplifiedChinese()
                           ? formLabel(this, text("feedback.contact.group"), "#656565", 15)
                           : nullptr;

  // The fields start right of the widest caption, and the form widens until the reasons fit.
  int captions = 0;
  for (QLabel* label : {reasonLabel, adviceLabel, contactLabel, groupLabel})
    if (label) captions = std::max(captions, label->width());
  const int fieldLeft = std::max(kFieldLeft, kCaptionLeft + captions + kGap);
  int leftColumn = 0, rightColumn = 0;
  for (int i = 0; i < 6; ++i) {
    int& column = i % 2 ? rightColumn : leftColumn;
    column = std::max(column, feedbackBtns[i]->width());
  }
  const int secondColumn = fieldLeft + std::max(kColumnWidth, leftColumn + kGap);
  const int width = std::max({kWidth, secondColumn + rightColumn + kRightMargin, fieldLeft + kFieldWidth + kRightMargin});
  const int fieldWidth = width - kRightMargin - fieldLeft;
  setFixedSize(width, kHeight);

  title->move((width - title->width()) / 2, 8);
  for (int i = 0; i < 6; ++i) feedbackBtns[i]->move(i % 2 ? secondColumn : fieldLeft, 62 + 26 * (i / 2));
  mark->move(32, 61);
  reasonLabel->move(kCaptionLeft, 60);
  adviceLabel->move(kCaptionLeft, 160);

  const QRect textFrame(fieldLeft, 158, fieldWidth, 100);
  frameBox(this, textFrame);
  feedback = new QTextEdit(this);
  feedback->setFrameShape(QFrame::NoFrame);
  feedback->setStyleSheet("QTextEdit { color: #656565; background: transparent; font-size: 14px; }");
  feedback->setGeometry(textFrame.adjusted(10, 4, -10, -4));

  const QRect contactFrame(fieldLeft, 274, fieldWidth, 28);
  QWidget* contactBox = frameBox(this, contactFrame);
  contact = new QLineEdit(this);
  contact->setFrame(false);
  contact->setPlaceholderText(text("feedback.contact"));
  contact->setStyleSheet("QLineEdit { color: #656565; background: transparent; font-size: 14px; }");
  contact->setGeometry(contactFrame.adjusted(10, 4, -10, -4));
  centreOn(contactLabel, kCaptionLeft, contactBox);
  // The hint wraps under the contact field, above the buttons.
  QLabel* hint = formLabel(this, text("feedback.contact.hint"), "rgba(101,101,101,128)", 12);
  hint->setWordWrap(true);
  hint->setGeometry(fieldLeft, 306, fieldWidth, std::min(hint->heightForWidth(fieldWidth), 346 - 306));

  const int fieldRight = fieldLeft + fieldWidth;
  cancelBtn = ZQServiceWindow::makeButton(this, text("feedback.cancel"),
                                          "QPushButton { color: #666666; background: transparent; border: 1px solid #208EFF; "
                                          "border-radius: 3px; font-size: 14px; }");
  cancelBtn->setGeometry(fieldRight - 222, 346, 102, 34);
  QObject::connect(cancelBtn, &QPushButton::clicked, this, [this] { onCloseClick(); });
  confirmBtn = ZQServiceWindow::makeButton(this, text("feedback.commit"), QString());
  confirmBtn->setGeometry(fieldRight - 104, 346, 102, 34);
  QObject::connect(confirmBtn, &QPushButton::clicked, this, [this] { onConfirmClick(); });

  if (groupLabel) {
    centreOn(groupLabel, kCaptionLeft, cancelBtn);
    groupNumber = ZQServiceWindow::makeButton(
        this, QString::fromStdString(ZQServiceSettings::value(ZQServiceSettings::kFeedbackGroupNumberKey)),
        "QPushButton { color: #208EFF; background: transparent; border: none; font-size: 16px; text-align: left; }");
    groupNumber->adjustSize();
    groupNumber->move(hint->x(), cancelBtn->geometry().center().y() - groupNumber->height() / 2);
    QObject::connect(groupNumber, &QPushButton::clicked, this, [this] { onJoinGroup(); });
  }
  confirmBtn->setEnabled(false);
  updateConfirmButton();
}

void ZQFeedbackView::updateConfirmButton() {
  const bool enabled = confirmBtn->isEnabled();
  confirmBackground_ = enabled ? "#208EFF" : "rgba(101,101,101,128)";
  const QString title = enabled ? "#ffffff" : "#656565";
  confirmBtn->setStyleSheet(QString("QPushButton { color: %1; background: %2; border: none; border-radius: 3px; font-size: 14px; }")
                                .arg(title, confirmBackground_));
}

void ZQFeedbackView::onCheckClick() {
  bool any = false;
  for (auto* box : feedbackBtns) any = any || box->isChecked();
  confirmBtn->setEnabled(any);
  updateConfirmButton();
}

void ZQFeedbackView::onCloseClick() {
  if (QWidget* w = window(); w && w != this) w->close();
}

void ZQFeedbackView::onJoinGroup() {
  ZQServiceSettings::openWebURL(QString::fromStdString(ZQServiceSettings::value(ZQServiceSettings::kFeedbackGroupUrlKey)));
}

std::map<std::string, std::string> ZQFeedbackView::formParameters() const {
  std::string reason;
  for (std::size_t i = 0; i < feedbackBtns.size(); ++i) {
    if (!feedbackBtns[i]->isChecked()) continue;
    if (!reason.empty()) reason += ",";
    reason += feedbackReasonZH[i];
  }
  reason += " - MacOS";
  return {{"content", feedback->toPlainText().toStdString()},
          {"reason", reason},
          {"did", ZQServiceSettings::deviceId()},
          {"contact", contact->text().toStdString()}};
}

void ZQFeedbackView::onConfirmClick() {
  if (!confirmBtn->isEnabled()) return;
  ZQRequest::Parameters parameters = ZQRequest::Parameters::object();
  for (const auto& [k, v] : formParameters()) parameters[k] = v;
  const auto url = ZQServiceSettings::serviceURL(kFeedbackPath);
  if (!url) return;  // no feedback service set up: the form stays as it is
  QPointer<ZQFeedbackView> weak(this);
  ZQRequest::postURLEncoded(
      *url, "", parameters, std::nullopt,
      [weak](const nlohmann::json& answer) {
        auto error = answer.find("error");
        if (error == answer.end() || !error->is_number_integer() || error->get<std::int64_t>() != 0) return;
        if (weak) weak->onCloseClick();
        successPresenter()(text("feedback.commit.success"));
      },
      [](std::optional<int>, const std::string&) {});
}
