/*
 * Runs a scripted walk through the app on a live server and saves a picture of each screen it
 * reaches. addSteps builds an ordered list of steps, each an action, a check that it reached its
 * screen and an optional check that it may act; start clears old pictures, opens the log and
 * queues the first step. poll runs every 50 ms: it acts once when ready, and when the check passes
 * waits 450 ms, saves "NN-name.png" and moves to the next step. A step that misses its deadline
 * saves a "failed-" picture and ends the tour; `finished` tells the result either way.
 */
#include "app/Tour.h"

#include <QDateTime>
#include <QTextBrowser>
#include <QTimer>
#include <cstdio>

#include "app/AppDelegate.h"
#include "app/PlatformSetup.h"
#include "core/ServerConfig.h"
#include "model/UserInfo.h"
#include "panels/ShareBlurView.h"
#include "platform/AddressBook.h"
#include "screens/account/AgreementViewController.h"
#include "screens/account/ChangepwViewController.h"
#include "screens/account/FrequentQuestionViewController.h"
#include "screens/account/SplashViewController.h"
#include "screens/account/SuggestViewController.h"
#include "screens/feed/MainViewController.h"
#include "services/LogicManager.h"
#include "services/SettingsKeys.h"
#include "toolkit/controls/TextArea.h"
#include "toolkit/lists/PageControl.h"
#include "toolkit/lists/PagingScrollView.h"
#include "toolkit/navigation/NavigationController.h"
#include "toolkit/navigation/PhoneWindow.h"

namespace {
constexpr int kPollMillis = 50;
constexpr int kSettleMillis = 450;  // a push, a fade: what the picture should not catch halfway
const QString kPassword = QStringLiteral("123456");
}  // namespace

// The clock's milliseconds modulo 100,000,000, padded to eight digits, follow "139": a remainder
// of 123456 gives "13900123456".
Tour::Tour(AppDelegate& delegate, const QDir& directory)
    : delegate_(delegate), directory_(directory) {
    // A number nobody has yet: 139 and eight digits of the clock.
    phone_ =
        QStringLiteral("139") +
        QString::number(QDateTime::currentMSecsSinceEpoch() % 100'000'000).rightJustified(8, '0');
    newPassword_ = QStringLiteral("654321");
}

// Built afresh on each call from the delegate's current window.
ScreenDriver Tour::driver() const {
    return ScreenDriver(delegate_.window());
}

void Tour::step(const QString& name, std::function<void()> action, std::function<bool()> reached,
                std::function<bool()> ready) {
    // `ready` may be empty; poll treats an empty check as always ready.
    steps_.push_back({name, std::move(action), std::move(reached), std::move(ready)});
}

