/*
 * Tests the prompt that asks for address-book access while LogicManager reads contacts. read()
 * first queues a zero-delay timer on the window, then calls getContactFriends. The timer finds the
 * prompt by object name and passes it to the test's lambda. The read's callback records how often
 * it ran, its status and the "dic" list, all checked once read returns. One test deletes the
 * prompt without an answer and expects status 1, no entries and nothing stored. The other clicks
 * "好" and expects two entries and 1 stored under PlatformSetup::kAccessKey.
 */
#include <QPushButton>
#include <QTimer>

#include "app/PlatformSetup.h"
#include "platform/AddressBook.h"
#include "screens/ScreenTest.h"
#include "services/LogicManager.h"
#include "toolkit/overlays/AlertView.h"

namespace {

class AddressBookPromptTest : public ScreenTest {
  protected:
    void TearDown() override {
        // LogicManager is a shared instance, so the book installed by a test would otherwise stay
        // in it for the next test.
        LogicManager::sharedInstance().setAddressBook(nullptr);
        ScreenTest::TearDown();
    }
    // Reads the book while `meanwhile` deals with the permission prompt.
    void read(const std::function<void(AlertView* prompt)>& meanwhile) {
        // The checks right after read() show that the callback has already run by then. So
        // getContactFriends runs the event loop while it waits, and this timer fires inside that
        // wait, after the prompt is shown.
        QTimer::singleShot(0, window.get(), [this, meanwhile] {
            meanwhile(window->findChild<AlertView*>(QStringLiteral("addressBookPrompt")));
        });
        LogicManager::sharedInstance().getContactFriends(
            [this](int status, const QVariantMap& result) {
                ++calls;
                this->status = status;
                entries = result.value(QStringLiteral("dic")).toList();
            });
    }
    // 0 means no stored answer, so the prompt comes again at the next start; 1 is what an accepted
    // prompt leaves.
    static qint64 remembered() {
        return LogicManager::sharedInstance().getPersistenceIntegerWithKey(
            PlatformSetup::kAccessKey);
    }

    int calls = 0;
    int status = 0;
    QVariantList entries;
};

}  // namespace

// The read waits for the answer; a prompt that goes away unanswered (its window closed) must
// end the wait too: refused this time, asked again at the next start.
TEST_F(AddressBookPromptTest, APromptThatGoesAwayUnansweredStillEndsTheRead) {
    PlatformSetup::installAddressBook(QStringLiteral(XJ_FIXTURES_DIR "/contacts-4.0.vcf"));
    read([](AlertView* prompt) {
        ASSERT_NE(prompt, nullptr);
        delete prompt;
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(entries.isEmpty());
    // Refused for this read only: nothing is stored, unlike an answered prompt.
    EXPECT_EQ(remembered(), 0);
}

TEST_F(AddressBookPromptTest, AnAnsweredPromptIsRememberedAndReadsTheBook) {
    PlatformSetup::installAddressBook(QStringLiteral(XJ_FIXTURES_DIR "/contacts-4.0.vcf"));
    read([](AlertView* prompt) {
        ASSERT_NE(prompt, nullptr);
        for (QPushButton* button : prompt->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("好")) button->click();
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(entries.size(), 2);
    EXPECT_EQ(remembered(), 1);
    flushDeletes();
    EXPECT_EQ(window->findChild<AlertView*>(QStringLiteral("addressBookPrompt")), nullptr);
}
