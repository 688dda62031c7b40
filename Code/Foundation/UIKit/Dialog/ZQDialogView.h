#pragma once
// The dialog's content: a bold title, a message of up to two lines, a smaller detail of up to
// three lines, a left (cancel) and a right (confirm) button, on black.
#include <QWidget>
#include <functional>

class ZQTextField;
class ZQButton;

class ZQDialogView : public QWidget {
  Q_OBJECT
 public:
  explicit ZQDialogView(QWidget* parent = nullptr);

  std::function<void()> onCancel;
  std::function<void()> onConfim;

  ZQTextField* title();
  ZQTextField* message();
  ZQTextField* detail();
  ZQButton* leftButton();
  ZQButton* rightButton();

  void configure(const QString& title, const QString& message, const QString& detail, double height, double width,
                 const QString& leftTitle, const QString& rightTitle, std::function<void()> onCancel,
                 std::function<void()> onConfirm);

  void onLeftClick(ZQButton* sender);
  void onRightClick(ZQButton* sender);

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  void applyLayout();
  ZQTextField* makeText(const QFont& font, const QColor& color, int lines, bool wordWrap);

  ZQTextField* title_ = nullptr;
  ZQTextField* message_ = nullptr;
  ZQTextField* detail_ = nullptr;
  ZQButton* leftButton_ = nullptr;
  ZQButton* rightButton_ = nullptr;
};
