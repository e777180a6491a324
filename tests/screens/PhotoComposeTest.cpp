/*
 * Tests of choosing a photo for a new secret and publishing it. Without a camera the photo button
 * opens the library at once; with a camera it shows an action sheet first. The picked file goes
 * through the image editor, which returns a square crop to the compose screen. Publishing uploads
 * the JPEG over HTTP to the configured port, then sends PublishSecret with the returned download
 * address. The fixture writes a JPEG with EXIF data to a temporary folder, makes the picker's file
 * chooser return chosen, and restores the chooser, camera flag and HTTP port in TearDown.
 */
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "HttpServices.h"
#include "SecretPage.h"
#include "ServerLimits.h"
#include "Uploads.h"
#include "core/MainQueue.h"
#include "core/ServerConfig.h"
#include "platform/Analytics.h"
#include "screens/ComposeScreenTest.h"
#include "screens/ExifJpeg.h"
#include "screens/compose/ImageEditorViewController.h"
#include "screens/compose/ImagePickerFlow.h"
#include "screens/compose/PublishSecretViewController.h"
#include "screens/compose/SecretPublisher.h"
#include "support/HttpEndpoint.h"
#include "toolkit/controls/TextView.h"
#include "toolkit/navigation/ImagePickerController.h"
#include "toolkit/overlays/ActionSheet.h"

namespace {

QImage gradient(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, 128));
    return image;
}

// The file part of a multipart body (the last part).
QByteArray filePart(const QByteArray& body) {
    // The last blank-line separator starts the last part's content and the last "\r\n--" starts
    // the closing boundary; + 4 skips the "\r\n\r\n".
    const qsizetype start = body.lastIndexOf("\r\n\r\n");
    const qsizetype end = body.lastIndexOf("\r\n--");
    return body.mid(start + 4, end - start - 4);
}

class PhotoComposeTest : public ComposeScreenTest {
  protected:
    void SetUp() override {
        ComposeScreenTest::SetUp();
        // publishThrough overwrites the shared port, so the value is kept for TearDown.
        savedHttpPort = ServerConfig::current().httpPort;
        photoPath = dir.filePath("camera.jpg");
        // An 800 × 600 photo with orientation 1 and GPS coordinates in its EXIF, which the upload
        // tests expect to be gone.
        writePhoto(gradient(800, 600), 1);
        // The lambda reads chosen each time it is called, so tests can set it later: cleared, it
        // acts as a cancelled picker; pointed at junk, it gives an unreadable file.
        ImagePickerController::setFileChooser([this](QWidget*) { return chosen; });
        chosen = photoPath;
    }
    void TearDown() override {
        // Resetting these keeps later tests from inheriting this test's chooser, camera flag and
        // port.
        ImagePickerController::setFileChooser({});
        ImagePickerController::setCameraAvailable(false);
        ServerConfig::current().httpPort = savedHttpPort;
        ComposeScreenTest::TearDown();
    }
    void writePhoto(const QImage& image, int orientation) {
        QFile file(photoPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ExifJpeg::encode(image, orientation, 22.5431, 114.0579));
    }
    ImageEditorViewController* editor() const {
        return qobject_cast<ImageEditorViewController*>(screen());
    }
    // The picker answers at the clock's next turn, then the editor slides in.
    void pickAndConfirm() {
        // advance(0) lets the picker's answer run and 0.5 seconds lets the editor slide in;
        // waiting for handoffs before and after doneBtn lets the editor's background work finish.
        advance(0);
        advance(0.5);
        ASSERT_NE(editor(), nullptr);
        MainQueue::shared().waitForHandoffs();
        press("doneBtn");
        MainQueue::shared().waitForHandoffs();
        advance(0.5);
    }
    void publishThrough(quint16 httpPort) {
        // The upload goes to this port on the configured server.
        ServerConfig::current().httpPort = httpPort;
        textView()->setText(QStringLiteral("我的照片"));
        press("sendBtn");
        MainQueue::shared().waitForHandoffs();  // the photo's encoding
    }

    QTemporaryDir dir;
    QString photoPath;
    QString chosen;
    quint16 savedHttpPort = 0;
};

}  // namespace

TEST_F(PhotoComposeTest, WithoutACameraTheLibraryOpensAtOnceAndTheEditorsSquareComesBack) {
    click("photoBtn");
    // Without a camera no sheet is shown; the 800 × 600 photo comes back cropped to 800 × 800, and
    // no take_photos event is logged.
    EXPECT_EQ(window->findChild<ActionSheet*>(), nullptr);
    pickAndConfirm();
    ASSERT_EQ(screen(), compose());
    EXPECT_TRUE(compose()->ownImage());
    EXPECT_EQ(compose()->ownPhoto().size(), QSize(800, 800));
    EXPECT_FALSE(events().contains("take_photos"));
}

