#pragma once

#include <QObject>
#include <functional>

#include "api/RequestResult.h"
#include "wire/Package.h"

// The one way a request function sends: the reply is decoded and stored whoever waits for
// it, and handed to `done` only while its owner (if any) still exists. `done` hears once of
// every request: its reply, or `arrived` false when it ended without one (the connection was
// lost, or there was none to send it on).
class RequestSender {
  public:
    // Judges an answered reply: stores what it carries, sets `ok` (and `number`).
    using Decode = std::function<void(Package& reply, RequestResult& result)>;

    static void send(Package& request, Decode decode, RequestDone done, const QObject* owner);

    // Decoders for the common shapes.
    static Decode codeIsZero();
    static Decode handledBy(bool (*handler)(Package&, int32_t), int32_t errorCode);
};
