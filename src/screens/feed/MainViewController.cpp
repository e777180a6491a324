/*
 * Runs the timeline screen as one instance for the whole process. It owns the cached secret list,
 * a table whose sections FeedSectionMap maps onto secrets and the question, friend-number and
 * phone-book cards, and a pull-to-refresh control. viewDidLoad builds the table, loads the cache
 * and starts the phone-book and push-token chores. Each appearance and each pull asks the server
 * for new secrets and the guide question. Sign-in changes reload the list from the cache for the
 * new user.
 */
#include "screens/feed/MainViewController.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QVBoxLayout>
#include <algorithm>

#include "api/AccountRequests.h"
#include "api/FeedRequests.h"
#include "core/MainQueue.h"
#include "core/NotificationCenter.h"
#include "model/UserInfo.h"
#include "panels/ShareBlurView.h"
#include "platform/Analytics.h"
#include "screens/compose/PublishSecretViewController.h"
#include "screens/feed/DetailSecretViewController.h"
#include "screens/feed/FeedSectionMap.h"
#include "screens/feed/FriendNumsTableViewCell.h"
#include "screens/feed/MainViewCell.h"
#include "screens/feed/PhoneBookTableViewCell.h"
#include "screens/feed/QuestionFeedTableViewCell.h"
#include "screens/messages/MessageViewController.h"
#include "services/LogicManager.h"
#include "services/SettingsKeys.h"
#include "toolkit/controls/ShimmerLabel.h"
#include "toolkit/lists/RefreshControl.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/navigation/BarButtonItem.h"
#include "toolkit/navigation/NavigationController.h"
#include "toolkit/overlays/NetworkNotice.h"

namespace {

// A short name for the shared LogicManager, used below for settings, alerts and contacts.
LogicManager& hub() {
    return LogicManager::sharedInstance();
}

// Shown when a contact upload answers with code −3.
void alertExpired() {
    hub().showAlertWithMessage(QStringLiteral("授权过期，请重新登录"));
}

}  // namespace

// Built on the first call and never deleted. The lambda runs once, under the language's rule for
// function-local statics.
MainViewController& MainViewController::sharedInstance() {
    static MainViewController* instance = [] {
        auto* screen = new MainViewController;
        screen->setShared(true);
        return screen;
    }();
    return *instance;
}

void MainViewController::showAsRoot() {
    LogicManager::sharedInstance().setRootViewContrllerWithNavigationBar(&sharedInstance());
}

MainViewController::MainViewController() : feedDataArray_(QString(), QStringLiteral("DBUid"), 0) {
    setObjectName(QStringLiteral("MainViewController"));
    // Counting a large cache goes on after the first frame; the rows found join at the end,
    // after every section shown so far but the last card.
    feedDataArray_.onCounted = [this](std::size_t previous) {
        // The count can finish before viewDidLoad builds the table. The rows then simply wait for
        // the first reload.
        if (!feedTableView_) return;
        // previous is the secret count before the late rows arrived. Below 6, everything reloads;
        // otherwise sections from previous + 2 onward are redone. For example, 10 secrets already
        // shown means sections 12 and later.
        if (previous < 6)
            feedTableView_->reloadData();
        else
            feedTableView_->reloadSectionsFrom(static_cast<int>(previous) + 2);
    };
    // One timeline for the whole process: it must follow whoever is signed in.
    for (const QString& name :
         {UserInfo::kSignedInUserChanged, UserInfo::kSignedInUserTracesCleared})
        NotificationCenter::defaultCenter().addObserver(
            this, name, [this](const QVariant&) { reloadForSignedInUser(); });
}

void MainViewController::reloadForSignedInUser() {
    if (!feedTableView_) {
        // Not loaded yet: nothing of the user before stays held.
        feedDataArray_.reloadFor(UserInfo::myselfInstance().userId);
        return;
    }
    // Stops any running pull, removes share overlays left over earlier rows, scrolls to the top
    // and reloads from the cache.
    endRefreshing();
    for (ShareBlurView* overlay : feedTableView_->findChildren<ShareBlurView*>())
        overlay->removeFromSuperview();
    feedTableView_->setContentOffset(0);
    reloadFromCache();
}

// A PhoneBook value of 2 both adds the phone-book card to the sections and lets updatePhoneBook
// run. A refusal of contacts keeps 2; a successful upload stores 4.
bool MainViewController::phoneBookPending() {
    return hub().getPersistenceIntegerWithKey(SettingsKeys::PhoneBook) == 2;
}