TEST_F(PhotoComposeTest, WithACameraTheSheetOffersBothAndCancellingAnywhereChangesNothing) {
    ImagePickerController::setCameraAvailable(true);
    click("photoBtn");
    auto* sheet = window->findChild<ActionSheet*>("photoSheet");
    ASSERT_NE(sheet, nullptr);
    // Cancelling the sheet leaves the compose screen as it was.
    sheet->clickButtonAtIndex(sheet->cancelButtonIndex());
    advance(1);
    EXPECT_EQ(screen(), compose());

    click("photoBtn");
    // Button 0 is the camera choice: it logs take_photos and sets the shared picker to the front
    // camera with automatic flash.
    window->findChild<ActionSheet*>("photoSheet")->clickButtonAtIndex(0);
    EXPECT_TRUE(events().contains("take_photos"));
    ImagePickerController* picker = ImagePickerFlow::shared().imagePicker();
    EXPECT_EQ(picker->sourceType, ImagePickerController::SourceType::Camera);
    EXPECT_EQ(picker->cameraDevice, ImagePickerController::CameraDevice::Front);
    EXPECT_EQ(picker->cameraFlashMode, ImagePickerController::FlashMode::Auto);
    advance(0);
    advance(0.5);
    ASSERT_NE(editor(), nullptr);
    const int editors = ImagePickerFlow::shared().editorsCreated();
    // Closing the editor discards the capture, so the compose screen gets no image.
    press("closeBtn");
    advance(0.5);
    EXPECT_EQ(screen(), compose());
    EXPECT_FALSE(compose()->ownImage());

    // A second capture: the same picker, a new editor; "相册" logs nothing.
    const int photoEvents = static_cast<int>(events().count("take_photos"));
    click("photoBtn");
    // Button 1 switches the same picker to the library, and a new editor is created for it.
    window->findChild<ActionSheet*>("photoSheet")->clickButtonAtIndex(1);
    EXPECT_EQ(events().count("take_photos"), photoEvents);
    EXPECT_EQ(ImagePickerFlow::shared().imagePicker(), picker);
    EXPECT_EQ(picker->sourceType, ImagePickerController::SourceType::PhotoLibrary);
    EXPECT_EQ(ImagePickerFlow::shared().editorsCreated(), editors + 1);
    pickAndConfirm();
    EXPECT_TRUE(compose()->ownImage());
}

TEST_F(PhotoComposeTest, ACancelledPickerOrAnUnreadableFileChangesNothing) {
    // An empty path acts as a cancelled picker.
    chosen.clear();
    click("photoBtn");
    advance(1);
    EXPECT_EQ(screen(), compose());
    // A file with a .jpg name but text content must be rejected without leaving the compose
    // screen.
    chosen = dir.filePath("not-a-photo.jpg");
    QFile junk(chosen);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("this is no picture");
    junk.close();
    click("photoBtn");
    advance(1);
    EXPECT_EQ(screen(), compose());
    EXPECT_FALSE(compose()->ownImage());
}

TEST_F(PhotoComposeTest, ASidewaysCameraPhotoComesOutUpright) {
    // Stored 3264 × 2448 with the flag "right": it displays as 2448 × 3264.
    QImage stored = gradient(3264, 2448);
    // Orientation 6 means the stored image is shown turned upright, so the editor gets 2448 × 3264
    // and the square crop takes the shorter side, 2448.
    writePhoto(stored, 6);
    click("photoBtn");
    advance(0);
    advance(0.5);
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->sourceImage().size(), QSize(2448, 3264));
    MainQueue::shared().waitForHandoffs();
    press("doneBtn");
    MainQueue::shared().waitForHandoffs();
    advance(0.5);
    EXPECT_EQ(compose()->ownPhoto().size(), QSize(2448, 2448));
}

TEST_F(PhotoComposeTest, AFailedUploadSaysSoAndKeepsTextAndPhoto) {
    click("photoBtn");
    pickAndConfirm();
    struct Case {
        int status;
        QByteArray body;
    };
    // A server error, a 200 with no filename and a 200 with an empty filename must each show
    // kUploadFailed, keep the text and photo and, even two seconds later, send no PublishSecret.
    for (const Case& c : {Case{500, R"({"error":"disk full"})"}, Case{200, R"({})"},
                          Case{200, R"({"filename":""})"}}) {
        HttpEndpoint endpoint;
        endpoint.respond(c.status, "application/json", c.body);
        publishThrough(QUrl(endpoint.url()).port());
        ASSERT_TRUE(waitUntil([&] { return windowHud() == SecretPublisher::kUploadFailed; }))
            << c.body.toStdString();
        EXPECT_TRUE(rightItemIsSendButton());
        EXPECT_EQ(textView()->text(), "我的照片");
        EXPECT_TRUE(compose()->ownImage());
        advance(2);
        EXPECT_TRUE(requestsFor(Operation::PublishSecret).empty());
    }
}

