/*
 * Runs the server binary as a child process with every port set to 0 and a fixed sign-up code,
 * then learns the ports it bound from its first line of standard output. A test must get true from
 * start before the port getters hold anything but 0. The destructor kills a process still running,
 * so a failed test leaves no child behind.
 */
#include "RealServer.h"

#include <csignal>

#include <QRegularExpression>

#include "support/Wait.h"

RealServer::~RealServer() {
    if (process_.state() != QProcess::NotRunning) {
        signal(SIGKILL);
        process_.waitForFinished(10'000);
    }
}

bool RealServer::start(const QString& data, const QStringList& extra, const QStringList& wrapper) {
    QStringList arguments{QStringLiteral("--data"),       data,
                          QStringLiteral("--tcp-port"),   QStringLiteral("0"),
                          QStringLiteral("--http-port"),  QStringLiteral("0"),
                          QStringLiteral("--web-port"),   QStringLiteral("0"),
                          QStringLiteral("--fixed-code"), QStringLiteral("1234")};
    arguments << extra;
    if (wrapper.isEmpty()) {
        process_.start(QStringLiteral(XJ_SERVER_BINARY), arguments);
    } else {
        process_.start(wrapper.first(),
                       wrapper.mid(1) + QStringList{QStringLiteral(XJ_SERVER_BINARY)} + arguments);
    }
    out_.clear();
    // Output is gathered until the first newline or the death of the process, for at most 60
    // seconds; the result of waitUntil is not checked because the match below fails in either bad
    // case.
    waitUntil(
        [&] {
            out_ += process_.readAllStandardOutput();
            return out_.contains('\n') || process_.state() == QProcess::NotRunning;
        },
        60'000);
    // The anchors require the whole output so far to be exactly one ready line: "ready tcp=40123
    // http=40124 web=40125\n" yields the three ports, and any text before it makes start return
    // false.
    const QRegularExpressionMatch ready =
        QRegularExpression(QStringLiteral("^ready tcp=(\\d+) http=(\\d+) web=(\\d+)\n$"))
            .match(QString::fromUtf8(out_));
    if (!ready.hasMatch()) return false;
    tcp_ = static_cast<quint16>(ready.captured(1).toUInt());
    http_ = static_cast<quint16>(ready.captured(2).toUInt());
    web_ = static_cast<quint16>(ready.captured(3).toUInt());
    return true;
}

void RealServer::signal(int number) {
    ::kill(static_cast<pid_t>(process_.processId()), number);
}

bool RealServer::waitForExit() {
    return waitUntil([&] { return process_.state() == QProcess::NotRunning; }, 30'000);
}

QString RealServer::output() {
    return QString::fromUtf8(out_ + process_.readAllStandardOutput() +
                             process_.readAllStandardError());
}
