/*
 * Checks that each request builder on Package writes the expected wire bytes. For every case a
 * Package is created for an operation and the builder is called. The bytes after the 24-byte
 * header are then compared with encode(), an independent big-endian encoder. The header's length,
 * write position, subsystem and protocol fields are checked as well, and a second test compares
 * the like and unlike requests byte for byte.
 */
#include <gtest/gtest.h>

#include <functional>
#include <variant>

#include "wire/Package.h"

namespace {

using Field = std::variant<uint32_t, uint64_t, std::string>;

// The expected body, encoded here independently of Package.
std::vector<uint8_t> encode(const std::vector<Field>& fields) {
    // Big-endian: 32-bit values as four bytes, high first (0x01020304 gives 01 02 03 04), 64-bit
    // values as the high then the low word, and strings as a 32-bit byte length then the raw bytes
    // with no terminator, so "ab" gives 00 00 00 02 61 62.
    std::vector<uint8_t> out;
    auto put32 = [&out](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<uint8_t>(v >> shift));
    };
    for (const Field& field : fields) {
        if (const auto* v32 = std::get_if<uint32_t>(&field)) {
            put32(*v32);
        } else if (const auto* v64 = std::get_if<uint64_t>(&field)) {
            put32(static_cast<uint32_t>(*v64 >> 32));
            put32(static_cast<uint32_t>(*v64));
        } else {
            const auto& text = std::get<std::string>(field);
            put32(static_cast<uint32_t>(text.size()));
            out.insert(out.end(), text.begin(), text.end());
        }
    }
    return out;
}

constexpr uint64_t kUser = 0x8000000000000007ull;  // above 2^63: must survive bit for bit
// An arbitrary 32-character key, expected verbatim as a string field.
const std::string kKey = "9f8e7d6c5b4a39281706f5e4d3c2b1a0";
// Where a builder is passed a plain password, the expected field is one of these fixed
// 40-character values instead: kHash123456 for "123456", kHashPhone for "13812345678".
const std::string kHash123456 = "0973d9a0fbbcb4b4248179271db4d558170790b3";
const std::string kHashPhone = "87eae77f8acfc0b219bfeab0af6a6eb50f14943f";

// One builder call and the body fields it must produce, in order.
struct BuilderCase {
    const char* name;
    Operation operation;
    std::function<void(Package&)> build;
    std::vector<Field> body;
};

// Keeps the bit pattern of a signed value, so u(-1) would be 0xFFFFFFFF; used for the int32 fields
// here.
uint32_t u(int32_t v) {
    return static_cast<uint32_t>(v);
}

