/*
 * An alert made of a dimming overlay that fills the host and a 270-pixel white box centred in it,
 * holding the title, the message and one or two buttons. The overlay takes the clicks meant for
 * the window below, and an event filter on the host keeps it covering the host and the box centred
 * when the host resizes. Each button emits its own signal and then dismissed(), and closing
 * deletes the widget.
 */
#include "toolkit/overlays/AlertView.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

AlertView::AlertView(const QString& title, const QString& message, const QString& actionText,
                     QWidget* host)
    : AlertView(title, message, QString(), actionText, host) {}

AlertView::AlertView(const QString& title, const QString& message, const QString& cancelText,
                     const QString& actionText, QWidget* host)
    : QWidget(host),
      titleLabel_(new QLabel(title)),
      messageLabel_(new QLabel(message)),
      actionButton_(new QPushButton(actionText)),
      box_(new QWidget(this)) {
    setObjectName(QStringLiteral("alertView"));
    // close() in dismiss() therefore destroys the alert, so a pointer to it must not be used after
    // dismissed().
    setAttribute(Qt::WA_DeleteOnClose);
    titleLabel_->setObjectName(QStringLiteral("alertTitle"));
    messageLabel_->setObjectName(QStringLiteral("alertMessage"));
    actionButton_->setObjectName(QStringLiteral("alertAction"));
    // The labels have no parent until the layout adds them, which puts them under the box; an
    // empty title leaves only the message visible.
    titleLabel_->setVisible(!title.isEmpty());
    for (QLabel* label : {titleLabel_, messageLabel_}) {
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
    }
    box_->setObjectName(QStringLiteral("alertBox"));
    box_->setStyleSheet(QStringLiteral(
        "#alertBox { background: white; border-radius: 12px; }"
        "#alertTitle { font-weight: bold; font-size: 16px; color: #222; }"
        "#alertMessage { font-size: 14px; color: #333; }"
        "#alertAction { border: none; border-top: 1px solid #ddd; color: #D0246C; font-size: 16px;"
        "  padding: 10px; background: transparent; }"));
    auto* layout = new QVBoxLayout(box_);
    layout->setContentsMargins(16, 18, 16, 0);
    layout->setSpacing(8);
    layout->addWidget(titleLabel_);
    layout->addWidget(messageLabel_);
    layout->addSpacing(6);
    if (cancelText.isEmpty()) {
        layout->addWidget(actionButton_);
    } else {
        cancelButton_ = new QPushButton(cancelText);
        cancelButton_->setObjectName(QStringLiteral("alertCancel"));
        cancelButton_->setStyleSheet(QStringLiteral(
            "border: none; border-top: 1px solid #ddd; border-right: 1px solid #ddd;"
            " color: #888; font-size: 16px; padding: 10px; background: transparent;"));
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        row->addWidget(cancelButton_);
        row->addWidget(actionButton_);
        layout->addLayout(row);
        connect(cancelButton_, &QPushButton::clicked, this, &AlertView::cancel);
    }
    // accepted() comes before dismissed(), so listeners see the choice before the alert goes away.
    connect(actionButton_, &QPushButton::clicked, this, [this] {
        emit accepted();
        dismiss();
    });

    host->installEventFilter(this);
    setGeometry(host->rect());
    box_->setFixedWidth(270);
    box_->adjustSize();
    // Centred in the host: a host 375 pixels wide puts the box's left edge at 52.
    box_->move((width() - box_->width()) / 2, (height() - box_->height()) / 2);
    raise();
    show();
}

QString AlertView::title() const {
    return titleLabel_->text();
}
QString AlertView::message() const {
    return messageLabel_->text();
}
QString AlertView::actionText() const {
    return actionButton_->text();
}

void AlertView::cancel() {
    emit cancelled();
    dismiss();
}

void AlertView::dismiss() {
    emit dismissed();
    close();
}

bool AlertView::eventFilter(QObject* watched, QEvent* event) {
    // Only the host's resizes matter here; the event is passed on untouched, so the host still
    // handles it.
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        box_->move((width() - box_->width()) / 2, (height() - box_->height()) / 2);
    }
    return QWidget::eventFilter(watched, event);
}

void AlertView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 100));  // the dimmed window; it also takes the clicks
}
