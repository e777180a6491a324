#pragma once

#include <QObject>

#include "api/RequestResult.h"

// The messages screen's operations: it reads the signed-in user, builds the request, sends
// it, and decodes and stores the reply before `done` hears of it. `done` is dropped once
// `owner` (when given) is destroyed.
class MessagesRequests {
  public:
    // The collected secrets into "FEEDCOLLECT": ok on result 0 with `number` the secrets
    // stored. Other result codes are silent.
    static void fetchCollectedFeeds(RequestDone done, const QObject* owner = nullptr);
};
