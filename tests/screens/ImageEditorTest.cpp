/*
 * Tests the image crop editor. A helper builds an image in four colours so that rendered pixels
 * can be checked by quadrant. The fixture pushes an ImageEditorViewController over an empty root
 * and records the status and image of every done callback. Drags and wheel events go to the frame
 * view, and the image view's frame is read back to check pan and zoom. Background work is awaited
 * with MainQueue's waitForHandoffs before time is advanced. In these tests the crop square is 320
 * wide at y 92.
 */
#include <QTest>
#include <QWheelEvent>

#include "core/MainQueue.h"
#include "screens/ScreenTest.h"
#include "screens/compose/ImageEditorFrameView.h"
#include "screens/compose/ImageEditorRendering.h"
#include "screens/compose/ImageEditorViewController.h"
#include "toolkit/controls/TransformedImageView.h"
#include "toolkit/navigation/NavigationController.h"
#include "toolkit/overlays/ProgressHud.h"

namespace {

// Four quadrants of known colours: red top left, green top right, blue bottom left, white
// bottom right.
QImage quadrants(int width, int height) {
    // Format_RGB32 stores 0xFFRRGGBB, so the constants written here compare exactly with what
    // pixel() returns.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // With an odd size the right or bottom half is the larger one: for width 5, x values 2
            // to 4 count as right.
            const bool right = x >= width / 2, bottom = y >= height / 2;
            image.setPixel(
                x, y,
                !bottom ? (right ? 0xFF00FF00 : 0xFFFF0000) : (right ? 0xFFFFFFFF : 0xFF0000FF));
        }
    return image;
}

class ImageEditorTest : public ScreenTest {
  protected:
    // The done callback only appends, so tests can count the calls and read what each one passed.
    // Half a second of time lets the push finish before the test looks at the screen.
    void open(const QImage& source) {
        root = new ViewController;
        window->setRootViewController(root, true);
        editor = new ImageEditorViewController;
        editor->setSourceImage(source);
        editor->setDoneCallback([this](int status, const QImage& image) {
            results.push_back({status, image});
        });
        editor->reset(false);
        root->navigationController()->pushViewController(editor, false);
        advance(0.5);
    }
    QString hud() const {
        for (const ProgressHud* progress : window->findChildren<ProgressHud*>())
            if (progress->isShowing()) return progress->labelText();
        return {};
    }
    QRectF frame() const { return editor->imageView()->frameRect(); }
    // The move is split into four steps, so the frame view sees positions along the way. QPoint
    // division rounds, so a drag from x 100 to 130 passes 108, 115, 123 and 130.
    void drag(QPoint from, QPoint to) {
        QWidget* overlay = editor->frameView();
        QTest::mousePress(overlay, Qt::LeftButton, {}, from);
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(overlay, from + (to - from) * step / 4);
        QTest::mouseRelease(overlay, Qt::LeftButton, {}, to);
    }
    void wheel(QPoint at, int notches) {
        QWidget* overlay = editor->frameView();
        // Sends 120 angle-delta units per notch, one standard wheel step. The tests below expect
        // positive notches to zoom in and negative ones to zoom out.
        QWheelEvent event(at, overlay->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(overlay, &event);
    }

    // Only a visible button is clicked, because the window may hold several buttons with that
    // name. If none is visible, a failure is recorded.
    void press(const QString& name) {
        for (QPushButton* button : window->findChildren<QPushButton*>(name))
            if (button->isVisible()) return button->click();
        ADD_FAILURE() << "no visible button " << name.toStdString();
    }

    ViewController* root = nullptr;
    ImageEditorViewController* editor = nullptr;
    std::vector<std::pair<int, QImage>> results;
};

}  // namespace

