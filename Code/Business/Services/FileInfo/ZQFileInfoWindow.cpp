#include "Business/Services/FileInfo/ZQFileInfoWindow.h"

#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <mutex>

#include "Business/Player/UIManager/ZQPlayerImages.h"
#include "Business/Services/Common/ZQServiceSettings.h"
#include "Business/Services/Common/ZQServiceWindow.h"
#include "Business/Services/FileInfo/ZQFileInfoTableView.h"
#include "Foundation/UIKit/Scene/ZQSceneRegistry.h"

namespace {

// The content's own geometry: close button, title and list, laid out on every resize.
class ZQFileInfoContentView : public QWidget {
 public:
  ZQFileInfoViewController* owner = nullptr;

 protected:
  void resizeEvent(QResizeEvent*) override {
    if (!owner) return;
    owner->closeButton->setGeometry(11, 11, 10, 10);
    owner->titleLabel->setGeometry(0, 16 - 9, width(), 18);
    owner->tableContainerView->setGeometry(0, 32, ZQFileInfoWindowController::kWidth, std::max(0, height() - 32 - 15));
    owner->tableView->setFixedWidth(ZQFileInfoWindowController::kWidth);
  }
};

}  // namespace

void ZQFileInfoWindowController::registerScene() {
  static std::once_flag once;
  std::call_once(once, [] {
    ZQSceneRegistry::registerScene(kSceneIdentifier,
                                   ZQScene{[] { return std::make_shared<ZQFileInfoWindowController>(); },
                                           [] { return std::make_shared<ZQFileInfoViewController>(); }});
  });
}

void ZQFileInfoWindowController::windowDidLoad() {
  ZQWindowController::windowDidLoad();
  ZQServiceWindow::setUp(window(), QSize(kWidth, kHeight), true, true);
  if (QWidget* w = window()) {
    w->setObjectName("ZQFileInfoWindow");
    // Escape closes the window as its close button does.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), w);
    escape->setContext(Qt::WindowShortcut);
    std::weak_ptr<ZQWindowController> weak = weak_from_this();
    QObject::connect(escape, &QShortcut::activated, w, [weak] {
      auto self = weak.lock();
      if (!self) return;
      if (auto content = std::dynamic_pointer_cast<ZQFileInfoViewController>(self->contentViewController()))
        content->closeButtonDidClicked();
    });
  }
}

void ZQFileInfoWindowController::setWillClose(std::function<void()> block) {
  ZQWindowController::setWillClose(block);
  if (auto content = std::dynamic_pointer_cast<ZQFileInfoViewController>(contentViewController())) content->willClose = block;
}

void ZQFileInfoViewController::viewDidLoad() {
  auto* content = new ZQFileInfoContentView;
  content->owner = this;
  QWidget* root = view();
  root->setObjectName("ZQFileInfoView");
  root->setAttribute(Qt::WA_StyledBackground);
  root->setStyleSheet("#ZQFileInfoView { background: white; border: 1px solid rgba(0,0,0,51); border-radius: 3px; }");
  content->setParent(root);
  closeButton = new QPushButton(content);
  closeButton->setFlat(true);
  closeButton->setFocusPolicy(Qt::NoFocus);
  closeButton->setIcon(QIcon(QPixmap::fromImage(zqPlayerImageNamed("fileinfo_close"))));
  closeButton->setIconSize(QSize(10, 10));
  closeButton->setStyleSheet("QPushButton { border: none; background: transparent; }");
  QObject::connect(closeButton, &QPushButton::clicked, content, [this] { closeButtonDidClicked(); });
  titleLabel = ZQServiceWindow::makeLabel(content, ZQServiceSettings::text("fileinfo.title"), "#000000", 12, true);
  titleLabel->setAlignment(Qt::AlignCenter);
  // The full-width title lies over the close button: clicks pass through it to the button or the background.
  titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
  closeButton->setObjectName("fileInfoCloseButton");
  closeButton->raise();
  tableContainerView = new QScrollArea(content);
  tableContainerView->setFrameShape(QFrame::NoFrame);
  tableContainerView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  tableContainerView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  tableContainerView->setStyleSheet("QScrollArea { background: transparent; } QScrollArea > QWidget > QWidget { background: transparent; }");
  tableView = new ZQFileInfoTableView;
  tableContainerView->setWidget(tableView);
  tableContainerView->setWidgetResizable(true);
  // The content fills the root view.
  class Fill : public QObject {
   public:
    Fill(QWidget* root, QWidget* child) : QObject(root), child_(child) {}
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Resize) child_->setGeometry(child_->parentWidget()->rect());
      return false;
    }
    QWidget* child_;
  };
  root->installEventFilter(new Fill(root, content));
}

void ZQFileInfoViewController::closeButtonDidClicked() {
  // A copy: closing the window clears the field while the closure runs.
  if (auto block = willClose) block();
}
