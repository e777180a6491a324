#include "api/RequestSender.h"

#include <QPointer>

#include "net/NetWorkEngine.h"

void RequestSender::send(Package& request, Decode decode, RequestDone done, const QObject* owner) {
    const std::optional<Operation> operation = request.operation();
    NetWorkEngine::shareInstance().sendData(
        &request,
        [operation, decode = std::move(decode), done = std::move(done), hasOwner = owner != nullptr,
         guard = QPointer<const QObject>(owner)](int flag, Package& reply) {
            RequestResult result;
            result.arrived = flag == 1;
            if (result.arrived && operation && reply.answers(*operation)) {
                result.answered = true;
                result.code = reply.readResultCode();
                if (decode) decode(reply, result);
            }
            if (!done || (hasOwner && !guard)) return;
            done(result);
        });
}

RequestSender::Decode RequestSender::codeIsZero() {
    return [](Package&, RequestResult& result) { result.ok = result.code == 0; };
}

RequestSender::Decode RequestSender::handledBy(bool (*handler)(Package&, int32_t),
                                               int32_t errorCode) {
    return [handler, errorCode](Package& reply, RequestResult& result) {
        result.ok = handler(reply, errorCode);
    };
}