TEST_F(PhotoComposeTest, AnUploadedPhotoIsPublishedByItsAddressAndCarriesNoMetadata) {
    click("photoBtn");
    pickAndConfirm();
    HttpEndpoint endpoint;
    // The reply is declared as text/html, yet its JSON filename is still used.
    endpoint.respond(200, "text/html", R"({"filename":"a1b2c3.jpg"})");
    const quint16 port = static_cast<quint16>(QUrl(endpoint.url()).port());
    publishThrough(port);
    ASSERT_TRUE(waitUntil([&] { return endpoint.received(); }));
    EXPECT_TRUE(endpoint.requestHead().startsWith("POST /form.cgi "));
    const QByteArray body = endpoint.requestBody();
    EXPECT_TRUE(body.contains("name=\"operation\"\r\n\r\nupload_image"));
    EXPECT_TRUE(body.contains("name=\"fileext\"\r\n\r\npng"));
    // The file part starts with the JPEG start marker, carries no EXIF (so no GPS) and holds the
    // 800 × 800 crop.
    const QByteArray jpeg = filePart(body);
    EXPECT_TRUE(jpeg.startsWith("\xFF\xD8"));
    EXPECT_FALSE(ExifJpeg::hasExif(jpeg));
    EXPECT_EQ(QImage::fromData(jpeg).size(), QSize(800, 800));

    // imgStr is set once the upload succeeds; the two zero advances let the queued publish steps
    // run.
    ASSERT_TRUE(waitUntil([&] { return !compose()->imgStr.isEmpty(); }));
    advance(0);
    advance(0);
    const Package request = waitForRequest(Operation::PublishSecret);
    const QString img = json(publishFields(request).second).value("img").toString();
    // The address is built from the server's port and the returned filename.
    EXPECT_EQ(img, QStringLiteral("http://127.0.0.1:%1/download-image.cgi?a1b2c3.jpg").arg(port));
    // A reply with result 0 and id 77 must bring the success message.
    answerPublish(request, 0, 77);
    EXPECT_EQ(windowHud(), "发送秘密成功");
}

TEST_F(PhotoComposeTest, TheDevelopmentServerStoresTheUploadWithoutTheCamerasGps) {
    QTemporaryDir data;
    const ServerLimits limits;
    Uploads uploads(data.filePath("uploads"), limits.uploadBytes, limits.uploadPixels,
                    limits.decoders);
    QDir().mkpath(uploads.folder());
    SecretPage pages(data.filePath("server.db"), [] { return QString(); });
    HttpServices http(uploads, pages, limits, [] { return QDateTime::currentSecsSinceEpoch(); });
    QString error;
    // With 0 passed for the ports, the port actually bound is read back later from httpPort().
    ASSERT_TRUE(http.start(QStringLiteral("127.0.0.1"), 0, 0, &error)) << error.toStdString();

    click("photoBtn");
    pickAndConfirm();
    publishThrough(http.httpPort());
    // Waiting for either outcome makes a failed upload end at the next check, with the HUD text in
    // the message, instead of timing out here.
    ASSERT_TRUE(waitUntil([&] {
        return !compose()->imgStr.isEmpty() || windowHud() == SecretPublisher::kUploadFailed;
    }));
    advance(0);
    advance(0);
    const Package request = waitForRequest(Operation::PublishSecret);
    ASSERT_TRUE(request.operation()) << windowHud().toStdString();
    const QString img = json(publishFields(request).second).value("img").toString();
    // The stored name must be 32 lower-case hex digits plus .jpg; that name is then loaded from
    // the upload folder to check that the saved bytes carry no EXIF.
    const QRegularExpressionMatch name =
        QRegularExpression(QStringLiteral("/download-image\\.cgi\\?([0-9a-f]{32}\\.jpg)$"))
            .match(img);
    ASSERT_TRUE(name.hasMatch()) << img.toStdString();
    const auto stored = uploads.load(name.captured(1));
    ASSERT_TRUE(stored.has_value());
    EXPECT_FALSE(ExifJpeg::hasExif(stored->first));
    http.stop();
}
