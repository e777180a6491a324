#pragma once

#include <cstdint>

// The first field of every reply. ServerFault is a failure the app shows nothing for: the
// server could not do it now (its state failed, no randomness, its queue is full).
struct ResultCode {
    static constexpr int32_t Success = 0;
    static constexpr int32_t Refused = -1;
    static constexpr int32_t BadRequest = -2;
    static constexpr int32_t Unauthorised = -3;
    static constexpr int32_t ServerFault = -4;
};