// A 1000×1500 source fitted to the 320 width becomes 480 tall and is centred, with 80 above and
// below the square. The landscape case mirrors this, and a square source fills the crop exactly.
// Expected frames are written relative to the square, then moved down 92.
TEST_F(ImageEditorTest, StartPositionsCoverTheSquare) {
    struct Case {
        QSize source;
        QRectF frame;  // relative to the crop square
    };
    for (const Case& c :
         {Case{{1000, 1500}, {0, -80, 320, 480}}, Case{{1500, 1000}, {-80, 0, 480, 320}},
          Case{{800, 800}, {0, 0, 320, 320}}}) {
        const QRectF crop(0, 92, 320, 320);
        EXPECT_EQ(ImageEditorRendering::startFrame(c.source, crop), c.frame.translated(0, 92))
            << c.source.width() << "x" << c.source.height();
    }
    open(quadrants(1000, 1500));
    EXPECT_EQ(editor->cropRect(), QRectF(0, 92, 320, 320));
    EXPECT_EQ(frame(), QRectF(0, 92 - 80, 320, 480));
    EXPECT_EQ(editor->navigationItem().titleView->property("text").toString(), "图片编辑");
}

// The loading text shows while a worker builds the display copy. A 2000×1000 source shows a
// 120-wide preview at once, and after the handoff it is shown at 1024×512.
TEST_F(ImageEditorTest, TheDisplayCopyComesFromAWorkerUnderTheLoadingText) {
    open(quadrants(2000, 1000));
    EXPECT_EQ(hud(), "加载图片中...");
    // The preview shows at once: a photo this big gets a small one.
    EXPECT_EQ(editor->imageView()->image().width(), 120);
    // Lets the worker's result reach the main queue before time is advanced.
    MainQueue::shared().waitForHandoffs();
    advance(0.5);
    EXPECT_EQ(editor->imageView()->image().size(), QSize(1024, 512));
    EXPECT_EQ(hud(), QString());
}

// Calls the rendering function directly, without the screen. The output keeps the source's 400
// resolution, so each quadrant is sampled well inside its own region.
TEST_F(ImageEditorTest, RenderingAKnownPanAndZoomGivesKnownPixels) {
    const QImage source = quadrants(400, 400);
    // Zoomed 2× about the centre: the square shows the middle half, each quadrant a quarter.
    const QImage zoomed = ImageEditorRendering::newTransformedImage(
        QTransform::fromScale(2, 2), source, 0, QSizeF(320, 320), QSizeF(320, 320));
    ASSERT_EQ(zoomed.size(), QSize(400, 400));
    EXPECT_EQ(zoomed.pixel(50, 50), 0xFFFF0000u);
    EXPECT_EQ(zoomed.pixel(350, 50), 0xFF00FF00u);
    EXPECT_EQ(zoomed.pixel(50, 350), 0xFF0000FFu);
    EXPECT_EQ(zoomed.pixel(350, 350), 0xFFFFFFFFu);
    // Then moved 160 points left: the right half (green over white) fills the square.
    const QImage moved = ImageEditorRendering::newTransformedImage(
        QTransform::fromScale(2, 2) * QTransform::fromTranslate(-160, 0), source, 0,
        QSizeF(320, 320), QSizeF(320, 320));
    EXPECT_EQ(moved.pixel(20, 100), 0xFF00FF00u);
    EXPECT_EQ(moved.pixel(380, 100), 0xFF00FF00u);
    EXPECT_EQ(moved.pixel(20, 300), 0xFFFFFFFFu);
    // A landscape photo at its start: the middle square of it, as wide as the source.
    const QImage landscape = ImageEditorRendering::newTransformedImage(
        QTransform(), quadrants(600, 300), 0, QSizeF(320, 320), QSizeF(640, 320));
    ASSERT_EQ(landscape.size(), QSize(600, 600));
    EXPECT_EQ(landscape.pixel(10, 10), 0xFFFF0000u);
    EXPECT_EQ(landscape.pixel(590, 590), 0xFFFFFFFFu);
    // The rendered image carries no text metadata.
    EXPECT_TRUE(landscape.text().isEmpty());
}

// Done shows the processing text and blocks touches until the worker finishes. The callback then
// runs exactly once, with status 1 and an 800×800 image, and the editor pops back to root.
TEST_F(ImageEditorTest, DoneRendersOnAWorkerAndCallsBackOnce) {
    open(quadrants(800, 400));
    MainQueue::shared().waitForHandoffs();
    press("doneBtn");
    EXPECT_EQ(hud(), "处理中...");
    EXPECT_FALSE(editor->acceptsTouches());
    EXPECT_TRUE(results.empty());
    MainQueue::shared().waitForHandoffs();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].first, 1);
    EXPECT_EQ(results[0].second.size(), QSize(800, 800));
    advance(0.5);
    EXPECT_EQ(screen(), root);
}

