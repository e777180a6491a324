// The tour through writing secrets: a background secret, a photo secret (a sample photo through
// the picker and the editor), the who-sees panel, a publish that fails, and both new secrets
// in the timeline after a refresh.
#include <QApplication>
#include <QDir>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadialGradient>
#include <QTcpSocket>
#include <QTimer>
#include <QWheelEvent>

#include "app/AppDelegate.h"
#include "app/Tour.h"
#include "model/Feed.h"
#include "net/NetWorkEngine.h"
#include "panels/ShareBlurView.h"
#include "screens/compose/ImageEditorFrameView.h"
#include "screens/compose/ImageEditorViewController.h"
#include "screens/compose/PublishSecretViewController.h"
#include "screens/feed/MainViewController.h"
#include "toolkit/animation/FadeAnimation.h"
#include "toolkit/controls/KeyboardEmulator.h"
#include "toolkit/controls/TextView.h"
#include "toolkit/lists/RefreshControl.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/navigation/ImagePickerController.h"
#include "toolkit/navigation/NavigationBar.h"
#include "toolkit/navigation/NavigationController.h"
#include "toolkit/navigation/PhoneWindow.h"
#include "toolkit/overlays/ActionSheet.h"
#include "toolkit/overlays/ProgressHud.h"

namespace {

// Written on the background secret and looked for again, by exact match, in the timeline's feeds
// in the last step, so both uses must stay this one value.
const QString kBackgroundText = QStringLiteral("今天终于鼓起勇气，把那封信寄出去了");
// Like the background text: written on the photo secret, then matched exactly in the refreshed
// timeline.
const QString kPhotoText = QStringLiteral("海边的黄昏，只想分享给你们");
// 140 characters, the most a secret takes.
const QString kLongText = QStringLiteral("有些话只敢在这里说出口，").repeated(12).left(140);

// A sample photo, as a phone camera would give one: a 1600 × 1200 sunset over the sea.
QString writeSamplePhoto(const QDir& directory) {
    // The sky takes rows 0 to 699 and the sea rows 700 to 1199, so the two fills cover the whole
    // 1600 × 1200 picture between them.
    QImage photo(1600, 1200, QImage::Format_RGB32);
    QPainter painter(&photo);
    QLinearGradient sky(0, 0, 0, 700);
    sky.setColorAt(0, QColor(0x3B, 0x2A, 0x6E));
    sky.setColorAt(0.6, QColor(0xF0, 0x7A, 0x6A));
    sky.setColorAt(1, QColor(0xFF, 0xC8, 0x7A));
    painter.fillRect(0, 0, 1600, 700, sky);
    // The sun is centred at y 690 with radius 170, so it spans rows 520 to 860; its gradient fades
    // to alpha 0 at the rim, so it has a soft edge.
    QRadialGradient sun(QPointF(800, 690), 170);
    sun.setColorAt(0, QColor(0xFF, 0xF2, 0xC0));
    sun.setColorAt(1, QColor(0xFF, 0xB0, 0x60, 0));
    painter.setBrush(sun);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(800, 690), 170, 170);
    // The sea is painted after the sun, which hides the sun's part below row 700 and leaves a half
    // disc sitting on the horizon.
    QLinearGradient sea(0, 700, 0, 1200);
    sea.setColorAt(0, QColor(0x2E, 0x4A, 0x7A));
    sea.setColorAt(1, QColor(0x10, 0x1E, 0x3A));
    painter.fillRect(0, 700, 1600, 500, sea);
    // The reflection lines use a half-transparent pen (alpha 120) 4 pixels wide.
    painter.setPen(QPen(QColor(255, 220, 160, 120), 4));
    // Each line is 35 pixels lower and 16 pixels wider than the one before. For i = 0 the line
    // runs from x 700 to 900 at y 730; for i = 11 it runs from 612 to 988 at y 1115.
    for (int i = 0; i < 12; ++i)
        painter.drawLine(700 - i * 8, 730 + i * 35, 900 + i * 8, 730 + i * 35);
    painter.end();
    const QString path = directory.filePath(QStringLiteral("sample-photo.jpg"));
    // The photo is saved as JPEG at quality 90 in the tour's directory, and that path is what the
    // picker hands out.
    photo.save(path, "JPEG", 90);
    return path;
}

