#include "Business/Services/Feedback/ZQFeedbackView.h"

#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPointer>

#include "Business/Player/UIManager/ZQPlayerImages.h"
#include "Business/Services/Common/ZQServiceSettings.h"
#include "Business/Services/Common/ZQServiceWindow.h"
#include "Foundation/UIKit/Alert/ZQAlert.h"
#include "Foundation/Util/Request/ZQRequest.h"

using ZQServiceSettings::text;
using ZQServiceWindow::makeLabel;

namespace {

QLabel* place(QLabel* label, int left, int top) {
  label->adjustSize();
  label->move(left, top);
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
  setFixedSize(kWidth, kHeight);
  for (const char* key : {"feedback.reason1", "feedback.reason2", "feedback.reason3", "feedback.reason4", "feedback.reason5",
                          "feedback.reason6"}) {
    feedbackReason.push_back(text(key));
  }

  auto* title = makeLabel(this, text("feedback.feedback"), "#333333", 16);
  title->adjustSize();
  title->move((kWidth - title->width()) / 2, 8);
  closeBtn = new QPushButton(this);
  closeBtn->setFlat(true);
  closeBtn->setFocusPolicy(Qt::NoFocus);
  closeBtn->setStyleSheet("QPushButton { border: none; background: transparent; }");
  closeBtn->setIcon(QIcon(QPixmap::fromImage(zqPlayerImageNamed("player_dlna_close"))));
  closeBtn->setGeometry(15, 12, 12, 12);
  QObject::connect(closeBtn, &QPushButton::clicked, this, [this] { onCloseClick(); });

  for (int i = 0; i < 6; ++i) {
    auto* box = new QCheckBox(feedbackReason[i], this);
    QFont font = box->font();
    font.setPointSize(14);
    box->setFont(font);
    box->setStyleSheet("QCheckBox { color: #333333; }");
    box->adjustSize();
    box->move(128 + 160 * (i % 2), 62 + 26 * (i / 2));
    QObject::connect(box, &QCheckBox::toggled, this, [this] { onCheckClick(); });
    feedbackBtns.push_back(box);
  }
  place(makeLabel(this, "*", "red", 15), 32, 61);
  place(makeLabel(this, text("feedback.reason"), "#656565", 15), 48, 60);
  place(makeLabel(this, text("feedback.advice"), "#656565", 15), 48, 160);

  const QRect textFrame(128, 158, 344, 100);
  frameBox(this, textFrame);
  feedback = new QTextEdit(this);
  feedback->setFrameShape(QFrame::NoFrame);
  feedback->setStyleSheet("QTextEdit { color: #656565; background: transparent; font-size: 14pt; }");
  feedback->setGeometry(textFrame.adjusted(10, 4, -10, -4));

  const QRect contactFrame(128, 274, 344, 28);
  QWidget* contactBox = frameBox(this, contactFrame);
  contact = new QLineEdit(this);
  contact->setFrame(false);
  contact->setPlaceholderText(text("feedback.contact"));
  contact->setStyleSheet("QLineEdit { color: #656565; background: transparent; font-size: 14pt; }");
  contact->setGeometry(contactFrame.adjusted(10, 4, -10, -4));
  centreOn(makeLabel(this, text("feedback.contact.title"), "#656565", 15), 48, contactBox);
  QLabel* hint = place(makeLabel(this, text("feedback.contact.hint"), "rgba(101,101,101,128)", 12), 128, 306);

  cancelBtn = ZQServiceWindow::makeButton(this, text("feedback.cancel"),
                                          "QPushButton { color: #666666; background: transparent; border: 1px solid #208EFF; "
                                          "border-radius: 3px; font-size: 14pt; }");
  cancelBtn->setGeometry(250, 346, 102, 34);
  QObject::connect(cancelBtn, &QPushButton::clicked, this, [this] { onCloseClick(); });
  confirmBtn = ZQServiceWindow::makeButton(this, text("feedback.commit"), QString());
  confirmBtn->setGeometry(368, 346, 102, 34);
  QObject::connect(confirmBtn, &QPushButton::clicked, this, [this] { onConfirmClick(); });

  if (ZQServiceSettings::prefersSimplifiedChinese()) {
    centreOn(makeLabel(this, text("feedback.contact.group"), "#656565", 15), 48, cancelBtn);
    groupNumber = ZQServiceWindow::makeButton(
        this, QString::fromStdString(ZQServiceSettings::value(ZQServiceSettings::kFeedbackGroupNumberKey)),
        "QPushButton { color: #208EFF; background: transparent; border: none; font-size: 16pt; text-align: left; }");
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
  confirmBtn->setStyleSheet(QString("QPushButton { color: %1; background: %2; border: none; border-radius: 3px; font-size: 14pt; }")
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
