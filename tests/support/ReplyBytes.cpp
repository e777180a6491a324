/*
 * Builds raw server messages byte by byte for the wire tests. Each message is a fixed header
 * followed by whatever a body callback appends. The `Operation` overload looks up the protocol id
 * and subsystem, and `replyOfSize` pads the body to an exact total length. `concat` and `slice`
 * join and cut byte vectors so messages can be merged or split.
 */
#include "support/ReplyBytes.h"

std::vector<uint8_t> replyBytes(uint32_t protocolId, int32_t sequence,
                                const std::function<void(Package&)>& body, int32_t subSystem) {
    Package reply;
    // The header is six 32-bit values: a zero, the magic, the version, the subsystem, the protocol
    // id and the sequence. `replyOfSize` subtracts `Package::kHeaderSize` for them, so these
    // fields must add up to that constant.
    reply.appendInt32(0);
    reply.appendInt32(Package::kMagic);
    reply.appendInt32(Package::kVersion);
    reply.appendInt32(static_cast<uint32_t>(subSystem));
    reply.appendInt32(protocolId);
    reply.appendInt32(static_cast<uint32_t>(sequence));
    // An empty callback leaves a header-only message.
    if (body) body(reply);
    return reply.getData();
}

std::vector<uint8_t> replyBytes(Operation operation, int32_t sequence,
                                const std::function<void(Package&)>& body) {
    return replyBytes(protocolOf(operation), sequence, body, subSystemOf(operation));
}

std::vector<uint8_t> replyOfSize(int32_t sequence, std::size_t size, Operation operation) {
    return replyBytes(operation, sequence, [&](Package& p) {
        // The pattern byte is `sequence * 31 + i`, truncated to 8 bits: for sequence 2 the body
        // reads 62, 63, 64… and wraps past 255 to 0.
        std::vector<uint8_t> fill(size - Package::kHeaderSize);
        for (std::size_t i = 0; i < fill.size(); ++i)
            fill[i] = static_cast<uint8_t>(sequence * 31 + static_cast<int32_t>(i));
        p.appendData(fill);
    });
}

std::vector<uint8_t> concat(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    std::vector<uint8_t> out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

// `from + count` must not exceed `bytes.size()`, or the end iterator runs off the vector.
std::vector<uint8_t> slice(const std::vector<uint8_t>& bytes, std::size_t from, std::size_t count) {
    return {bytes.begin() + static_cast<std::ptrdiff_t>(from),
            bytes.begin() + static_cast<std::ptrdiff_t>(from + count)};
}
