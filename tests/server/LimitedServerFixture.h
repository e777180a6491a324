#pragma once

#include "ServerFixture.h"

// The server fixture, restarted with limits of the test's choosing ("NAME=VALUE" each).
class LimitedServerFixture : public ServerFixture {
  protected:
    void limit(const QStringList& limits) {
        QStringList extra;
        for (const QString& one : limits)
            extra << QStringLiteral("--limit") << one;
        startServer(false, {}, extra);
    }
};
