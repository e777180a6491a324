#pragma once

#include <cstdint>
#include <string>

#include "model/UserInfo.h"

// The user fields every request but sign-up and sign-in begins with, read at the moment
// the request is built.
struct SignedInUser {
    uint64_t userId;
    std::string userKey;

    static SignedInUser now() {
        const UserInfo& myself = UserInfo::myselfInstance();
        return {myself.userId, myself.userKey.toStdString()};
    }
};
