/*
 * Maps each --limit name to a ServerLimits field through a table of member pointers, so names()
 * and set() read the same list. The variant keeps int fields apart from qint64 ones, and set()
 * writes through whichever pointer type the entry holds, checking the int range first.
 */
#include "ServerLimits.h"

#include <array>
#include <variant>

namespace {

struct Entry {
    const char* name;
    std::variant<int ServerLimits::*, qint64 ServerLimits::*> field;
};

// The 27 is the count of entries listed below; names() reports them in this order.
const std::array<Entry, 27> kEntries{{
    {"code-requests-per-number", &ServerLimits::codeRequestsPerNumber},
    {"code-requests-per-peer", &ServerLimits::codeRequestsPerPeer},
    {"code-failures-per-number", &ServerLimits::codeFailuresPerNumber},
    {"code-failures-per-peer", &ServerLimits::codeFailuresPerPeer},
    {"sign-in-failures-per-number", &ServerLimits::signInFailuresPerNumber},
    {"sign-in-failures-per-peer", &ServerLimits::signInFailuresPerPeer},
    {"keys-per-user", &ServerLimits::keysPerUser},
    {"key-idle-seconds", &ServerLimits::keyIdleSeconds},
    {"hash-threads", &ServerLimits::hashThreads},
    {"hash-queue", &ServerLimits::hashQueue},
    {"connections-per-peer", &ServerLimits::connectionsPerPeer},
    {"connections", &ServerLimits::connections},
    {"idle-seconds", &ServerLimits::idleSeconds},
    {"frame-seconds", &ServerLimits::frameSeconds},
    {"reply-backlog-bytes", &ServerLimits::replyBacklogBytes},
    {"busy-timeout-ms", &ServerLimits::busyTimeoutMs},
    {"upload-bytes", &ServerLimits::uploadBytes},
    {"upload-pixels", &ServerLimits::uploadPixels},
    {"decoders", &ServerLimits::decoders},
    {"http-workers", &ServerLimits::httpWorkers},
    {"http-queue", &ServerLimits::httpQueue},
    {"http-connections-per-peer", &ServerLimits::httpConnectionsPerPeer},
    {"http-connections", &ServerLimits::httpConnections},
    {"http-head-seconds", &ServerLimits::httpHeadSeconds},
    {"http-read-seconds", &ServerLimits::httpReadSeconds},
    {"http-body-bytes-per-second", &ServerLimits::httpBodyBytesPerSecond},
    {"pages-per-peer", &ServerLimits::pagesPerPeer},
}};

}  // namespace

QStringList ServerLimits::names() {
    QStringList names;
    for (const Entry& entry : kEntries)
        names << QString::fromLatin1(entry.name);
    return names;
}

bool ServerLimits::set(const QString& assignment, QString* error) {
    // Without '=' indexOf gives -1 and left(-1) the whole text, so "hash-threads" alone still
    // finds its entry; ok stays false and it is reported as not a whole number rather than as
    // unknown.
    const qsizetype equals = assignment.indexOf('=');
    const QString name = assignment.left(equals);
    bool ok = false;
    // "hash-threads=4" gives 4; text that is not a whole number leaves ok false.
    const qint64 value = equals < 0 ? 0 : assignment.mid(equals + 1).toLongLong(&ok);
    for (const Entry& entry : kEntries) {
        if (name != QLatin1String(entry.name)) continue;
        const bool isInt = std::holds_alternative<int ServerLimits::*>(entry.field);
        // int fields stop at 1,000,000,000 so the value fits an int; qint64 fields need only be at
        // least 1, so "=0" and "=-3" fail for both.
        if (!ok || value < 1 || (isInt && value > 1'000'000'000)) {
            *error = QStringLiteral("--limit %1: not a whole number of at least 1").arg(name);
            return false;
        }
        if (isInt)
            this->*std::get<int ServerLimits::*>(entry.field) = static_cast<int>(value);
        else
            this->*std::get<qint64 ServerLimits::*>(entry.field) = value;
        return true;
    }
    *error = QStringLiteral("--limit: unknown limit %1 (known: %2)").arg(name, names().join(", "));
    return false;
}
