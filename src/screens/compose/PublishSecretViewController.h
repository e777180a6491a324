#pragma once

#include <QImage>
#include <QPointer>
#include <QVariantAnimation>

#include "toolkit/lists/TableViewDataSource.h"
#include "toolkit/lists/TableViewDelegate.h"
#include "toolkit/navigation/ViewController.h"

class ActivityIndicator;
class BarButtonItem;
class ComposeBar;
class ProgressHud;
class QLabel;
class QPushButton;
class SecretPublisher;
class SwipeGestureRecognizer;
class TableView;
class TextView;

// Writing a secret: a line of text on one of the twelve backgrounds (swiped through, or the
// change button) or on the user's own photo, published anonymously with the city.
class PublishSecretViewController : public ViewController,
                                    public TableViewDataSource,
                                    public TableViewDelegate {
    Q_OBJECT
  public:
    static constexpr int kMaxTextLength = 140;  // UTF-16 units before which an edit may start
    static constexpr int kBackgroundCount = 12;
    static constexpr int kBarY = 270;
    static inline const QString kTipKey = QStringLiteral("publishChangeBG");
    static inline const QString kReuseIdentifier = QStringLiteral("cellId");

    PublishSecretViewController();
    ~PublishSecretViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void publishSecret();
    void goToBack();
    void photoAction();
    void changeBottonImgAction();
    void leftAndRightGesture(SwipeGestureRecognizer& gesture);
    void showSwipBGTip();
    void keyboardMiss();
    void keyBoardShow(int keyboardHeight);
    void keyBoardHidden();
    void showWhoSeeSecret();
    // The photo chosen for the secret (the editor's square).
    void setOwnPhoto(const QImage& photo);

    // What a publish attempt tells the screen.
    SecretPublisher* currentPublisher() const;
    void sendingEnded();
    void publishSucceeded();
    void endEditing();
    void goAway();

    int32_t index() const { return index_; }
    void setIndex(int32_t index);
    bool ownImage() const { return ownImage_; }
    bool hubSuccess() const { return hubSuccess_; }
    const QImage& ownPhoto() const { return ownPhoto_; }
    QString imgStr;

    // Table data source and delegate.
    int numberOfRowsInSection(TableView&, int) override { return 2; }
    TableViewCell* cellForRowAtIndexPath(TableView& table, const IndexPath& indexPath) override;
    double heightForRowAtIndexPath(TableView&, const IndexPath& indexPath) override;

  private:
    void customContentCell(TableViewCell* cell);
    void customBottomCell(TableViewCell* cell);
    bool textShouldChange(int location, int length, const QString& text);
    void textDidChange();
    // Shown only over an empty text that is not being edited.
    void placeholderFollowsText();
    void updateCount();
    void clipPicture();
    void setRightItem(QWidget* item);
    void scrollTableTo(double offset);
    void moveBar(int y, int millis);
    ProgressHud* hud();

    TableView* publishTableView = nullptr;
    QLabel* bottomImage = nullptr;
    TextView* pubTextView = nullptr;
    QLabel* placeHolderLabel = nullptr;
    ComposeBar* bottonView = nullptr;
    QPointer<QLabel> swipImg;
    BarButtonItem* sendBtn = nullptr;
    QPointer<QWidget> rightBarBtn;
    QPointer<ActivityIndicator> sendIndicator;
    QPointer<ProgressHud> hud_;
    QPointer<SecretPublisher> publisher_;
    QPointer<QVariantAnimation> tableScroll_, barMove_;
    int32_t index_ = 0;
    bool ownImage_ = false;
    bool hubSuccess_ = false;
    QImage ownPhoto_;
};