void Tour::addSteps() {
    // One step per splash page: the page is scrolled to without animation and the end of
    // deceleration is called by hand so the page control follows; the step is reached when the
    // control shows that page.
    for (int page = 0; page < SplashViewController::kPageCount; ++page) {
        step(
            QStringLiteral("splash-page-%1").arg(page + 1),
            [page] {
                SplashViewController& splash = SplashViewController::sharedInstance();
                splash.splashScollView()->scrollToPage(page, false);
                splash.scrollViewDidEndDecelerating();
            },
            [this, page] {
                return onScreen("SplashViewController") &&
                       SplashViewController::sharedInstance().splashPageCtl()->currentPage() ==
                           page;
            });
    }
    step(
        QStringLiteral("registration"), [this] { click(QStringLiteral("registerBtn")); },
        [this] { return onScreen("PhoneViewController"); });
    struct Invalid {
        const char* name;
        QString number;
        QString password;
        QString message;
        const char* field;  // the one the message is about: the pointer moves beside it
    };
    // Four bad entries in turn: empty number, short number, empty password, five-digit password;
    // each expects its toast and the arrow moved beside the field it names.
    for (const Invalid& invalid : {
             Invalid{"registration-empty-number", QString(), QString(),
                     QStringLiteral("手机号码不能为空"), "inputPhone"},
             Invalid{"registration-bad-number", QStringLiteral("12345"), QString(),
                     QStringLiteral("请输入真实手机号码"), "inputPhone"},
             Invalid{"registration-empty-password", phone_, QString(), QStringLiteral("请输入密码"),
                     "secretTextField"},
             Invalid{"registration-short-password", phone_, QStringLiteral("12345"),
                     QStringLiteral("请输入6位密码"), "secretTextField"},
         }) {
        step(
            QString::fromLatin1(invalid.name),
            [this, invalid] {
                type(QStringLiteral("inputPhone"), invalid.number);
                type(QStringLiteral("secretTextField"), invalid.password);
                click(QStringLiteral("registerbtn"));
            },
            [this, message = invalid.message, field = QString::fromLatin1(invalid.field)] {
                const auto* arrow = find<QWidget>(QStringLiteral("phoneArrow"));
                const auto* beside = find<QWidget>(field);
                // Beside means the arrow's top is 13 pixels below the field's top.
                return hudShows(message) && arrow && beside && arrow->y() == beside->y() + 13;
            });
    }
    step(
        QStringLiteral("verification"),
        [this] {
            type(QStringLiteral("secretTextField"), kPassword);
            click(QStringLiteral("registerbtn"));
        },
        [this] { return onScreen("IdentifyViewController"); });
    step(
        QStringLiteral("address-book"),
        [this] {
            // The verification code is "1234".
            type(QStringLiteral("identifyTextField"), QStringLiteral("1234"));
            click(QStringLiteral("identifyBtn"));
        },
        [this] { return onScreen("PhoneIntroViewController"); });
    step(
        QStringLiteral("address-book-permission"),
        [this] { click(QStringLiteral("phoneFriendsBtn")); },
        [this] { return alertShows(PlatformSetup::kPromptMessage); });
    // Pressing the alert's buttons answers the address-book prompt; the step is reached once the
    // timeline holds at least one secret.
    step(
        QStringLiteral("timeline-after-sign-up"), [this] { driver().pressAlertButtons(); },
        [this] {
            return onScreen("MainViewController") &&
                   !MainViewController::sharedInstance().feedDataArray().empty();
        });
    addTimelineSteps();
    // Signed out, the splash shows its last page again (the picture of splash-page-4): the
    // step goes on to the existing-account button at once.
    step(
        QStringLiteral("sign-in"),
        [this] {
            // The timeline is let go and the user signed out before login() picks the root screen
            // again.
            letGoOfTimeline();
            UserInfo::signOutMyself();
            LogicManager& hub = LogicManager::sharedInstance();
            // The next start finds no address book: the timeline asks for it with its card.
            hub.setAddressBook(nullptr);
            hub.setPersistenceData(2, SettingsKeys::PhoneBook);
            delegate_.login();
            click(QStringLiteral("OldUserBtnAction"));
        },
        [this] { return onScreen("OldUserLoginViewController"); });
    step(
        QStringLiteral("sign-in-wrong-password"),
        [this] {
            type(QStringLiteral("phoneNum"), phone_);
            type(QStringLiteral("secretNum"), QStringLiteral("000000"));
            click(QStringLiteral("loginBtn"));
        },
        [this] {
            // The alert over the sign-in screen, with the failure's toast below it.
            return onScreen("OldUserLoginViewController") &&
                   alertShows(QStringLiteral("密码错误")) && hudShows(QStringLiteral("登陆失败"));
        });
    step(
        QStringLiteral("timeline-after-sign-in"),
        [this] {
            dismissAlerts();
            type(QStringLiteral("secretNum"), kPassword);
            click(QStringLiteral("loginBtn"));
        },
        [this] { return onScreen("MainViewController"); });
    addPhoneBookSteps();
    addDetailSteps();
    addComposeSteps();
    // Pushes onto the top screen's navigation stack, animated; a top screen without a stack gets
    // nothing pushed.
    auto push = [this](ViewController* screen) {
        if (NavigationController* stack =
                delegate_.window()->topViewController()->navigationController())
            stack->pushViewController(screen, true);
    };
    // The phone-book request is closed first (the timeline below is the card's picture again).
    auto phoneBookRequest = [this] {
        // The first visible overlay that allows the phone book, or null when none shows.
        for (ShareBlurView* overlay : delegate_.window()->findChildren<ShareBlurView*>())
            if (overlay->isVisible() && overlay->allowPhoneBook()) return overlay;
        return static_cast<ShareBlurView*>(nullptr);
    };
    step(
        QStringLiteral("password-change"),
        [push, phoneBookRequest] {
            // The overlay is tapped away before the push, and the step is reached only once it is
            // gone and the password screen is on top.
            if (ShareBlurView* overlay = phoneBookRequest()) overlay->tapAction();
            push(new ChangepwViewController);
        },
        [this, phoneBookRequest] {
            return onScreen("ChangepwViewController") && phoneBookRequest() == nullptr;
        });
    step(
        QStringLiteral("password-changed"),
        [this] {
            type(QStringLiteral("currentPWtextFiled"), kPassword);
            type(QStringLiteral("newPWTextField"), newPassword_);
            type(QStringLiteral("againPWTextFiled"), newPassword_);
            click(QStringLiteral("changeBtn"));
        },
        [this] { return hudShows(QStringLiteral("修改密码成功")); });
    // Used as `ready`: the next screen is pushed only once the timeline is the top screen again.
    auto onTimeline = [this] { return onScreen("MainViewController"); };
    step(
        QStringLiteral("feedback"), [push] { push(new SuggestViewController); },
        [this] { return onScreen("SuggestViewController"); }, onTimeline);
    step(
        QStringLiteral("feedback-sent"),
        [this] {
            if (auto* field = find<TextArea>(QStringLiteral("suggestField")))
                field->setText(QStringLiteral("星笺很好用，希望多一些背景图"));
            click(QStringLiteral("sendBtn"));
        },
        [this] { return hudShows(QStringLiteral("反馈成功，我们会尽快处理")); });
    step(
        QStringLiteral("frequent-questions"), [push] { push(new FrequentQuestionViewController); },
        [this] {
            const auto* web = find<QTextBrowser>(QStringLiteral("frequentWeb"));
            return onScreen("FrequentQuestionViewController") && web &&
                   !web->toPlainText().isEmpty();
        },
        onTimeline);
    step(
        QStringLiteral("agreement"),
        [this] {
            if (NavigationController* stack =
                    delegate_.window()->topViewController()->navigationController()) {
                // The frequent-questions screen is popped without animation, so the agreement
                // replaces it on the stack.
                stack->popViewControllerAnimated(false);
                stack->pushViewController(new AgreementViewController, true);
            }
        },
        [this] {
            const auto* web = find<QTextBrowser>(QStringLiteral("agreementWeb"));
            return onScreen("AgreementViewController") && web && !web->toPlainText().isEmpty();
        });
    addMessagesSteps();  // last: it signs out
}

