/*
 * Builds the `ServerOptions` a test server starts with, by parsing a made-up command line through
 * the same `parse` the server uses.
 */
#pragma once

#include <gtest/gtest.h>

#include <QStringList>

#include "ServerOptions.h"

// A development server's options for a test: its state in `data`, free loopback ports.
inline ServerOptions localServerOptions(const QString& data, const QStringList& extra = {}) {
    ServerOptions options;
    QString error;
    QStringList arguments{QStringLiteral("xingjian-server"),
                          QStringLiteral("--data"),
                          data,
                          QStringLiteral("--tcp-port"),
                          QStringLiteral("0"),
                          QStringLiteral("--http-port"),
                          QStringLiteral("0"),
                          QStringLiteral("--web-port"),
                          QStringLiteral("0")};
    // The extra arguments follow the defaults. A parse failure is a non-fatal test failure
    // carrying the parser's message, and the options are still returned as `parse` left them.
    if (!options.parse(arguments + extra, &error)) ADD_FAILURE() << error.toStdString();
    return options;
}