// The window is taken to be the PhoneWindow. The result is null whenever the top screen is not the
// compose screen, so every helper below accepts null.
PublishSecretViewController* composeOn(QWidget* window) {
    auto* phone = static_cast<PhoneWindow*>(window);
    return qobject_cast<PublishSecretViewController*>(phone->topViewController());
}

// Only a HUD that is showing and whose label matches the text exactly counts; hidden HUDs left in
// the window are skipped. It needs nothing but the window, so lambdas that capture only the window
// can use it.
bool windowHudShows(QWidget* window, const QString& text) {
    for (const ProgressHud* hud : window->findChildren<ProgressHud*>())
        if (hud->isShowing() && hud->labelText() == text) return true;
    return false;
}

// Returns null for a null compose screen, so write and clearAndLeave do nothing when compose is
// not on top.
TextView* textOf(PublishSecretViewController* compose) {
    return compose ? compose->findChild<TextView*>(QStringLiteral("pubTextView")) : nullptr;
}

// Types as a person would: the view takes the focus and the input method commits the text.
void write(PublishSecretViewController* compose, const QString& text) {
    TextView* view = textOf(compose);
    if (!view) return;
    view->setFocus();
    // The focus comes first, then one commit event hands over the whole string at once, as an
    // input method does after composing.
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(view, &commit);
}

// Selects everything, deletes it and taps the picture, which ends the editing.
void clearAndLeave(PublishSecretViewController* compose) {
    TextView* view = textOf(compose);
    if (!view) return;
    // Everything is selected first, so a single backspace removes all the text, however long it
    // is.
    view->selectAll();
    QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(view, &backspace);
    // Editing is ended through the screen itself, not by a click on the picture.
    compose->keyboardMiss();
}

// The bar has come up to where the phone's keyboard begins.
bool typingSettled(PublishSecretViewController* compose) {
    // The comparison is exact, so while the bar is still animating this stays false. The step
    // therefore waits until the bar's bottom edge lies exactly on the top of the emulated
    // keyboard.
    QWidget* bar = compose ? compose->findChild<QWidget*>(QStringLiteral("bottonView")) : nullptr;
    return bar && textOf(compose) &&
           bar->y() == PhoneWindow::kHeight - NavigationBar::kHeight -
                           KeyboardEmulator::kKeyboardHeight - bar->height();
}

bool placeholderShows(PublishSecretViewController* compose) {
    auto* placeholder =
        compose ? compose->findChild<QLabel*>(QStringLiteral("placeHolderLabel")) : nullptr;
    // Only a fully shown placeholder (alpha exactly 1.0) counts, so a fade still running keeps the
    // step waiting.
    return placeholder && alphaOf(placeholder) == 1.0;
}

// Bar buttons live in the navigation bar, not in their screen.
void press(QWidget* window, const QString& name) {
    // Buttons with the same name can be in the window more than once. Only the first visible one
    // is clicked, and if none is visible nothing happens.
    for (QPushButton* button : window->findChildren<QPushButton*>(name))
        if (button->isVisible()) {
            button->click();
            return;
        }
}

bool timelineShows(const QString& text) {
    // The check reads the shared timeline's loaded feeds, not the rows on screen.
    for (const auto& feed : MainViewController::sharedInstance().feedDataArray())
        if (feed->contentStr == text) return true;
    return false;
}

}  // namespace

