// The layer stack on real widgets: layer order and size, the backdrop picture's frame, aspect
// fitting of the video, the render size told to the engine box, clicks falling through empty
// layers, drops handed to the delegate, the canvas painting once it has a colour, and the engine's
// drawing reaching the screen upright and only when the engine asks for it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPushButton>
#include <QUrl>

#include "Business/Player/UIManager/ZQPlayerUIManager.h"
#include "Business/Player/tests/ZQEngineBoxInterfaceStub.h"
#include "Corvex/CXRenderView.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "PlayerTestSupport.h"

namespace {

class Environment : public ::testing::Environment {
 public:
  void SetUp() override { playerTestSetUpProcess("player_layer_stack_test"); }
};
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new Environment);

void expectRect(const QRectF& actual, const QRectF& expected, const std::string& what) {
  EXPECT_NEAR(actual.x(), expected.x(), 0.05) << what;
  EXPECT_NEAR(actual.y(), expected.y(), 0.05) << what;
  EXPECT_NEAR(actual.width(), expected.width(), 0.05) << what;
  EXPECT_NEAR(actual.height(), expected.height(), 0.05) << what;
}

TEST(PlayerCanvasGeometry, AspectFitIsTheLargestCentredRectangleOfTheVideo) {
  struct Case {
    QSizeF video;
    QSizeF view;
    QRectF expected;
  };
  const std::vector<Case> cases = {
      {{1920, 1080}, {1000, 500}, {55.5556, 0, 888.8889, 500}},   // wide view: bars left and right
      {{640, 480}, {1000, 500}, {166.6667, 0, 666.6667, 500}},    // 4:3
      {{1920, 1080}, {1000, 1000}, {0, 218.75, 1000, 562.5}},     // tall view: bars above and below
      {{1000, 500}, {1000, 500}, {0, 0, 1000, 500}},              // exact fit
      {{1080, 1920}, {960, 540}, {328.125, 0, 303.75, 540}},      // portrait video
      {{0, 0}, {800, 600}, {0, 0, 800, 600}},                     // no video size yet: fill
      {{1920, 1080}, {0, 0}, {0, 0, 0, 0}},                       // no room
  };
  for (const auto& c : cases) {
    const std::string what = std::to_string(c.video.width()) + "x" + std::to_string(c.video.height()) + " in " +
                             std::to_string(c.view.width()) + "x" + std::to_string(c.view.height());
    expectRect(ZQPlayerCanvasView::aspectFitRect(c.video, c.view), c.expected, what);
  }
  for (double unusable : std::initializer_list<double>{0.0, -1.0, std::nan(""), INFINITY}) {
    expectRect(ZQPlayerCanvasView::aspectFitRect(unusable, {400, 300}), {0, 0, 400, 300}, "unusable aspect");
  }
}

TEST(PlayerUIManagerGeometry, BackdropPictureHangsBelowTheBottomAtItsAspect) {
  const QSizeF picture(729, 179);
  struct Case {
    QSizeF container;
    QRectF expected;
  };
  const std::vector<Case> cases = {
      {{960, 540}, {0, 610 - 960 / (729.0 / 179.0), 960, 960 / (729.0 / 179.0)}},
      {{500, 281}, {-114.5, 351 - 179, 729, 179}},  // never narrower than the picture itself
  };
  for (const auto& c : cases) {
    expectRect(ZQPlayerUIManager::backgroundImageRect(c.container, picture), c.expected,
               std::to_string(c.container.width()));
  }
}

class RecordingEngine : public ZQEngineBoxInterfaceStub {
 public:
  void resize(double width, double height) override { sizes.emplace_back(width, height); }
  std::vector<QSizeF> sizes;
};

// The layers live in a child of a shown window, so that resizes reach them at once.
class LayerStackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(1600, 1000);
    window.show();
    container.resize(960, 540);
    stack.setupLayers(&container);
    stack.videoLayout->id = "layer-stack";
    container.show();
    ASSERT_TRUE(spinUntil([&] { return container.isVisible(); }));
  }
  QWidget window;
  QWidget& container = *new QWidget(&window);
  ZQPlayerUIManager stack;
};

