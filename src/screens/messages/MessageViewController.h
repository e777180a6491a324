#pragma once

#include <QPointer>
#include <memory>

#include "model/Feed.h"
#include "store/RecordWindow.h"
#include "toolkit/lists/GridView.h"
#include "toolkit/lists/GridViewDataSource.h"
#include "toolkit/navigation/MessageComposeViewController.h"
#include "toolkit/navigation/ViewController.h"

class QLabel;
class ShareBlurView;

// The user's collected secrets (her own, the ones she collected, the ones she commented on)
// as a grid of square tiles, two to a row, oldest first: the cached ones at once (read as they
// come into view), then the server's list on every appearance, merged in place as it is stored. A
// tile opens the secret; the right button opens the settings menu
// (MessageViewControllerSettings.cpp).
class MessageViewController : public ViewController,
                              public GridViewDataSource,
                              public GridViewDelegate {
    Q_OBJECT
  public:
    static constexpr int kTileSide = 160;
    static constexpr int kNoticeFadeMillis = 1000;
    static constexpr int kTipsHeight = 235;
    static inline const QString kNoticeText = QStringLiteral("没有新通知");
    static inline const QString kTipText =
        QStringLiteral("你收到的新的评论和[赞]将会在这里出现，快来看看吧!");

    MessageViewController();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    void messageFetchDataFromNetWork();
    void messageFetchDataFromDB();
    void messageGoBack();
    void messageSetting();
    void messageComposeViewController(MessageComposeViewController& controller,
                                      MessageComposeViewController::Result result);

    // Grid data source and delegate.
    int numberOfSectionsInGridView(GridView& grid) override;
    int numberOfItemsInSection(GridView& grid, int section) override;
    GridViewCell* cellForItemAtIndexPath(GridView& grid, const IndexPath& indexPath) override;
    void didSelectItemAtIndexPath(GridView& grid, const IndexPath& indexPath) override;
    QMarginsF insetForSectionAtIndex(GridView&, int) override { return {}; }
    QRectF frameForItemAtIndexPath(GridView& grid, const IndexPath& indexPath,
                                   const QRectF& flowFrame) override;

    // The settings menu's entries (MessageViewControllerSettings.cpp).
    void inviteFriends();
    void showFrequentQuestions();
    void showSuggestForUs();
    void showChangePassword();
    void rateMe();
    void showLogoutDialog();
    void showClearMarkDialog();
    void logout();
    bool clearTraces();

    const RecordWindow<Feed>& messageDataArray() const { return messageDataArray_; }
    GridView* messageCollectView() const { return messageCollectView_; }
    QLabel* noticeLabel() const { return noticeLabel_; }
    double noticeAlpha() const;
    MessageComposeViewController* messageViewCtl() const { return messageViewCtl_; }
    ShareBlurView* menuOverlay() const;

  private:
    void setNoticeAlpha(double alpha, int millis);
    // The list read again when another user signed in since it was read.
    void followSignedInUser();
    // The one-time tip, the first time the grid shows a secret while the screen is up.
    void offerTipOnce();
    void pushOverMenu(ViewController* screen);
    // A dialog's overlay on top of the menu's (or of the screen when the menu is gone).
    ShareBlurView* overlayOnMenu(int32_t type);
    QImage screenshot() const;

    RecordWindow<Feed> messageDataArray_;
    uint64_t listedFor_ = 0;  // the user whose rows the list holds
    GridView* messageCollectView_ = nullptr;
    GridView::FlowLayout messageLayout_;
    QLabel* noticeLabel_ = nullptr;
    QPointer<MessageComposeViewController> messageViewCtl_;
    QPointer<ShareBlurView> menuOverlay_;
};
