/*
 * Starts the app process. It parses the command line, applies the server configuration, the home
 * folder and the location source, and exits with code 2 on a bad setting. With --push or
 * --open-url, it only hands the value to an app already running in the same home, then exits with
 * 0 or 1. Otherwise it installs the address book and photo capture, launches the delegate and
 * listens for deliveries. Before entering the event loop, it can also arm a screenshot, a
 * first-paint report or a tour, and each of these can end that loop.
 */
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTimer>
#include <cstdio>

#include "app/AppDelegate.h"
#include "app/PlatformSetup.h"
#include "app/StartupProbe.h"
#include "app/Tour.h"
#include "core/ApplicationHome.h"
#include "core/MainQueue.h"
#include "core/ServerConfig.h"
#include "platform/LocationManager.h"
#include "platform/PushNotifications.h"
#include "toolkit/navigation/PhoneWindow.h"

namespace {

// The options added beyond help and the server options. Each option with a value name takes an
// argument.
struct Options {
    QCommandLineOption screenshot{QStringLiteral("screenshot"),
                                  QStringLiteral("Save the first frame as PNG and quit."),
                                  QStringLiteral("file")};
    QCommandLineOption home{QStringLiteral("home"),
                            QStringLiteral("Keep the app's files in this folder."),
                            QStringLiteral("dir")};
    QCommandLineOption contacts{QStringLiteral("contacts"),
                                QStringLiteral("The address book: a vCard file."),
                                QStringLiteral("file")};
    QCommandLineOption apnsToken{QStringLiteral("apns-token"),
                                 QStringLiteral("Deliver this push device token (hex)."),
                                 QStringLiteral("hex")};
    QCommandLineOption push{QStringLiteral("push"),
                            QStringLiteral("Hand a notification payload (JSON) to the running "
                                           "app of the home, and quit."),
                            QStringLiteral("json")};
    QCommandLineOption openUrl{QStringLiteral("open-url"),
                               QStringLiteral("Hand a URL back to the running app of the home, "
                                              "and quit."),
                               QStringLiteral("url")};
    QCommandLineOption tour{QStringLiteral("tour"),
                            QStringLiteral("Walk through the app's flows, saving a picture of "
                                           "every screen and tour.log into this folder."),
                            QStringLiteral("dir")};
    QCommandLineOption location{
        QStringLiteral("location"),
        QStringLiteral("Where the phone is: LAT,LON, an NMEA log to replay, or off (location "
                       "services switched off). The platform's position source without it."),
        QStringLiteral("place")};
    // The only option here without a value name, so it is a plain flag.
    QCommandLineOption startupProbe{
        QStringLiteral("startup-probe"),
        QStringLiteral("Print the time of the first painted frame and the memory, and quit.")};

    void addTo(QCommandLineParser& parser) const {
        for (const QCommandLineOption* option : {&screenshot, &home, &contacts, &apnsToken, &push,
                                                 &openUrl, &tour, &location, &startupProbe})
            parser.addOption(*option);
    }
};

}  // namespace

int main(int argc, char* argv[]) {
    // Marked before QApplication is built, so the probe's time includes Qt's own startup.
    StartupProbe::markProcessStart();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("xingjian"));
    QApplication::setApplicationVersion(QStringLiteral(XJ_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("星笺"));
    parser.addHelpOption();
    ServerConfig::addOptions(parser);
    const Options options;
    options.addTo(parser);
    // process() answers --help by itself and exits on an unknown option.
    parser.process(app);

    QString error;
    ServerConfig& config = ServerConfig::current();
    // The environment is applied first and the options on top of it. Either failure prints its
    // message and ends with exit code 2.
    if (!config.applyEnvironment(&error) || !config.applyOptions(parser, &error)) {
        std::fprintf(stderr, "xingjian: %s\n", qPrintable(error));
        return 2;
    }
    // The home is set before anything reads ApplicationHome::path(), including the delivery branch
    // below.
    if (parser.isSet(options.home)) ApplicationHome::setPath(parser.value(options.home));
    // When --location is absent, the empty value is passed through, and LocationManager decides
    // what it means.
    if (!LocationManager::configure(parser.value(options.location), &error)) {
        std::fprintf(stderr, "xingjian: %s\n", qPrintable(error));
        return 2;
    }

    // Deliveries to an app that is already running.
    if (parser.isSet(options.push) || parser.isSet(options.openUrl)) {
        // The home path picks which running app receives the push payload or URL. Exit code 1
        // means none took it.
        const QString home = ApplicationHome::path();
        const bool delivered =
            parser.isSet(options.push)
                ? PushNotifications::send(home, parser.value(options.push).toUtf8())
                : PushNotifications::sendURL(home, QUrl(parser.value(options.openUrl)));
        if (!delivered) std::fprintf(stderr, "xingjian: no running app took it\n");
        return delivered ? 0 : 1;
    }

    // The address book and photo capture are installed before the delegate is connected and
    // launched. Without --contacts, an empty path is passed.
    PlatformSetup::installAddressBook(parser.value(options.contacts));
    PlatformSetup::installPhotoCapture();
    AppDelegate delegate;
    PlatformSetup::connectDelegate(delegate);
    delegate.didFinishLaunchingWithOptions();
    // Listening on the home path is what lets later --push and --open-url runs that use the same
    // home reach this process.
    PushNotifications::shared().listen(ApplicationHome::path());
    if (parser.isSet(options.apnsToken)) {
        const QString token = parser.value(options.apnsToken);
        // Queued with a zero delay, so the token is delivered from the event loop after launch
        // rather than inside main.
        MainQueue::shared().after(0, [token] { PushNotifications::shared().deliverToken(token); });
    }

    if (parser.isSet(options.startupProbe)) StartupProbe::reportFirstPaint(delegate.window());
    if (parser.isSet(options.screenshot)) {
        const QString file = parser.value(options.screenshot);
        // The grab runs once the event loop starts, and the exit code is 0 if the PNG was saved, 1
        // otherwise. delegate is captured by reference and outlives exec().
        QTimer::singleShot(0, &app, [&delegate, file] {
            const bool saved = delegate.window()->grab().save(file);
            QApplication::exit(saved ? 0 : 1);
        });
    }
    // The tour lives until main returns. Its finished signal ends the loop with 0 when it passed
    // and 1 otherwise.
    std::unique_ptr<Tour> tour;
    if (parser.isSet(options.tour)) {
        tour = std::make_unique<Tour>(delegate, QDir(parser.value(options.tour)));
        QObject::connect(tour.get(), &Tour::finished, &app,
                         [](bool passed) { QApplication::exit(passed ? 0 : 1); });
        tour->start();
    }
    return QApplication::exec();
}
