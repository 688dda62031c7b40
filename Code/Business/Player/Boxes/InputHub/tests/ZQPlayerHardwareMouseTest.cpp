// Mouse events: each operation the window controller calls relays one message with the same
// event, to every listener of the window and to no other window.
#include <QEnterEvent>
#include <QMouseEvent>

#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "InputHubTestSupport.h"

namespace {

using Journal = std::vector<std::string>;

QMouseEvent mouseEvent(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held) {
  return QMouseEvent(type, QPointF(20, 30), QPointF(20, 30), QPointF(220, 230), button, held, Qt::NoModifier);
}

}  // namespace

TEST_F(InputHubTest, EveryMouseOperationRelaysItsMessageWithTheEvent) {
  HubWindow a("101", "A");
  HubWindow b("202", "B");
  auto first = a.addListener("1");
  auto second = a.addListener("2");
  b.addListener("b");
  auto hub = ZQDelegateManager::first<ZQPlayerHardwareInterface>(a.id);
  ASSERT_NE(hub, nullptr);

  struct Case {
    std::string message;
    std::function<void(ZQPlayerHardwareInterface&, QEvent*&)> call;
  };
  const std::vector<Case> cases = {
      {"leftMouseDown", [](auto& h, QEvent*& sent) {
         static auto e = mouseEvent(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
         sent = &e;
         h.leftMouseDown(e);
       }},
      {"leftMouseUp", [](auto& h, QEvent*& sent) {
         static auto e = mouseEvent(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
         sent = &e;
         h.leftMouseUp(e);
       }},
      {"rightMouseDown", [](auto& h, QEvent*& sent) {
         static auto e = mouseEvent(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton);
         sent = &e;
         h.rightMouseDown(e);
       }},
      {"rightMouseUp", [](auto& h, QEvent*& sent) {
         static auto e = mouseEvent(QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton);
         sent = &e;
         h.rightMouseUp(e);
       }},
      {"mouseEntered", [](auto& h, QEvent*& sent) {
         static QEnterEvent e(QPointF(1, 1), QPointF(1, 1), QPointF(201, 201));
         sent = &e;
         h.mouseEntered(e);
       }},
      {"mouseExited", [](auto& h, QEvent*& sent) {
         static QEvent e(QEvent::Leave);
         sent = &e;
         h.mouseExited(e);
       }},
      {"mouseMoved", [](auto& h, QEvent*& sent) {
         static auto e = mouseEvent(QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
         sent = &e;
         h.mouseMoved(e);
       }},
      {"mouseDragged", [](auto& h, QEvent*& sent) {
         static auto e = mouseEvent(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
         sent = &e;
         h.mouseDragged(e);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    hubJournal().clear();
    QEvent* sent = nullptr;
    c.call(*hub, sent);
    EXPECT_EQ(hubJournal(), (Journal{"1:" + c.message, "2:" + c.message}));
    EXPECT_EQ(first->lastEvent, sent);
    EXPECT_EQ(second->lastEvent, sent);
  }
}

TEST_F(InputHubTest, MouseEventsAreDroppedWhenTheBoxManagerIsGone) {
  HubWindow a("101", "A");
  a.addListener("a");
  auto hub = a.hub();
  a.boxManager.reset();
  auto press = mouseEvent(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
  hub->leftMouseDown(press);
  EXPECT_EQ(hubJournal(), Journal{});
}