void Tour::start() {
    // The output directory is made if it is missing.
    directory_.mkpath(QStringLiteral("."));
    // Pictures of an earlier run (its failures too) would sit among this run's.
    for (const QString& old : directory_.entryList(
             {QStringLiteral("[0-9][0-9]-*.png"), QStringLiteral("failed-*.png")}, QDir::Files))
        directory_.remove(old);
    log_.setFileName(directory_.filePath(QStringLiteral("tour.log")));
    // A log that cannot be opened ends the tour before any step; `finished` is queued so it
    // arrives after start returns.
    if (!log_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        std::fprintf(stderr, "tour: cannot write %s\n", qPrintable(log_.fileName()));
        QTimer::singleShot(0, this, [this] { emit finished(false); });
        return;
    }
    addSteps();
    log(QStringLiteral("tour of 星笺 against %1, phone %2")
            .arg(ServerConfig::current().host, phone_));
    // The first step is queued rather than run inside start.
    QTimer::singleShot(0, this, &Tour::runNext);
}

void Tour::runNext() {
    // Running past the last step is the only way the tour passes.
    if (next_ >= steps_.size()) {
        finish(true);
        return;
    }
    // Each step gets kStepTimeoutMillis from when it starts, however many polls it takes.
    deadline_ = QDateTime::currentMSecsSinceEpoch() + kStepTimeoutMillis;
    poll();
}

void Tour::poll() {
    Step& current = steps_[next_];
    // The action runs once per step, and only after `ready` holds.
    if (!current.acted && (!current.ready || current.ready())) {
        current.acted = true;
        // Queued: an action may wait inside (the address-book prompt) while the tour goes on.
        QTimer::singleShot(0, this, current.action);
    }
    // The check is asked only after the action was queued; returning here stops polling, and the
    // timer below picks up the next step.
    if (current.acted && current.reached()) {
        // Let the slide or fade end before the picture is taken.
        QTimer::singleShot(kSettleMillis, this, [this] {
            const Step& done = steps_[next_];
            const QString file =
                QStringLiteral("%1-%2.png").arg(next_ + 1, 2, 10, QLatin1Char('0')).arg(done.name);
            const bool saved = delegate_.window()->grab().save(directory_.filePath(file));
            log(QStringLiteral("%1 %2 %3")
                    .arg(next_ + 1, 2, 10, QLatin1Char('0'))
                    .arg(done.name, saved ? QStringLiteral("ok ") + file
                                          : QStringLiteral("FAILED (picture not saved)")));
            // A picture that could not be saved fails the whole tour.
            if (!saved) {
                finish(false);
                return;
            }
            ++next_;
            runNext();
        });
        return;
    }
    // Past the deadline the log names the screen on top, a "failed-" picture of the window is
    // saved and the tour ends.
    if (QDateTime::currentMSecsSinceEpoch() > deadline_) {
        ViewController* screen = delegate_.window()->topViewController();
        log(QStringLiteral("%1 %2 FAILED: still on %3")
                .arg(next_ + 1, 2, 10, QLatin1Char('0'))
                .arg(current.name,
                     screen ? screen->metaObject()->className() : QStringLiteral("no screen")));
        delegate_.window()->grab().save(
            directory_.filePath(QStringLiteral("failed-%1.png").arg(current.name)));
        finish(false);
        return;
    }
    QTimer::singleShot(kPollMillis, this, &Tour::poll);
}

void Tour::finish(bool passed) {
    // A passed tour logs how many steps it ran.
    log(passed ? QStringLiteral("tour passed: %1 steps").arg(steps_.size())
               : QStringLiteral("tour failed"));
    log_.close();
    emit finished(passed);
}

void Tour::log(const QString& line) {
    // Each line is flushed as it is written, to the file and to standard output.
    log_.write(line.toUtf8() + '\n');
    log_.flush();
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}