void MainViewController::viewDidLoad() {
    navigationItem().setTitleString(QStringLiteral("星笺"));
    navigationItem()
        .setLeftBarButtonItem(QStringLiteral("btn_navCollection_n"),
                              QStringLiteral("btn_navCollection_h"), QString(),
                              QMargins(-10, 0, 10, 0), [this] { leftBarBtnAction(); })
        ->setObjectName(QStringLiteral("leftBarBtn"));
    navigationItem()
        .setRightBarButtonItem(QStringLiteral("btn_navWriteSecret_n"),
                               QStringLiteral("btn_navWriteSecret_h"), QString(),
                               QMargins(10, 0, -10, 0), [this] { rightBarBtnAction(); })
        ->setObjectName(QStringLiteral("rightBarBtn"));
    navigationItemDidChange();
    setBackgroundColor(QColor(0xF4, 0xF0, 0xF2));

    feedTableView_ = new TableView(this);
    feedTableView_->setObjectName(QStringLiteral("feedTableView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(feedTableView_);
    feedTableView_->setKineticScrolling(true);
    feedTableView_->setDataSource(this);
    feedTableView_->setDelegate(this);
    // A pull sends both requests and ends the spinner after kRefreshSpinnerSeconds even if neither
    // answers. Each answer that arrives ends it earlier.
    refreshControl_ = new RefreshControl;
    feedTableView_->setRefreshControl(refreshControl_);
    connect(refreshControl_, &RefreshControl::refresh, this, [this] {
        sendPackForFeedsDataFromNetWork();
        sendPackForGuestQuestionDataFromNetWork();
        MainQueue::shared().after(
            kRefreshSpinnerSeconds, [this] { endRefreshing(); }, this);
    });

    // Cached rows load first so the table has content; the three chores that follow do not wait
    // for each other.
    fetchFeedsDataFromDB();
    updatePhoneBook();
    updateAPNsToken();
    linkAPNsToken();
}

void MainViewController::viewWillAppear(bool) {
    // The bar is shown without animation on each appearance, and fresh data is requested every
    // time, not only on pulls.
    if (NavigationController* stack = navigationController())
        stack->setNavigationBarHidden(false, false);
    sendPackForFeedsDataFromNetWork();
    sendPackForGuestQuestionDataFromNetWork();
}

void MainViewController::endRefreshing() {
    // Checked so any answer or timer can call it whether or not a pull is running, even before
    // viewDidLoad.
    if (refreshControl_ && refreshControl_->isRefreshing()) refreshControl_->endRefreshing();
}

void MainViewController::reloadFromCache() {
    // The cache always follows the signed-in user; the table redraws only once it has been built.
    feedDataArray_.reloadFor(UserInfo::myselfInstance().userId);
    if (feedTableView_) feedTableView_->reloadData();
}

void MainViewController::sendPackForFeedsDataFromNetWork() {
    FeedRequests::lastedFeeds(
        [this](const RequestResult& result) {
            // A request that never arrived shows the refresh-failed notice and leaves the spinner
            // to its timer. One that arrived but failed ends the spinner and changes nothing.
            if (!result.arrived) return NetworkNotice::show(this, NetworkNotice::kRefreshFailed);
            endRefreshing();
            if (!result.ok) return;
            // The page joined the list as it was stored; secrets taken off the list come back
            // as they would from a fresh read.
            feedDataArray_.showHidden();
            if (feedTableView_) feedTableView_->reloadData();
        },
        this);
}

void MainViewController::sendPackForGuestQuestionDataFromNetWork() {
    FeedRequests::fetchGuideQuestion(
        [this](const RequestResult& result) {
            // Only the spinner is ended here; the question's content is not read in this screen.
            if (!result.arrived) return NetworkNotice::show(this, NetworkNotice::kRefreshFailed);
            endRefreshing();
        },
        this);
}

void MainViewController::updatePhoneBook() {
    // Runs only while PhoneBook is 2. Contacts status −1 stores 2 again, so the card stays. Status
    // 1 uploads the list and stores 4 on success, which drops the card at the next section count.
    // Any other status does nothing.
    if (!phoneBookPending()) return;
    hub().getContactFriends([](int status, const QVariantMap& result) {
        if (status == -1) {
            hub().setPersistenceData(2, SettingsKeys::PhoneBook);
            return;
        }
        if (status != 1) return;
        AccountRequests::updateContractList(
            hub().objectToJsonString(result.value(QStringLiteral("dic"))),
            [](const RequestResult& upload) {
                // The expired alert and the success mark are checked independently; a failed
                // upload leaves the value at 2.
                if (upload.code == -3) alertExpired();
                if (upload.ok) hub().setPersistenceData(4, SettingsKeys::PhoneBook);
            });
    });
}

// Registers the stored token only while the updateAPNsToken mark is 0, and sets it to 2 once the
// server accepts. An empty token or any nonzero mark sends nothing.
void MainViewController::updateAPNsToken() {
    const QString token = hub().getPersistenceStringWithKey(SettingsKeys::apnsToken);
    if (token.isEmpty() || hub().getPersistenceIntegerWithKey(SettingsKeys::updateAPNsToken) != 0)
        return;
    AccountRequests::registerPushToken(token, [](const RequestResult& result) {
        if (result.ok) hub().setPersistenceData(2, SettingsKeys::updateAPNsToken);
    });
}

// Copies the token onto the signed-in user and calls synchronize, but only when a token, a user id
// and a user key are all present.
void MainViewController::linkAPNsToken() {
    const QString token = hub().getPersistenceStringWithKey(SettingsKeys::apnsToken);
    UserInfo& myself = UserInfo::myselfInstance();
    if (token.isEmpty() || myself.userId == 0 || myself.userKey.isEmpty()) return;
    myself.userAPNsToken = token;
    myself.synchronize();
}

// Built from the secret count and whether the phone-book card is pending. cellForRowAtIndexPath
// rebuilds the same map, so the counts and kinds agree.
int MainViewController::numberOfSectionsInTableView(TableView&) {
    return FeedSectionMap(static_cast<int>(feedDataArray_.size()), phoneBookPending())
        .sectionCount();
}

// Section 0 gets an almost zero header; every later section gets a 10-point gap between cards.
double MainViewController::heightForHeaderInSection(TableView&, int section) {
    return section == 0 ? 0.1 : 10;
}

// One row per section. The map turns the section number into a kind and, for secrets, an index
// into feedDataArray_.
TableViewCell* MainViewController::cellForRowAtIndexPath(TableView& table,
                                                         const IndexPath& indexPath) {
    const FeedSectionMap::Row row =
        FeedSectionMap(static_cast<int>(feedDataArray_.size()), phoneBookPending())
            .rowAt(indexPath.section);
    switch (row.kind) {
        case FeedSectionMap::Kind::Secret:
            return feedCell(table, feedDataArray_[static_cast<std::size_t>(row.secret)], indexPath);
        case FeedSectionMap::Kind::Question:
            return questionCell(table);
        case FeedSectionMap::Kind::FriendNum:
            return friendNumCell(table);
        case FeedSectionMap::Kind::PhoneBook:
            return phoneBookCell(table);
    }
    return nullptr;
}

TableViewCell* MainViewController::feedCell(TableView& table, const std::shared_ptr<Feed>& feed,
                                            const IndexPath& indexPath) {
    // The cast relies on the identifier: only MainViewCell rows are dequeued under
    // MainViewCell::kIdentifier.
    auto* cell = static_cast<MainViewCell*>(
        table.dequeueReusableCellWithIdentifier(MainViewCell::kIdentifier));
    if (!cell) cell = new MainViewCell;
    cell->setFeed(feed);
    // The comment handler holds only a weak reference, so a closure left on a reused cell keeps no
    // secret alive; once that secret is released, it opens nothing.
    std::weak_ptr<Feed> shown = feed;
    cell->handleCommentBtnBlock = [this, shown] {
        if (const auto secret = shown.lock()) gotoDetailViewCtl(secret, true);
    };
    cell->handleOtherAgainstBtnBlock = [this, cell] { showOtherAgainst(cell); };
    cell->handleCellShareViewShow = [this, cell] { showCellShareView(cell); };
    // Tips are attached only once the list holds at least 4 secrets.
    if (feedDataArray_.size() >= 4) attachTips(cell, indexPath.section);
    return cell;
}

TableViewCell* MainViewController::questionCell(TableView& table) {
    auto* cell = static_cast<QuestionFeedTableViewCell*>(
        table.dequeueReusableCellWithIdentifier(QuestionFeedTableViewCell::kIdentifier));
    if (!cell) cell = new QuestionFeedTableViewCell;
    // Handlers are set again on every dequeue, replacing those from the cell's previous use.
    cell->handlePublishSecretFromCell = [this] {
        if (NavigationController* stack = navigationController())
            stack->pushViewController(new PublishSecretViewController, true);
    };
    cell->handleInviteFriendAnswer = [this] { inviteFriendAnswer(); };
    return cell;
}

// Needs no handlers: the card fetches and shows its own count.
TableViewCell* MainViewController::friendNumCell(TableView& table) {
    auto* cell = table.dequeueReusableCellWithIdentifier(FriendNumsTableViewCell::kIdentifier);
    return cell ? cell : new FriendNumsTableViewCell;
}

TableViewCell* MainViewController::phoneBookCell(TableView& table) {
    auto* cell = static_cast<PhoneBookTableViewCell*>(
        table.dequeueReusableCellWithIdentifier(PhoneBookTableViewCell::kIdentifier));
    if (!cell) cell = new PhoneBookTableViewCell;
    cell->handlePhoneBookAccessBlock = [this] { showPhoneBookAccess(); };
    return cell;
}

// A new effect starts at opacity 1, so a marked widget's first display fades it out. A widget
// caught mid-fade is skipped, so only one fade runs on it at a time.
void MainViewController::willDisplayCell(TableView&, TableViewCell* cell, const IndexPath&) {
    // A marked element breathes: fully clear ones fade in, fully opaque ones fade out.
    for (QWidget* marked : cell->findChildren<QWidget*>()) {
        if (marked->property("tag").toInt() != kFadingTag) continue;
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(marked->graphicsEffect());
        if (!effect) {
            effect = new QGraphicsOpacityEffect(marked);
            effect->setOpacity(1.0);
            marked->setGraphicsEffect(effect);
        }
        const double opacity = effect->opacity();
        if (opacity != 0.0 && opacity != 1.0) continue;
        // Parented to the widget and deleted when it stops; it runs for kFadeMillis.
        auto* fade = new QPropertyAnimation(effect, "opacity", marked);
        fade->setDuration(kFadeMillis);
        fade->setEndValue(opacity == 0.0 ? 1.0 : 0.0);
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

void MainViewController::didSelectRowAtIndexPath(TableView&, const IndexPath& indexPath) {
    tableViewDidSelectedIndexForCell(phoneBookPending(), indexPath);
}

// A stale index path does nothing: an empty list or a section outside the map returns at once.
// Only secret rows open the detail screen; card rows are ignored.
void MainViewController::tableViewDidSelectedIndexForCell(bool phoneBook,
                                                          const IndexPath& indexPath) {
    if (feedDataArray_.empty()) return;
    const FeedSectionMap map(static_cast<int>(feedDataArray_.size()), phoneBook);
    if (indexPath.section < 0 || indexPath.section >= map.sectionCount()) return;
    const FeedSectionMap::Row row = map.rowAt(indexPath.section);
    if (row.kind == FeedSectionMap::Kind::Secret)
        gotoDetailViewCtl(feedDataArray_[static_cast<std::size_t>(row.secret)]);
}

void MainViewController::gotoDetailViewCtl(const std::shared_ptr<Feed>& feed, bool animated) {
    if (!feed) return;  // the row left the cache behind the list's back
    auto* detail = new DetailSecretViewController;
    detail->setSignalFeed(feed);
    // Without a navigation controller nothing would show the new screen, so it is deleted right
    // away.
    if (NavigationController* stack = navigationController())
        stack->pushViewController(detail, animated);
    else
        delete detail;
}

// Logs the menu event, then pushes the messages screen if a navigation controller exists.
void MainViewController::leftBarBtnAction() {
    Analytics::shared().event(QStringLiteral("menu_click"));
    if (NavigationController* stack = navigationController())
        stack->pushViewController(new MessageViewController, true);
}

void MainViewController::rightBarBtnAction() {
    if (NavigationController* stack = navigationController())
        stack->pushViewController(new PublishSecretViewController, true);
}

// Dragging posts the shimmer-start notification, and the end of deceleration posts shimmer-pause.
void MainViewController::scrollViewWillBeginDragging(TableView&) {
    NotificationCenter::defaultCenter().postNotificationName(ShimmerLabel::kShimmerStart);
}

void MainViewController::scrollViewDidEndDecelerating(TableView&) {
    NotificationCenter::defaultCenter().postNotificationName(ShimmerLabel::kShimmerPause);
}
