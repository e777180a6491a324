#pragma once

#include <QSizeF>
#include <memory>

#include "model/Comment.h"
#include "toolkit/lists/TableViewCell.h"

class QLabel;
class QPushButton;

// One comment of a secret: the commenter's anonymous avatar, the author tag when the secret's
// writer commented, the text (pink on floor 1), "N楼  ·  " with the comment's age, and a like
// button that likes and un-likes on the spot and tells the server without waiting.
class DetailViewCell : public TableViewCell {
    Q_OBJECT
  public:
    static inline const QString kIdentifier = QStringLiteral("detailCell");
    // Where the text starts; the rest of the row is laid out from the text's size.
    static constexpr int kTextX = 54;
    static constexpr int kTextY = 18;
    static constexpr int kSmallLabelHeight = 20;
    // The small labels are as wide as their text plus this: the next one starts this far back.
    static constexpr int kLabelRoom = 15;
    static constexpr int32_t kOwnComment = -1;

    explicit DetailViewCell(QWidget* parent = nullptr);

    // The measured size of the text: lays the row out.
    void setContentSize(const QSizeF& size);
    // The same comment as in the screen's list: liking changes it in place.
    void setComment(std::shared_ptr<Comment> comment);
    const std::shared_ptr<Comment>& comment() const { return comment_; }
    const QSizeF& contentSize() const { return contentSize_; }

    void detailLikeBtnAction();
    void supportComment();
    void cancleSupportComment();

  private:
    void layoutRow();
    void showLikeState();
    void setLikeImage(const QString& name);

    QLabel* avatorImageView_;
    QLabel* masterFloorTagLabel_;
    QLabel* detailContentLabel_;
    QLabel* floorLabel_;
    QLabel* timeLabel_;
    QPushButton* detailLikeBtn_;
    QWidget* commentSepImg_;
    std::shared_ptr<Comment> comment_;
    QSizeF contentSize_;
};
