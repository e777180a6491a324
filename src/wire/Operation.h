#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

// Every operation of the protocol by name. The subsystem and protocol numbers live only
// in the table below; client, server, tests and tour name operations through it.
enum class Operation {
    Regist,                // 1/1 sign-up step (request code, verify code)
    Login,                 // 1/2 sign-in
    ChangePassword,        // 1/11
    UpdateContractList,    // 1/12 upload the address book
    FetchNumberOfFriends,  // 1/13
    PublishSecret,         // 2/1
    SupportOrComment,      // 2/2 like, unlike, comment, like and unlike a comment
    LastedFeeds,           // 2/3 timeline page
    FeedDetailInfo,        // 2/6 secret with its comments
    CollectFeed,           // 2/8
    ReportFeed,            // 2/9
    DeleteFeedInMainView,  // 2/12
    FetchCollectedFeeds,   // 2/14
    FetchGuideQuestion,    // 2/15 guide questions page
    SuggestForUs,          // 5/2 feedback
    UpdateAPNsToken,       // 8/1 register or withdraw the push token
};

struct OperationNumbers {
    Operation operation;
    int32_t subSystem;
    uint32_t protocol;
    std::string_view name;
};

inline constexpr std::array<OperationNumbers, 16> kOperationCatalogue{{
    {Operation::Regist, 1, 1, "Regist"},
    {Operation::Login, 1, 2, "Login"},
    {Operation::ChangePassword, 1, 11, "ChangePassword"},
    {Operation::UpdateContractList, 1, 12, "UpdateContractList"},
    {Operation::FetchNumberOfFriends, 1, 13, "FetchNumberOfFriends"},
    {Operation::PublishSecret, 2, 1, "PublishSecret"},
    {Operation::SupportOrComment, 2, 2, "SupportOrComment"},
    {Operation::LastedFeeds, 2, 3, "LastedFeeds"},
    {Operation::FeedDetailInfo, 2, 6, "FeedDetailInfo"},
    {Operation::CollectFeed, 2, 8, "CollectFeed"},
    {Operation::ReportFeed, 2, 9, "ReportFeed"},
    {Operation::DeleteFeedInMainView, 2, 12, "DeleteFeedInMainView"},
    {Operation::FetchCollectedFeeds, 2, 14, "FetchCollectedFeeds"},
    {Operation::FetchGuideQuestion, 2, 15, "FetchGuideQuestion"},
    {Operation::SuggestForUs, 5, 2, "SuggestForUs"},
    {Operation::UpdateAPNsToken, 8, 1, "UpdateAPNsToken"},
}};

constexpr const OperationNumbers& numbersOf(Operation operation) {
    for (const OperationNumbers& entry : kOperationCatalogue) {
        if (entry.operation == operation) return entry;
    }
    return kOperationCatalogue[0];  // unreachable: every enumerator has a row
}

constexpr int32_t subSystemOf(Operation operation) {
    return numbersOf(operation).subSystem;
}
constexpr uint32_t protocolOf(Operation operation) {
    return numbersOf(operation).protocol;
}
constexpr std::string_view nameOf(Operation operation) {
    return numbersOf(operation).name;
}

// The operation with exactly these numbers; none for a pair outside the catalogue.
constexpr std::optional<Operation> operationFor(int32_t subSystem, uint32_t protocol) {
    for (const OperationNumbers& entry : kOperationCatalogue) {
        if (entry.subSystem == subSystem && entry.protocol == protocol) return entry.operation;
    }
    return std::nullopt;
}

// Codes of the SupportOrComment operation field.
enum class SupportOperation : int32_t {
    LikeSecret = 1,
    UnlikeSecret = 2,
    Comment = 4,
    LikeComment = 6,
    UnlikeComment = 7,
};

// Phases of UpdateAPNsToken.
enum class TokenPhase : int32_t {
    Register = 1,
    Withdraw = 2,
};
