#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

// Every limit of the server, with defaults generous for a person and tight for a script.
// Each can be set with --limit NAME=VALUE (see names()), so tests, benchmarks and demos
// choose theirs instead of being throttled by accident.
struct ServerLimits {
    // Guessing (counts per window; the windows are fixed below).
    int codeRequestsPerNumber = 5;     // sign-up step 1, per hour
    int codeRequestsPerPeer = 20;      // per hour
    int codeFailuresPerNumber = 5;     // wrong codes, per day; a new code does not reset them
    int codeFailuresPerPeer = 20;      // per hour
    int signInFailuresPerNumber = 10;  // per 15 minutes
    int signInFailuresPerPeer = 50;    // per 15 minutes
    int keysPerUser = 10;
    qint64 keyIdleSeconds = 30 * 86400;
    int hashThreads = 1;
    int hashQueue = 64;

    // The wire protocol.
    int connectionsPerPeer = 32;
    int connections = 256;
    qint64 idleSeconds = 600;
    qint64 frameSeconds = 60;  // a frame once begun must be complete within this
    qint64 replyBacklogBytes = 1 << 20;
    int busyTimeoutMs = 2000;

    // HTTP.
    qint64 uploadBytes = 10 << 20;
    qint64 uploadPixels = 4096 * 4096;
    int decoders = 2;
    int httpWorkers = 8;
    int httpQueue = 64;
    int httpConnectionsPerPeer = 16;
    int httpConnections = 64;
    int httpHeadSeconds = 10;
    int httpReadSeconds = 5;
    qint64 httpBodyBytesPerSecond = 64 << 10;  // a body slower than this on average is cut
    int pagesPerPeer = 60;                     // secret web pages, per minute

    static constexpr qint64 kHour = 3600;
    static constexpr qint64 kDay = 86400;
    static constexpr qint64 kSignInWindow = 15 * 60;
    static constexpr qint64 kPageWindow = 60;

    // Sets one limit from "name=value"; false with a message for an unknown name or a value
    // that is not a whole number of at least 1.
    bool set(const QString& assignment, QString* error);
    static QStringList names();
};
