#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "screens/ScreenTest.h"

class MainViewController;
class MessageViewController;

// The messages screen over the timeline, for a signed-in user, on a fresh home.
class MessagesFixture : public ScreenTest {
  public:
    static constexpr uint64_t kMe = 21;
    static constexpr uint64_t kOther = 22;

    struct Secret {
        uint64_t id;
        QString text;
        QString image = QStringLiteral("img_secretCell_background_3");
        uint64_t owner = kMe;
    };

  protected:
    void SetUp() override;
    static void store(const QString& table, const std::vector<Secret>& secrets);
    // Rows of that table, all users' or one user's.
    static std::size_t rowCount(const QString& table);
    static std::size_t rowCount(const QString& table, uint64_t owner);

    static MainViewController& timeline();
    // The timeline as the root with the messages screen pushed on it; the timeline's requests
    // are forgotten, the screen's own are still to come.
    MessageViewController* openMessages();
    // A collected-secrets reply: result 0 and these items.
    static void collectedBody(Package& body, const std::vector<Secret>& items);
};
