#pragma once

#include <cstdint>
#include <functional>

// What became of a request, as a screen needs to know it.
struct RequestResult {
    // A reply came; false when the request ended without one (the connection was lost).
    bool arrived = false;
    // The reply answers the operation sent (its protocol id), and the user who sent it is
    // still signed in (otherwise nothing of it is stored).
    bool answered = false;
    // The result code of an answered reply; INT32_MIN when the reply was too short for one.
    int32_t code = INT32_MIN;
    // Success: the reply was whole and what it carries is stored.
    bool ok = false;
    // A number the reply carries: the friend count, the secrets stored.
    int64_t number = 0;
};

using RequestDone = std::function<void(const RequestResult&)>;
