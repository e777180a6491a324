#pragma once

#include <QJsonDocument>
#include <QJsonObject>

#include "screens/ScreenTest.h"

class PublishSecretViewController;
class TextView;

// The compose screen pushed over a plain root screen, for a signed-in user, with the location
// services at a fixed place unless a test says otherwise.
class ComposeScreenTest : public ScreenTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    PublishSecretViewController* compose() const;
    TextView* textView() const;
    // The progress overlay's text anywhere in the window (the compose screen's lives on the
    // navigation controller), or none.
    QString windowHud() const;
    // The body fields of a publish request: location JSON and content JSON.
    static std::pair<QString, QString> publishFields(Package request);
    static QJsonObject json(const QString& text) {
        return QJsonDocument::fromJson(text.toUtf8()).object();
    }
    // Answers the publish request with a result code (and the id on success).
    void answerPublish(const Package& request, int32_t code, uint64_t feedId = 0);
    bool rightItemIsSendButton() const;
    // Presses a button anywhere in the window (bar items live in the navigation bar).
    void press(const QString& name);

    ViewController* root = nullptr;
};
