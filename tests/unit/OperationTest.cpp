/*
 * Checks the operation catalogue against the subsystem and protocol numbers each request must
 * carry. Each Operation maps to its pair, and the pair maps back to that Operation. No two
 * operations share a pair or a name. A Package built for an operation holds the same numbers in
 * its header and reads the operation back. Pairs outside the catalogue name no operation, and a
 * reply is matched to a request by protocol id alone.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "wire/Package.h"

// The one place the numbers are written outside the catalogue: what the server expects.
TEST(OperationCatalogue, EveryOperationHasItsNumbersAndNoTwoShareThem) {
    struct Known {
        Operation operation;
        int32_t subSystem;
        uint32_t protocol;
    };
    const Known known[] = {
        {Operation::Regist, 1, 1},
        {Operation::Login, 1, 2},
        {Operation::ChangePassword, 1, 11},
        {Operation::UpdateContractList, 1, 12},
        {Operation::FetchNumberOfFriends, 1, 13},
        {Operation::PublishSecret, 2, 1},
        {Operation::SupportOrComment, 2, 2},
        {Operation::LastedFeeds, 2, 3},
        {Operation::FeedDetailInfo, 2, 6},
        {Operation::CollectFeed, 2, 8},
        {Operation::ReportFeed, 2, 9},
        {Operation::DeleteFeedInMainView, 2, 12},
        {Operation::FetchCollectedFeeds, 2, 14},
        {Operation::FetchGuideQuestion, 2, 15},
        {Operation::SuggestForUs, 5, 2},
        {Operation::UpdateAPNsToken, 8, 1},
    };
    // Comparing counts makes the test fail when a catalogue row is added without a matching row
    // here.
    ASSERT_EQ(std::size(known), kOperationCatalogue.size()) << "every row is known here";
    std::set<std::pair<int32_t, uint32_t>> pairs;
    std::set<std::string_view> names;
    for (const Known& k : known) {
        const std::string name(nameOf(k.operation));
        EXPECT_EQ(subSystemOf(k.operation), k.subSystem) << name;
        EXPECT_EQ(protocolOf(k.operation), k.protocol) << name;
        EXPECT_EQ(operationFor(k.subSystem, k.protocol), k.operation) << name;
        // set::insert returns false in .second for a duplicate, which exposes a pair or a name
        // used twice.
        EXPECT_TRUE(pairs.insert({k.subSystem, k.protocol}).second) << name << ": numbers taken";
        EXPECT_TRUE(names.insert(nameOf(k.operation)).second) << name << ": name taken";

        Package request(k.operation);
        EXPECT_EQ(request.subSystem(), k.subSystem) << name;
        EXPECT_EQ(request.getProtocalId(), k.protocol) << name;
        EXPECT_EQ(request.operation(), k.operation) << name << ": read back";
    }
}

TEST(OperationCatalogue, PairsOutsideItNameNoOperation) {
    // Every pair here names no operation: unused protocols, an unused subsystem, a negative
    // subsystem, and 0x10001, whose low 16 bits equal subsystem 1. Because 0x10001 finds nothing,
    // the lookup must compare the whole 32-bit subsystem.
    for (const auto& [subSystem, protocol] :
         {std::pair<int32_t, uint32_t>{0, 0}, {1, 3}, {2, 99}, {9, 1}, {-1, 1}, {0x10001, 1}})
        EXPECT_EQ(operationFor(subSystem, protocol), std::nullopt) << subSystem << "/" << protocol;
    // A default Package has no header bytes, so it has no operation to report.
    EXPECT_EQ(Package().operation(), std::nullopt) << "no header";
}

// The client looks at a reply's protocol id alone: its subsystem word is not examined.
TEST(OperationCatalogue, AReplyAnswersByItsProtocolId) {
    Package sent(Operation::SuggestForUs);
    std::vector<uint8_t> bytes = sent.getData();
    // The subsystem is a big-endian word at bytes 12 to 15, so byte 15 is its low byte and zeroing
    // it turns subsystem 5 into 0. The protocol id at bytes 16 to 19 is untouched, so the reply
    // still answers SuggestForUs but not LastedFeeds, which has protocol 3.
    bytes[15] = 0;  // another subsystem word
    const Package reply(bytes);
    EXPECT_TRUE(reply.answers(Operation::SuggestForUs));
    EXPECT_FALSE(reply.answers(Operation::LastedFeeds));
}