void Tour::addComposeSteps() {
    // The window is captured by value into the lambdas below, which run later, once the tour
    // reaches each step.
    QWidget* window = delegate_.window();
    // The photo is written once, when the steps are added, not when the photo step runs.
    const QString photo = writeSamplePhoto(directory_);
    // From here on, every pick through the image picker returns this file without opening a
    // dialog.
    ImagePickerController::setFileChooser([photo](QWidget*) { return photo; });
    auto openCompose = [this] { MainViewController::sharedInstance().rightBarBtnAction(); };
    // Used as the ready check: openCompose waits until the timeline is back, for example after a
    // publish has closed the compose screen.
    auto onTimeline = [this] { return onScreen("MainViewController"); };
    step(
        QStringLiteral("compose"), openCompose,
        [this] { return onScreen("PublishSecretViewController"); }, onTimeline);
    step(
        QStringLiteral("compose-background-changed"),
        [window] {
            if (PublishSecretViewController* compose = composeOn(window)) {
                // The index is set to 3 and the change is pressed once. The reached check expects
                // 4, so the change must move the index on by exactly one.
                compose->setIndex(3);
                compose->changeBottonImgAction();
            }
        },
        [window] { return composeOn(window) && composeOn(window)->index() == 4; });
    step(
        QStringLiteral("compose-who-sees"), [this] { click(QStringLiteral("whoSeeBtn")); },
        [window] {
            for (ShareBlurView* overlay : window->findChildren<ShareBlurView*>())
                if (overlay->isVisible() && overlay->blurType() == ShareBlurView::kWhoSeeSecret)
                    return true;
            return false;
        });
    step(
        QStringLiteral("compose-background-text"),
        [window] {
            // Every blur overlay is removed, including the who-sees panel from the step before.
            // The reached check also waits until none is left.
            for (ShareBlurView* overlay : window->findChildren<ShareBlurView*>())
                overlay->removeFromSuperview();
            write(composeOn(window), kBackgroundText);
        },
        [window] {
            return typingSettled(composeOn(window)) &&
                   window->findChildren<ShareBlurView*>().isEmpty();
        });
    step(
        QStringLiteral("compose-background-published"),
        [window] { press(window, QStringLiteral("sendBtn")); },
        [window] { return windowHudShows(window, QStringLiteral("发表成功,审核中...")); });
    step(
        QStringLiteral("compose-again"), openCompose,
        [this] { return onScreen("PublishSecretViewController"); }, onTimeline);
    // The longest text a secret takes, then the text cleared and left: the placeholder is back.
    step(
        QStringLiteral("compose-long-text"), [window] { write(composeOn(window), kLongText); },
        [window] {
            // The dereference is reached only when typingSettled has returned true, which needs
            // textOf to be non-null.
            return typingSettled(composeOn(window)) &&
                   textOf(composeOn(window))->text() == kLongText;
        });
    step(
        QStringLiteral("compose-text-cleared"), [window] { clearAndLeave(composeOn(window)); },
        [window] { return placeholderShows(composeOn(window)); });
    // As on a phone with a camera: the choice sheet first, then the album.
    step(
        QStringLiteral("compose-photo-sheet"),
        [this] {
            // With a camera reported, the photo button offers the choice sheet rather than going
            // straight to the album.
            ImagePickerController::setCameraAvailable(true);
            click(QStringLiteral("photoBtn"));
        },
        [window] {
            auto* sheet = window->findChild<ActionSheet*>(QStringLiteral("photoSheet"));
            return sheet && sheet->isVisible();
        });
    step(
        QStringLiteral("photo-editor"),
        [window] {
            // The camera is switched off again before the album entry (index 1) is chosen, so the
            // settings change stays inside the sheet step.
            ImagePickerController::setCameraAvailable(false);
            if (auto* sheet = window->findChild<ActionSheet*>(QStringLiteral("photoSheet")))
                sheet->clickButtonAtIndex(1);  // "相册"
        },
        [this, window] {
            // The editor being on top is not enough: the step also waits until the loading HUD has
            // gone, so the photo is in place.
            return onScreen("ImageEditorViewController") &&
                   !windowHudShows(window, QStringLiteral("加载图片中..."));
        });
    step(
        QStringLiteral("photo-editor-zoomed"),
        [this] {
            auto* editor =
                qobject_cast<ImageEditorViewController*>(delegate_.window()->topViewController());
            if (!editor) return;
            // Two notches of the wheel right of the centre: the sun comes closer.
            QWidget* overlay = editor->frameView();
            // A vertical angle delta of 240 is two wheel notches of 120 each. The point (200, 240)
            // is in the frame view's own coordinates, and no pixel delta is given.
            const QPoint at(200, 240);
            QWheelEvent wheel(at, overlay->mapToGlobal(at), QPoint(), QPoint(0, 240), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(overlay, &wheel);
        },
        [this] {
            auto* editor =
                qobject_cast<ImageEditorViewController*>(delegate_.window()->topViewController());
            // The step waits until the zoom has passed 1.3 and the editor takes touches again,
            // meaning the zoom has come to rest.
            return editor && editor->scale() > 1.3 && editor->acceptsTouches();
        });
    step(
        QStringLiteral("compose-photo"), [window] { press(window, QStringLiteral("doneBtn")); },
        [this, window] {
            // The photo is in only once the compose screen holds its own image. The placeholder's
            // alpha of 0 then shows that its fade has ended.
            if (!onScreen("PublishSecretViewController") || !composeOn(window)->ownImage())
                return false;
            auto* placeholder =
                composeOn(window)->findChild<QLabel*>(QStringLiteral("placeHolderLabel"));
            return placeholder && alphaOf(placeholder) == 0.0;  // its fade over the photo ended
        });
    step(
        QStringLiteral("compose-photo-text"), [window] { write(composeOn(window), kPhotoText); },
        [window] { return typingSettled(composeOn(window)); });
    // This HUD text differs from the background publish, so each publish is checked against its
    // own message.
    step(
        QStringLiteral("compose-photo-published"),
        [window] { press(window, QStringLiteral("sendBtn")); },
        [window] { return windowHudShows(window, QStringLiteral("发送秘密成功")); });
    // A publish without a connection: the request cannot go, and after 10 s it says so.
    step(
        QStringLiteral("compose-publish-failed"),
        [this, window, openCompose] {
            // The compose screen opens at once. Writing, dropping the socket and pressing send
            // wait 800 ms on the real clock; if compose is not on top by then, write does nothing.
            openCompose();
            // Because the timer uses the tour as its context, the callback is dropped if the tour
            // is destroyed before it fires.
            QTimer::singleShot(800, this, [window] {
                write(composeOn(window), QStringLiteral("这一条发不出去"));
                // The socket is aborted just before the send, so the request has no connection.
                // The 10 s failure fits within kStepTimeoutMillis (20 s).
                if (QTcpSocket* socket = NetWorkEngine::shareInstance().socket()) socket->abort();
                press(window, QStringLiteral("sendBtn"));
            });
        },
        [window] { return windowHudShows(window, QStringLiteral("发布秘密失败")); }, onTimeline);
    step(
        QStringLiteral("timeline-new-secrets"),
        [this] {
            // The pop is not animated, so the timeline is on top at once, before the pull starts.
            if (NavigationController* stack =
                    delegate_.window()->topViewController()->navigationController())
                stack->popViewControllerAnimated(false);
            // letGoOfTimeline's result is not needed here: the reached check itself sees whether
            // the refresh ran and closed.
            pullTimeline();
            letGoOfTimeline();
        },
        [this] {
            // Taken once the refresh has closed, as a person sees the list afterwards.
            const TableView* list = MainViewController::sharedInstance().feedTableView();
            // The new secrets must be in the data, the refresh must have stopped and the pull must
            // be back at 0, so the picture shows the list at rest.
            return onScreen("MainViewController") && timelineShows(kBackgroundText) &&
                   timelineShows(kPhotoText) && !list->refreshControl()->isRefreshing() &&
                   list->pullDistance() == 0;
        },
        [] { return NetWorkEngine::shareInstance().isConnected(); });
}