// Close calls back immediately with status 0 and a null image.
TEST_F(ImageEditorTest, CloseReportsNothingChosen) {
    open(quadrants(400, 400));
    press("closeBtn");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].first, 0);
    EXPECT_TRUE(results[0].second.isNull());
}

// The frame starts at x -80. A 30-point drag moves it to -50. Dragging 100 further right would put
// it at +50 and open a gap, so it snaps to 0, and the 60-point move down snaps the top back to 92.
TEST_F(ImageEditorTest, ADragThatOpensAGapSnapsBackToTheSquaresEdge) {
    open(quadrants(1500, 1000));  // 480 × 320, 80 to spare on each side
    drag(QPoint(100, 200), QPoint(130, 200));
    EXPECT_NEAR(frame().left(), -50, 0.5);
    drag(QPoint(100, 200), QPoint(200, 260));  // too far right, and down
    EXPECT_NEAR(frame().left(), 0, 0.01);
    EXPECT_NEAR(frame().top(), 92, 0.01);
    EXPECT_EQ(editor->gestureCount(), 0u);
}

// Three notches out take the scale below 1. After 0.25 s the pinch ends and a spring-back runs
// with touches blocked, reaching exactly 1 by 0.5 s. Fifteen notches in overshoot 10, and the
// scale springs back to 10, making the frame 3200 wide.
TEST_F(ImageEditorTest, ZoomSpringsBackIntoOneToTenWhenTheGestureEnds) {
    open(quadrants(1000, 1000));
    const QPoint centre(160, 252);
    wheel(centre, -3);  // out, below the start size
    EXPECT_LT(editor->scale(), 1);
    advance(0.25);  // the wheel's pinch ends: the spring back starts
    EXPECT_FALSE(editor->acceptsTouches());
    advance(0.25);
    EXPECT_DOUBLE_EQ(editor->scale(), 1);
    EXPECT_NEAR(frame().width(), 320, 0.01);
    // The intersection equals the crop only when the frame contains the whole crop square.
    EXPECT_TRUE(editor->frameView()->cropRect().intersected(frame()) ==
                editor->frameView()->cropRect());
    EXPECT_TRUE(editor->acceptsTouches());

    for (int i = 0; i < 15; ++i)
        wheel(centre, 1);  // 1.2^15 ≈ 15
    EXPECT_GT(editor->scale(), 10);
    advance(0.5);
    EXPECT_NEAR(editor->scale(), 10, 1e-9);
    EXPECT_NEAR(frame().width(), 3200, 0.01);
}

TEST_F(ImageEditorTest, ADoubleTapBringsTheStartBackIn025Seconds) {
    open(quadrants(1500, 1000));
    drag(QPoint(100, 200), QPoint(150, 200));
    ASSERT_NE(frame().left(), -80);
    QWidget* overlay = editor->frameView();
    // Two clicks 0.1 s and about two points apart count as a double tap. The 0.25 s animation is
    // still running at 0.1 s and has finished by 0.3 s.
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(160, 250));
    advance(0.1);
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(162, 251));
    advance(0.1);
    EXPECT_NE(frame().left(), -80);  // on its way
    advance(0.2);
    EXPECT_EQ(frame(), QRectF(-80, 92, 480, 320));
}

TEST_F(ImageEditorTest, TheOverlayIsClearOnlyInsideTheSquare) {
    open(quadrants(400, 400));
    const QImage& mask = editor->frameView()->mask();
    // The mask is sampled at twice the point coordinates, so it is drawn at a scale of 2. Point
    // (10, 10) lies outside the square and is opaque; point (160, 252) is the square's centre and
    // is clear.
    EXPECT_EQ(qAlpha(mask.pixel(10 * 2, 10 * 2)), 255);
    EXPECT_EQ(qAlpha(mask.pixel(160 * 2, 252 * 2)), 0);
}
