/*
 * Shows one HTML page from the app's resources in a text browser that fills the view. The
 * constructor only stores the title, the resource name and the browser's object name. viewDidLoad
 * builds the browser, points its base URL and search paths at the resource folder and fills it
 * from loadPage. viewDidAppear flashes the scroll indicator once the browser exists.
 */
#include "screens/account/HtmlPageViewController.h"

#include <QFile>
#include <QStringDecoder>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "toolkit/lists/ScrollIndicator.h"
#include "toolkit/navigation/BackButton.h"
#include "toolkit/navigation/NavigationController.h"

HtmlPageViewController::HtmlPageViewController(const QString& title, const QString& resourceName,
                                               const QString& browserName)
    : title_(title), resourceName_(resourceName), browserName_(browserName) {}

// Reads ":/pages/" plus the name plus ".html", so "help" opens ":/pages/help.html". A failed open
// or any invalid UTF-8 yields an empty string, never a partial page.
QString HtmlPageViewController::loadPage(const QString& resourceName) {
    QFile file(kResourceFolder + resourceName + QStringLiteral(".html"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(file.readAll());
    return utf8.hasError() ? QString() : text;
}

void HtmlPageViewController::viewDidLoad() {
    navigationItem().setTitleString(title_);
    setNavBackButton(this);
    browser_ = new QTextBrowser(this);
    browser_->setObjectName(browserName_);
    // Links stay inside the page; nothing is fetched from the network and nothing runs.
    browser_->setOpenExternalLinks(false);
    browser_->setOpenLinks(false);
    browser_->setFrameShape(QFrame::NoFrame);
    // With kResourceFolder this becomes "qrc:/pages/", so relative picture and style sheet links
    // in the page resolve beside it.
    browser_->document()->setBaseUrl(QUrl(QStringLiteral("qrc") + kResourceFolder));
    browser_->setSearchPaths({kResourceFolder});
    browser_->setHtml(loadPage(resourceName_));
    // A phone's page: room under the bar and at the sides, a thin indicator while scrolling.
    browser_->document()->setDocumentMargin(16);
    ScrollIndicator::attach(browser_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
}

void HtmlPageViewController::viewDidAppear(bool) {
    // browser_ stays null until viewDidLoad has run, so an appearance before loading flashes
    // nothing.
    if (browser_) ScrollIndicator::attach(browser_)->flash();
}