TEST_F(LayerStackTest, TheLayersBottomToTopFillTheContainer) {
  std::vector<QWidget*> expected = {stack.backdropLayout(), stack.backgroundImageView(), stack.videoLayout,
                                    stack.audioCoverLayout, stack.videoLoadingLayout, stack.videoSnapshotLayout, stack.attachLayout,
                                    stack.flipLayout};
  std::vector<QWidget*> actual;
  for (QObject* child : container.children()) {
    if (child->isWidgetType()) actual.push_back(static_cast<QWidget*>(child));
  }
  EXPECT_EQ(actual, expected);
  EXPECT_TRUE(stack.audioCoverLayout->isHidden()) << "the sound-only picture waits for a sound-only medium";

  container.resize(1200, 700);
  for (QWidget* layer : {stack.backdropLayout(), static_cast<QWidget*>(stack.videoLayout),
                         static_cast<QWidget*>(stack.attachLayout), static_cast<QWidget*>(stack.flipLayout)}) {
    EXPECT_EQ(layer->geometry(), QRect(0, 0, 1200, 700));
  }
  EXPECT_EQ(stack.backgroundImageView()->geometry(),
            ZQPlayerUIManager::backgroundImageRect({1200, 700}, {729, 179}).toAlignedRect());
  EXPECT_EQ(stack.attachLayout->topShadow()->geometry(), QRect(0, 0, 1200, 26));
  EXPECT_EQ(stack.attachLayout->bottomShadow()->geometry(), QRect(0, 640, 1200, 60));
  EXPECT_FALSE(stack.attachLayout->topShadow()->pixmap().isNull()) << "shadow images ship with the player";
}

TEST_F(LayerStackTest, ShowsTheBackdropWhileTheCanvasHasNoColour) {
  EXPECT_FALSE(stack.videoLayout->isVisible());
  const QImage shot = container.grab().toImage();
  EXPECT_EQ(shot.pixelColor(480, 200), QColor(ZQPlayerUIManager::kBackdropColor));
  // The picture's glow, low in the middle, is lighter and bluer than the plain backdrop.
  const QColor glow = shot.pixelColor(480, 470);
  EXPECT_GT(glow.blue(), QColor(ZQPlayerUIManager::kBackdropColor).blue() + 10);
}

TEST_F(LayerStackTest, RenderViewIsFittedAndItsSizeGoesToTheEngineBox) {
  auto engine = std::make_shared<RecordingEngine>();
  ZQDelegateManager::registerListener<ZQPlayerEngineBoxInterface>(engine, std::string("layer-stack"));
  ZQPlayerCanvasView& canvas = *stack.videoLayout;
  canvas.setBackgroundColor(Qt::black);
  container.resize(1000, 500);

  QPointer<QWidget> first = new QWidget;
  canvas.addSubview(first);
  QPointer<QWidget> second = new QWidget;
  canvas.addSubview(second);
  ASSERT_TRUE(spinUntil([&] { return first.isNull(); })) << "the replaced render view goes";
  EXPECT_EQ(canvas.renderSubview(), second.data());
  const QRect wide = ZQPlayerCanvasView::aspectFitRect(16.0 / 9.0, {1000, 500}).toAlignedRect();
  EXPECT_EQ(second->geometry(), wide);
  EXPECT_EQ(second->width(), 890);

  canvas.videoAspect = 4.0 / 3.0;
  EXPECT_EQ(second->geometry(), wide) << "the field alone reshapes nothing";
  canvas.updateVideoConstraints();
  EXPECT_EQ(second->geometry(), ZQPlayerCanvasView::aspectFitRect(4.0 / 3.0, {1000, 500}).toAlignedRect());

  engine->sizes.clear();
  container.resize(800, 800);
  ASSERT_FALSE(engine->sizes.empty());
  EXPECT_EQ(engine->sizes.back(), QSizeF(second->size()));
  EXPECT_EQ(second->geometry(), QRect(0, 100, 800, 600));
}

TEST_F(LayerStackTest, ClicksPassThroughEmptyLayersToTheControlsBelow) {
  auto* button = new QPushButton("control", stack.attachLayout);
  button->setGeometry(100, 400, 80, 30);
  button->show();
  auto* notice = new QLabel("notice", stack.flipLayout);
  notice->setGeometry(300, 100, 120, 40);
  notice->show();
  QApplication::processEvents();

  EXPECT_EQ(container.childAt(120, 410), button) << "the empty drop layer above lets the click through";
  EXPECT_EQ(container.childAt(320, 110), notice);
  QWidget* empty = container.childAt(480, 200);
  EXPECT_NE(empty, stack.flipLayout.data());
  EXPECT_NE(empty, stack.attachLayout.data());
  EXPECT_NE(empty, stack.videoSnapshotLayout.data());

  notice->hide();
  QApplication::processEvents();
  EXPECT_NE(container.childAt(320, 110), stack.flipLayout.data()) << "a hidden child takes nothing";
}

