#pragma once

#include <cstdint>
#include <optional>

class Package;

// The publish reply (result code, then the new secret's id).
class PublishSecretReply {
  public:
    struct Outcome {
        bool published = false;
        // The new secret's id; none when a success reply was cut off before it.
        std::optional<uint64_t> feedId;
    };
    static Outcome handlePublishSecret(Package& reply);
};
