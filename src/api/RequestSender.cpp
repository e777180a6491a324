#include "api/RequestSender.h"

#include <QPointer>
#include <memory>

#include "core/MainQueue.h"
#include "model/UserInfo.h"
#include "net/NetWorkEngine.h"

void RequestSender::send(Package& request, Decode decode, RequestDone done, const QObject* owner) {
    const std::optional<Operation> operation = request.operation();
    // Every request but sign-up and sign-in speaks for the user signed in when it was sent; a
    // reply that comes after she signed out must not be stored as the next user's.
    const bool forUser = operation != Operation::Regist && operation != Operation::Login;
    const uint64_t sender = UserInfo::myselfInstance().userId;
    auto finish = std::make_shared<RequestDone>(std::move(done));
    const bool sent = NetWorkEngine::shareInstance().sendData(
        &request, [operation, forUser, sender, decode = std::move(decode), finish,
                   hasOwner = owner != nullptr,
                   guard = QPointer<const QObject>(owner)](int flag, Package& reply) {
            RequestResult result;
            result.arrived = flag == 1;
            const bool stale = forUser && UserInfo::myselfInstance().userId != sender;
            if (result.arrived && !stale && operation && reply.answers(*operation)) {
                result.answered = true;
                result.code = reply.readResultCode();
                if (decode) decode(reply, result);
            }
            if (!*finish || (hasOwner && !guard)) return;
            (*finish)(result);
        });
    if (sent || !*finish) return;
    // Not even written (no connection): it ends without a reply all the same, on the next
    // turn of the clock, once the caller has finished sending.
    MainQueue::shared().after(
        0, [finish] { (*finish)(RequestResult{}); }, owner);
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
