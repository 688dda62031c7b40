#pragma once
// The feedback form: six reasons to tick, a free text, a contact, and the submit button, which
// is live only while a reason is ticked. Submitting posts the form to the maker's feedback
// endpoint; an accepted form closes the window and says thank you.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QWidget>
#include <functional>
#include <map>
#include <string>
#include <vector>

class ZQFeedbackView : public QWidget {
 public:
  static constexpr const char* kFeedbackPath = "v1/feedback/addForPlayer";
  // The form's least size; it grows wider where its captions or reasons need more room.
  static constexpr int kWidth = 520;
  static constexpr int kHeight = 400;
  static constexpr int kCaptionLeft = 48;
  static constexpr int kFieldLeft = 128;
  static constexpr int kFieldWidth = 344;
  static constexpr int kColumnWidth = 160;
  static constexpr int kRightMargin = 48;
  static constexpr int kGap = 10;

  ZQFeedbackView();

  std::vector<QString> feedbackReason;
  const std::vector<std::string> feedbackReasonZH = {"无法播放", "声音画面不同步", "没有画面",
                                                     "程序崩溃或卡死", "没有声音", "用户体验不合理"};
  std::vector<QCheckBox*> feedbackBtns;
  QTextEdit* feedback = nullptr;
  QLineEdit* contact = nullptr;
  QPushButton* cancelBtn = nullptr;
  QPushButton* confirmBtn = nullptr;
  QPushButton* groupNumber = nullptr;  // only for Simplified Chinese
  QPushButton* closeBtn = nullptr;

  void onCloseClick();
  void onCheckClick();
  void onConfirmClick();
  void onJoinGroup();
  void updateConfirmButton();
  // The submit button's background colour as it shows now.
  QString confirmBackground() const { return confirmBackground_; }

  // The form's four fields as they are sent.
  std::map<std::string, std::string> formParameters() const;

  // Shows the thank-you after an accepted form (a modal alert unless a test replaces it).
  static std::function<void(const QString& title)>& successPresenter();

 private:
  QString confirmBackground_;
};