const std::vector<BuilderCase>& cases() {
    // Built once on first call. The timelinePage case uses 0xFFFFFFF0 and ~0 to show that 32- and
    // 64-bit fields are neither truncated nor sign-changed.
    static const std::vector<BuilderCase> all{
        {"signUpStep1",
         Operation::Regist,
         [](Package& p) { p.registWithAccountType(1, "13812345678", 1, "", "13812345678"); },
         {u(1), std::string("13812345678"), u(1), std::string(""), kHashPhone}},
        {"signUpStep2",
         Operation::Regist,
         [](Package& p) { p.registWithAccountType(1, "13812345678", 2, "1234", "123456"); },
         {u(1), std::string("13812345678"), u(2), std::string("1234"), kHash123456}},
        {"signIn",
         Operation::Login,
         [](Package& p) { p.loginWithAccountType(1, "13812345678", "123456"); },
         {u(1), std::string("13812345678"), kHash123456}},
        {"changePassword",
         Operation::ChangePassword,
         [](Package& p) { p.changePasswordWithUserId(kUser, kKey, "123456", "13812345678"); },
         {kUser, kKey, kHash123456, kHashPhone}},
        {"uploadAddressBook",
         Operation::UpdateContractList,
         [](Package& p) {
             // The address book goes out as the given JSON text, unchanged.
             p.updateContractListWithUserId(kUser, kKey, R"([{"name":"小红","phone":"138"}])");
         },
         {kUser, kKey, std::string(R"([{"name":"小红","phone":"138"}])")}},
        {"countFriends",
         Operation::FetchNumberOfFriends,
         [](Package& p) { p.fetchNumberOfFriendsWithUserId(kUser, kKey); },
         {kUser, kKey}},
        {"publish",
         Operation::PublishSecret,
         [](Package& p) {
             // An empty first string still costs its four length bytes.
             p.publishSecretWithUserId(kUser, kKey, "", R"({"content":"嗨","img":"id:3"})");
         },
         {kUser, kKey, std::string(""), std::string(R"({"content":"嗨","img":"id:3"})")}},
        {"likeSecret",
         Operation::SupportOrComment,
         [](Package& p) { p.supportOrCommentWithUserId(kUser, kKey, 99, 0, 1, ""); },
         {kUser, kKey, uint64_t{99}, uint64_t{0}, u(1), std::string("")}},
        {"unlikeSecret",
         Operation::SupportOrComment,
         [](Package& p) { p.supportOrCommentWithUserId(kUser, kKey, 99, 0, 2, ""); },
         {kUser, kKey, uint64_t{99}, uint64_t{0}, u(2), std::string("")}},
        {"comment",
         Operation::SupportOrComment,
         [](Package& p) { p.supportOrCommentWithUserId(kUser, kKey, 99, 0, 4, "抱抱"); },
         {kUser, kKey, uint64_t{99}, uint64_t{0}, u(4), std::string("抱抱")}},
        {"likeComment",
         Operation::SupportOrComment,
         [](Package& p) { p.supportOrCommentWithUserId(kUser, kKey, 99, 5, 6, ""); },
         {kUser, kKey, uint64_t{99}, uint64_t{5}, u(6), std::string("")}},
        {"timelinePage",
         Operation::LastedFeeds,
         [](Package& p) { p.lastedFeedsWithUserId(kUser, kKey, 0xFFFFFFF0u, ~0ull, 10); },
         {kUser, kKey, 0xFFFFFFF0u, ~0ull, u(10)}},
        {"detail",
         Operation::FeedDetailInfo,
         [](Package& p) { p.feedDetailInfoWithUserId(kUser, kKey, 7); },
         {kUser, kKey, uint64_t{7}}},
        {"collect",
         Operation::CollectFeed,
         [](Package& p) { p.collectFeedWithUserId(kUser, kKey, 7); },
         {kUser, kKey, uint64_t{7}}},
        {"report",
         Operation::ReportFeed,
         [](Package& p) { p.reportFeedWithUserId(kUser, kKey, 7, 0, "色情低俗"); },
         {kUser, kKey, uint64_t{7}, u(0), std::string("色情低俗")}},
        {"remove",
         Operation::DeleteFeedInMainView,
         [](Package& p) { p.deleteFeedInMainViewWithUserId(kUser, kKey, 7); },
         {kUser, kKey, uint64_t{7}}},
        {"collected",
         Operation::FetchCollectedFeeds,
         [](Package& p) { p.fetchCollectedFeedsUserId(kUser, kKey); },
         {kUser, kKey}},
        {"guideQuestions",
         Operation::FetchGuideQuestion,
         [](Package& p) { p.fetchGuideQuestionWithWithUserId(kUser, kKey, 1700000000u, 3, 5); },
         {kUser, kKey, 1700000000u, uint64_t{3}, u(5)}},
        {"feedback",
         Operation::SuggestForUs,
         [](Package& p) { p.suggestForUsWithUserId(kUser, kKey, "很好用"); },
         {kUser, kKey, std::string("很好用")}},
        {"pushTokenRegister",
         Operation::UpdateAPNsToken,
         [](Package& p) { p.updateAPNsTokenWithUserId(kUser, kKey, 1, "ab01", 2); },
         {kUser, kKey, u(1), std::string("ab01"), u(2)}},
        {"pushTokenWithdraw",
         Operation::UpdateAPNsToken,
         [](Package& p) { p.updateAPNsTokenWithUserId(kUser, kKey, 2, "ab01", 2); },
         {kUser, kKey, u(2), std::string("ab01"), u(2)}},
    };
    return all;
}

}  // namespace

TEST(RequestBuilders, EveryOperationWritesItsFieldsInWireOrder) {
    for (const BuilderCase& c : cases()) {
        // The Package starts with the header for the operation, and the builder appends the body.
        Package p(c.operation);
        c.build(p);
        const std::vector<uint8_t>& bytes = p.getData();
        const std::vector<uint8_t> expectedBody = encode(c.body);
        // Exactly 24 header bytes, then the expected body with nothing after it.
        ASSERT_EQ(bytes.size(), 24 + expectedBody.size()) << c.name;
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 24, bytes.end()), expectedBody) << c.name;
        // fullLength is 4 less than the byte count: a 24-byte header plus a 40-byte body gives 64
        // bytes and a fullLength of 60.
        EXPECT_EQ(p.fullLength(), static_cast<int32_t>(bytes.size() - 4)) << c.name;
        // After building, the write position sits at the end of the data.
        EXPECT_EQ(p.index(), static_cast<int32_t>(bytes.size())) << c.name;
        // Re-reads just the header: the subsystem and protocol are the two int32 values starting
        // at byte 12.
        Package header(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 24));
        header.seek(12);
        EXPECT_EQ(header.readInt32(), static_cast<uint32_t>(subSystemOf(c.operation))) << c.name;
        EXPECT_EQ(header.readInt32(), protocolOf(c.operation)) << c.name;
    }
}

TEST(RequestBuilders, LikeAndUnlikeDifferOnlyInTheOperation) {
    Package like(Operation::SupportOrComment), unlike(Operation::SupportOrComment);
    like.supportOrCommentWithUserId(1, "k", 9, 0, 1, "");
    unlike.supportOrCommentWithUserId(1, "k", 9, 0, 2, "");
    const auto& a = like.getData();
    const auto& b = unlike.getData();
    ASSERT_EQ(a.size(), b.size());
    // Only body bytes are compared, from 24 on. The empty comment adds just its 4 length bytes at
    // the end, so the operation's last byte sits at size - 5.
    std::vector<std::size_t> differing;
    for (std::size_t i = 24; i < a.size(); ++i)
        if (a[i] != b[i]) differing.push_back(i);
    // Only the last byte of the operation field, which sits right before the empty comment.
    EXPECT_EQ(differing, std::vector<std::size_t>{a.size() - 5});
}
