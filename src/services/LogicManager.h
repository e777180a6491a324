#pragma once

#include <QSizeF>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

#include "platform/LocationManager.h"
#include "platform/WeiboSDK.h"
#include "services/Credentials.h"
#include "services/PageCursor.h"

class AddressBook;
class ImagePickerDriver;
class QFont;
class QImage;
class ViewController;
class AlertPresenter;
class NSObjectExtention;
class QSettings;
class RecordingAlertPresenter;

// The service hub every screen uses. One class; its parts live in separate files:
// settings (LogicManagerSettings.cpp), JSON, reply codes and alerts, credentials, paging
// cursors, address book, location (LogicManagerLocation.cpp), photo capture
// (LogicManagerImagePicker.cpp).
class LogicManager : public WBHttpRequestDelegate, public LocationManagerDelegate {
  public:
    static LogicManager& sharedInstance();
    ~LogicManager() override;

    // Settings store: small values under fixed keys, flushed to disk on every write.
    QString getPersistenceStringWithKey(const QString& key) const;
    // Numbers at full 64-bit width (unsigned cursors come back bit for bit); a text is read
    // as its leading decimal integer; 0 when absent.
    qint64 getPersistenceIntegerWithKey(const QString& key) const;
    // An invalid QVariant removes the key.
    void setPersistenceData(const QVariant& value, const QString& key);
    // Opens the settings file below the current application home.
    void reloadSettings();

    // JSON. An invalid QVariant stands for "nothing".
    QVariant jsonStringTOObject(const QString& text) const;
    QString objectToJsonString(const QVariant& object) const;
    QString objectToJsonString(const NSObjectExtention& record) const;

    // The window's root screen: inside a new navigation stack, or the screen itself. Nothing
    // happens for no screen. The UI installs the switcher that does it.
    void setRootViewContrllerWithNavigationBar(ViewController* controller);
    void setRootViewContrller(ViewController* controller);
    using RootSwitcher = std::function<void(ViewController* controller, bool withNavigationBar)>;
    void setRootSwitcher(RootSwitcher switcher) { rootSwitcher_ = std::move(switcher); }

    // The size of the text drawn in the font inside a box of that width and height (lines
    // wrapped at words, the font's leading included); (0, 0) for no text. Not rounded.
    static QSizeF calculateCGSizeWith(const QString& text, double height, double width,
                                      const QFont& font);

    // Alerts with one button; shown by the installed presenter.
    void showAlertWithTitle(const QString& title, const QString& message,
                            const QString& actionText);
    // The plain alert: no title, the button "确定".
    void showAlertWithMessage(const QString& message);
    // Borrowed; nullptr goes back to the built-in recording presenter.
    void setAlertPresenter(AlertPresenter* presenter);
    RecordingAlertPresenter& recordingAlertPresenter() { return *recorder_; }

    // The standard message of a reply's result code; true only for success (0).
    bool handleSocketResult(uint32_t result, int32_t errorCode);

    // Credentials. Stateless, so callable without the instance.
    static QString encodePassword(const QString& password) {
        return Credentials::encodePassword(password);
    }
    static QString encodePasswordWithsha1(const QString& password) {
        return Credentials::encodePasswordWithsha1(password);
    }
    static bool isMobileNumber(const QString& text) { return Credentials::isMobileNumber(text); }

    // Paging cursors of the timeline and the guide questions: the first request ever asks
    // for the last seven days and marks the list as fetched.
    PageCursor timelinePageCursor();
    PageCursor guideQuestionPageCursor();
    // Both lists start again as on their first request (the last seven days).
    void forgetPageCursors();

