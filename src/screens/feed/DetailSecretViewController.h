#pragma once

#include <QHash>
#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <memory>
#include <optional>
#include <vector>

#include "core/MainQueue.h"
#include "core/NotificationCenter.h"
#include "model/Comment.h"
#include "store/RecordWindow.h"
#include "toolkit/lists/TableViewDataSource.h"
#include "toolkit/lists/TableViewDelegate.h"
#include "toolkit/navigation/NavigationControllerDelegate.h"
#include "toolkit/navigation/ViewController.h"

class DetailInputView;
class Feed;
class ParallaxHeaderView;
class QGraphicsOpacityEffect;
class QLabel;
class QPropertyAnimation;
class QPushButton;
class RemoteImageView;
class TableView;
struct RequestResult;

// One secret full width, its picture as a header that zooms when pulled, its numbered
// anonymous comments below, and the comment bar: the user comments anonymously when the
// server allows it for this secret. Asks the server for the secret's counts and comments on
// every appearance and after every comment; the list is drawn from the database, oldest first,
// read and measured as rows come into view (a one-line comment's height until then), and the
// stored replies merge into it in place.
class DetailSecretViewController : public ViewController,
                                   public TableViewDataSource,
                                   public TableViewDelegate,
                                   public NavigationControllerDelegate {
    Q_OBJECT
  public:
    static constexpr int kHeaderHeight = 320;
    static constexpr double kTopBarPictureOffset = 260;
    static constexpr int kTopBarHeight = 50;
    static constexpr double kTableBottomInset = 44;
    // A change must start at this character position or earlier.
    static constexpr int kLastEditablePosition = 100;
    static constexpr double kMeasureBox = 200;
    static constexpr double kRowExtraHeight = 50;
    static constexpr double kCommentTimeoutSeconds = 10;
    static constexpr int kNoCommentFadeMillis = 1500;
    static constexpr int kKeyboardShowMillis = 600;
    static constexpr int kKeyboardHideMillis = 250;

    DetailSecretViewController();
    ~DetailSecretViewController() override;

    // The caller's own object (the timeline's row, the messages screen's tile): the detail
    // reply updates it in place.
    void setSignalFeed(std::shared_ptr<Feed> feed);
    const std::shared_ptr<Feed>& signalFeed() const { return signalFeed_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void feedDetailDataFromNetWork();
    void feedDetailDataFromDB();
    void sendBtnAction();
    // False when there was nothing to send (the empty-comment alert was shown).
    bool sendComment();
    void updateCollectionFeedWithFeedId(uint64_t feedId);
    void back();
    void keyBoardShow(const QVariant& info);
    void keyBOardHidden(const QVariant& info);
    // The size of the text in the font within the box (the height at most the box's).
    static QSizeF calculateCGSizeWith(const QString& text, double height, double width,
                                      const QFont& font);

    // The input's delegate.
    bool textFieldShouldBeginEditing() const { return canComment_ == 1; }
    bool shouldChangeCharactersInRange(int location, int length, const QString& replacement);
    bool textFieldShouldReturn();

    uint32_t canComment() const { return canComment_; }
    uint32_t ownCommentNum() const { return ownCommentNum_; }
    const RecordWindow<Comment>& dataArray() const { return dataArray_; }
    TableView* detailTableView() const { return detailTableView_; }
    ParallaxHeaderView* headerView() const { return header_; }
    DetailInputView* inputView() const { return inputView_; }
    RemoteImageView* imgView() const { return imgView_; }
    QLabel* noCommentLable() const { return noCommentLable_; }
    double noCommentOpacity() const;
    const QImage& shotImgRect() const { return shotImgRect_; }
    const QPointF& pointOffset() const { return pointOffset_; }
    bool isSendingComment() const { return attempt_.has_value(); }

    // Table data source and delegate.
    int numberOfRowsInSection(TableView&, int) override;
    TableViewCell* cellForRowAtIndexPath(TableView& table, const IndexPath& indexPath) override;
    double heightForRowAtIndexPath(TableView& table, const IndexPath& indexPath) override;
    void scrollViewDidScroll(TableView& table) override;

    void willShowViewController(NavigationController& navigation, ViewController* controller,
                                bool animated) override;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    struct Attempt {
        quint64 id;
        QString text;
        MainQueue::TimerId timeout;
    };

    void buildHeader();
    void buildTopBar();
    void buildInputView();
    void takeSnapshot();
    void showHeaderPicture(RemoteImageView* view) const;
    void applyCommentPermission();
    QSizeF contentSizeOf(const Comment& comment);
    static QFont commentFont();
    void fadeNoCommentLabel(double opacity, int millis);
    // The list as it stands (the label, the rows) shown again.
    void showComments();
    void becomeNavigationDelegate();
    void commentReplied(quint64 id, const RequestResult& result);
    void commentNotSent(quint64 id);
    void moveInputView(int keyboardHeight, int millis);

    std::shared_ptr<Feed> signalFeed_;
    TableView* detailTableView_ = nullptr;
    RecordWindow<Comment> dataArray_;
    // Measured once per comment (a comment's text never changes), kept by id rather than by
    // text: a long thread's texts stay in the database.
    QHash<uint64_t, QSizeF> contentSizeDict_;
    uint32_t canComment_ = 0;
    bool permissionAnswered_ = false;
    ParallaxHeaderView* header_ = nullptr;
    RemoteImageView* shotImageView_ = nullptr;
    QImage shotImgRect_;
    QWidget* topBar_ = nullptr;
    RemoteImageView* imgView_ = nullptr;
    bool topBarShowsPicture_ = false;
    QPushButton* backBtn_ = nullptr;
    DetailInputView* inputView_ = nullptr;
    QLabel* noCommentLable_ = nullptr;
    QGraphicsOpacityEffect* noCommentOpacity_ = nullptr;
    QPropertyAnimation* noCommentFade_ = nullptr;
    QPropertyAnimation* inputMove_ = nullptr;
    int keyboardHeight_ = 0;
    uint32_t ownCommentNum_ = 0;
    QPointF pointOffset_;
    std::optional<Attempt> attempt_;
    quint64 attempts_ = 0;
    // Texts of comments given up on, by attempt, until their late answer (if any) comes.
    QHash<quint64, QString> lateTexts_;
    std::vector<NotificationCenter::ObserverId> keyboardObservers_;
};
