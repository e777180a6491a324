#pragma once

#include <memory>

#include "model/Feed.h"
#include "toolkit/lists/GridViewCell.h"

class BalancedLabel;
class RemoteImageView;

// A tile of the messages grid: one collected secret, its text over its background or photo.
class MessageCollectionCell : public GridViewCell {
    Q_OBJECT
  public:
    static inline const QString kIdentifier = QStringLiteral("messageCell");

    explicit MessageCollectionCell(QWidget* parent = nullptr);

    void setCellFeed(std::shared_ptr<Feed> feed);
    const std::shared_ptr<Feed>& cellFeed() const { return cellFeed_; }
    RemoteImageView* BGImageView() const { return BGImageView_; }
    BalancedLabel* contentLabel() const { return contentLabel_; }

  private:
    RemoteImageView* BGImageView_;
    BalancedLabel* contentLabel_;
    std::shared_ptr<Feed> cellFeed_;
};