    // Address book: (1, {"dic": [{"name", "phone"}…]}) or (-1, nothing) when there is no
    // address book. Called once, before this returns. The list holds the book's first contacts
    // whose upload text fits kMaxContactsJsonBytes: the server closes the connection on a
    // request above 1 MiB, so a larger book would never arrive at all.
    static constexpr qsizetype kMaxContactsJsonBytes = 960 * 1024;
    // The server takes at most this many contacts in one upload and refuses a larger one.
    static constexpr qsizetype kMaxContactsSent = 10'000;
    using ContactsCallback = std::function<void(int status, const QVariantMap& result)>;
    void getContactFriends(const ContactsCallback& callback);
    void setAddressBook(std::unique_ptr<AddressBook> addressBook);
    QVariantList phoneDicArray;

    // Sharing to WeChat (scene 0 a chat, 1 the timeline) and Weibo. Content code 0 links the
    // store page (invitations), 1 the secret's web page, anything else nothing.
    void sendWechatWithTitle(const QString& title, const QString& describe, const QString& identify,
                             const QImage& image, int32_t scene, int32_t contentCode,
                             uint64_t feedId);
    void sendWeiBoWithTitle(const QString& title, const QString& desribe, const QImage& image,
                            int32_t contentCode, uint64_t feedId);
    void didReceiveWeiboResponse(const WBBaseResponse& response);
    void didReceiveWeiboRequest() {}
    // The Weibo status update's answers (the SDK's request:didFinishLoadingWithResult: and
    // request:didFailWithError:).
    void requestDidFinishLoadingWithResult(const QString& tag, const QByteArray& result) override;
    void requestDidFailWithError(const QString& tag, const QString& error) override;
    // The link of a shared secret or invitation ("wx" or "wb" pages), empty for no link.
    static QString shareLink(int32_t contentCode, uint64_t feedId, const QString& from);

    // Location: one lookup at a time. The callback gets (1, {"city", "latitude",
    // "longitude"}) or (0, nothing); a newer lookup replaces it. With the location services
    // off at the first lookup the alert "请开启定位服务" is shown and nothing is called.
    using LocationCallback = std::function<void(int status, const QVariantMap& place)>;
    void queryLocation(LocationCallback callback);
    void locationManagerDidUpdateLocations(const std::vector<QGeoCoordinate>& locations) override;
    void locationManagerDidFailWithError(const QString& error) override;
    // The locality named as a place of the location result: without its last character.
    static QString cityOfLocality(const QString& locality);
    LocationManager* locationManager() const { return locationManager_.get(); }
    // Forgets the manager, as a new start of the app would (tests).
    void resetLocation();

    // Photo capture: the sheet "拍照" / "相册" / "取消" when there is a camera (the library at
    // once otherwise), the picker, then the editor pushed on the host's stack. The callback
    // hears (1, image) once the user confirms the editor, nothing when she cancels anywhere.
    using ImagePickerCallback = std::function<void(int status, const QImage& image)>;
    void getImage(ViewController* host, ImagePickerCallback block);
    // The UI's screens for it (borrowed); without them a capture does nothing.
    void setImagePickerDriver(ImagePickerDriver* driver) { imagePickerDriver_ = driver; }
    ImagePickerDriver* imagePickerDriver() const { return imagePickerDriver_; }
    void actionSheetClickedButtonAtIndex(int buttonIndex);
    void showCamera();
    void showPhotoLibrary();
    void initEditController();
    // The picked photo (upright) and a small preview of it; a null image is a failed look-up.
    void imagePickerControllerDidFinishPickingMedia(const QImage& original, const QImage& preview);
    void imagePickerControllerDidCancel();

  private:
    LogicManager();
    PageCursor pageCursor(const QString& firstTimeKey, const QString& cursorKey);

    std::unique_ptr<QSettings> settings_;
    std::unique_ptr<RecordingAlertPresenter> recorder_;
    AlertPresenter* presenter_ = nullptr;
    std::unique_ptr<AddressBook> addressBook_;
    RootSwitcher rootSwitcher_;
    std::unique_ptr<LocationManager> locationManager_;
    LocationCallback locationCallBack;
    ImagePickerDriver* imagePickerDriver_ = nullptr;
    ImagePickerCallback imagePikerCallBack;
};