class RecordingDropTarget : public ZQPlayerFilpLayoutViewDelegate {
 public:
  int draggingEntered(const QMimeData& data) override { return data.hasUrls() ? kDragOperationCopy : kDragOperationNone; }
  bool performDragOperation(const QMimeData& data) override {
    for (const QUrl& url : data.urls()) dropped.push_back(url.toLocalFile().toStdString());
    return data.hasUrls();
  }
  std::vector<std::string> dropped;
};

TEST_F(LayerStackTest, DropsAnywhereGoToTheDelegateAndAreRefusedWithoutOne) {
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile("/tmp/a.mp4"), QUrl::fromLocalFile("/tmp/b.mkv")});
  QMimeData text;
  text.setText("not a file");
  const auto enter = [&](const QMimeData& data) {
    QDragEnterEvent event(QPoint(480, 270), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&container, &event);
    return event.isAccepted() && event.dropAction() == Qt::CopyAction;
  };
  const auto drop = [&](const QMimeData& data) {
    QDropEvent event(QPointF(480, 270), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&container, &event);
    return event.isAccepted();
  };

  EXPECT_FALSE(enter(files)) << "no delegate: no drop offered";
  EXPECT_FALSE(drop(files));

  auto target = std::make_shared<RecordingDropTarget>();
  stack.flipLayout->delegate = target;
  EXPECT_TRUE(enter(files));
  EXPECT_FALSE(enter(text));
  EXPECT_TRUE(drop(files));
  EXPECT_EQ(target->dropped, (std::vector<std::string>{"/tmp/a.mp4", "/tmp/b.mkv"}));

  target.reset();
  EXPECT_FALSE(enter(files)) << "the delegate went away";
}

TEST_F(LayerStackTest, CanvasPaintsItsColourOnceTheEngineBoxGivesOne) {
  stack.videoLayout->setBackgroundColor(Qt::black);
  ASSERT_TRUE(spinUntil([&] { return stack.videoLayout->isVisible(); }));
  const QImage frame = stack.videoLayout->grabFrame();
  ASSERT_FALSE(frame.isNull());
  EXPECT_EQ(frame.pixelColor(frame.width() / 2, frame.height() / 2), QColor(Qt::black));
  stack.videoLayout->setBackgroundColor(Qt::transparent);
  EXPECT_FALSE(stack.videoLayout->isVisible());
}

// The engine's drawer paints the upper half red and the lower half blue (GL rows run bottom up).
TEST_F(LayerStackTest, TheEngineDrawsWhenItAsksAndItsPictureIsUpright) {
  ZQPlayerCanvasView& canvas = *stack.videoLayout;
  const auto view = canvas.renderView();
  int draws = 0;
  view->setDrawer([&] {
    ++draws;
    QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
    const Corvex::CXPixelSize size = view->sizeInPixels();
    gl->glBindFramebuffer(GL_FRAMEBUFFER, view->framebufferObject());
    gl->glEnable(GL_SCISSOR_TEST);
    gl->glScissor(0, size.height / 2, size.width, size.height - size.height / 2);
    gl->glClearColor(1, 0, 0, 1);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    gl->glScissor(0, 0, size.width, size.height / 2);
    gl->glClearColor(0, 0, 1, 1);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    gl->glDisable(GL_SCISSOR_TEST);
  });
  view->setHasPicture();  // as the engine does once its medium has a picture
  canvas.setBackgroundColor(Qt::black);
  ASSERT_TRUE(spinUntil([&] { return canvas.isVisible() && draws > 0; }));
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  const int drawn = draws;
  // A layer above repaints (the controls change): the frame on screen is reused, not drawn again.
  stack.attachLayout->repaint();
  stack.flipLayout->repaint();
  EXPECT_EQ(draws, drawn);
  view->requestRedraw();
  EXPECT_TRUE(spinUntil([&] { return draws > drawn; })) << "the engine's redraw reaches its drawer";

  for (const QImage& shot : {canvas.grabFrame(), container.grab().toImage()}) {
    ASSERT_FALSE(shot.isNull());
    const int x = shot.width() / 2;
    EXPECT_EQ(shot.pixelColor(x, shot.height() / 4), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(x, shot.height() * 3 / 4), QColor(Qt::blue));
  }
  view->setDrawer(nullptr);
}

}  // namespace
