/*
 * Treats only result code 0 as published and keeps the following 8-byte id only when it arrived
 * whole.
 */
#include "wire/PublishSecretReply.h"

#include "wire/Package.h"

PublishSecretReply::Outcome PublishSecretReply::handlePublishSecret(Package& reply) {
    Outcome outcome;
    if (reply.readResultCode() != 0) return outcome;
    outcome.published = true;
    const uint64_t feedId = reply.readInt64();
    if (!reply.overrun()) outcome.feedId = feedId;
    return outcome;
}
