/*
 * Tests Package, the byte buffer used for requests and replies. A request opens with a 24-byte
 * header: a length word, four fixed bytes, a version word, the subsystem and protocol words, and a
 * sequence number. Big-endian fields follow, appended at or read from a cursor. Strings are a
 * 4-byte count followed by UTF-8 bytes. Reads past the end return 0 or an empty string and set
 * overrun instead of reading outside the buffer. Header accessors work on short buffers without
 * moving the cursor.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "wire/Package.h"

using testing::ElementsAre;
using testing::ElementsAreArray;

namespace {

// Copies the 24 header bytes; the package must hold at least that many.
std::vector<uint8_t> header(const Package& p) {
    return {p.bytes().begin(), p.bytes().begin() + 24};
}

}  // namespace

TEST(Package, RequestHeaderHoldsMagicVersionNumbersAndSequence) {
    constexpr Operation operation = Operation::FetchGuideQuestion;
    Package p(operation);
    // A new request is just its header: both the length and the cursor are 24. The length word at
    // bytes 0 to 3 is still zero, bytes 8 to 11 hold 1, and the sequence sits big-endian at bytes
    // 20 to 23.
    ASSERT_EQ(p.length(), 24);
    EXPECT_EQ(p.index(), 24);
    const auto seq = static_cast<uint32_t>(p.packgeSequnce());
    EXPECT_THAT(header(p),
                ElementsAre(0, 0, 0, 0, 0x5A, 0x41, 0x4C, 0x42, 0, 0, 0, 1, 0, 0, 0,
                            subSystemOf(operation), 0, 0, 0, protocolOf(operation), seq >> 24,
                            (seq >> 16) & 0xFF, (seq >> 8) & 0xFF, seq & 0xFF));
    EXPECT_EQ(p.getProtocalId(), protocolOf(operation));
    EXPECT_EQ(p.operation(), operation);
    Package next(Operation::Regist);
    // Each new request takes the next sequence number.
    EXPECT_EQ(next.packgeSequnce(), p.packgeSequnce() + 1);
}

TEST(Package, ThirtyEightByteExampleAndIdempotentGetData) {
    Package p(Operation::FeedDetailInfo);
    // 24 header bytes + 8 for the int64 + 4 for the count + 2 for "ab" = 38.
    p.appendInt64(7);
    p.appendString("ab");
    EXPECT_EQ(p.index(), 38);
    const std::vector<uint8_t> first = p.getData();
    ASSERT_EQ(first.size(), 38u);
    // getData writes 0x22 = 34 into the length word, which is the total minus the 4-byte word
    // itself. fullLength reads back that same 34, and a second getData returns identical bytes.
    EXPECT_THAT(std::vector<uint8_t>(first.begin(), first.begin() + 4), ElementsAre(0, 0, 0, 0x22));
    EXPECT_EQ(p.getData(), first);
    EXPECT_EQ(p.fullLength(), 34);
}

TEST(Package, FieldEncodings) {
    Package p;
    // A default Package has no header, so fields start at byte 0. (1 << 32) | 2 becomes 00 00 00
    // 01 00 00 00 02, the empty string is just a zero count, and the one character is a count of 3
    // followed by its three UTF-8 bytes. That totals 8 + 4 + 4 + 7 = 23.
    p.appendInt64((uint64_t{1} << 32) | 2);
    p.appendInt32(0xFFFFFFFD);
    p.appendString("");
    p.appendString("星");
    EXPECT_THAT(p.bytes(), ElementsAre(0, 0, 0, 1, 0, 0, 0, 2,  //
                                       0xFF, 0xFF, 0xFF, 0xFD,  //
                                       0, 0, 0, 0,              //
                                       0, 0, 0, 3, 0xE6, 0x98, 0x9F));
    EXPECT_EQ(p.index(), 23);
}

TEST(Package, ReadsBackEveryKindOfField) {
    Package p;
    p.appendInt32(0xFFFFFFFD);
    p.appendInt64(0x8000000000000001ull);
    p.appendString("");
    p.appendString("秘密");
    p.seek(0);
    // readSignedInt32 turns 0xFFFFFFFD into -3.
    EXPECT_EQ(p.readSignedInt32(), -3);
    EXPECT_EQ(p.readInt64(), 0x8000000000000001ull);
    const int32_t beforeEmpty = p.index();
    // An empty string is a present optional holding "", and reading it moves the cursor past its
    // count only.
    EXPECT_EQ(p.readString(), std::optional<std::string>(""));
    EXPECT_EQ(p.index(), beforeEmpty + 4);
    EXPECT_EQ(p.readString(), std::optional<std::string>("秘密"));
    EXPECT_FALSE(p.overrun());
    EXPECT_EQ(p.index(), p.length());
}

TEST(Package, HeaderAccessOnShortBuffersAndCursorUntouched) {
    // Header accessors return 0 when the buffer is too short for the field they read. 23 bytes
    // lack the last sequence byte, 3 bytes lack the length word, and 10 bytes lack the protocol
    // word.
    EXPECT_EQ(Package().fullLength(), 0);
    EXPECT_EQ(Package().length(), 0);
    EXPECT_EQ(Package(std::vector<uint8_t>(23, 0xFF)).packgeSequnce(), 0);
    EXPECT_EQ(Package(std::vector<uint8_t>(3, 0xFF)).fullLength(), 0);
    EXPECT_EQ(Package(std::vector<uint8_t>(10, 0xFF)).getProtocalId(), 0u);

    Package p(Operation::Login);
    p.appendInt32(5);
    // The accessors read at fixed offsets, so the cursor stays at 26. reset then puts it back at
    // 24, just past the header.
    p.seek(26);
    (void)p.fullLength();
    (void)p.packgeSequnce();
    (void)p.getProtocalId();
    EXPECT_EQ(p.index(), 26);
    p.reset();
    EXPECT_EQ(p.index(), 24);
}

// A named byte buffer. Every case begins with 01 02 03 04, so the first int32 read is always
// whole.
struct OverrunCase {
    const char* name;
    std::vector<uint8_t> bytes;
};

// Lets gtest print a failing case by its name.
void PrintTo(const OverrunCase& c, std::ostream* os) {
    *os << c.name;
}

class PackageOverrun : public testing::TestWithParam<OverrunCase> {};

// Truncated fields read nothing outside the buffer, yield 0 / "" and mark the package.
TEST_P(PackageOverrun, ReadsPastTheEndYieldZeroAndMark) {
    // Each case cuts a different field short: the int64 itself, the string's count, a count of 9
    // followed by only two bytes, or a count of 0xFFFFFFFF. After any of these the cursor is
    // clamped to the length.
    Package p(GetParam().bytes);
    EXPECT_EQ(p.readInt32(), 0x01020304u) << "first whole field";
    const uint64_t second = p.readInt64();
    const std::optional<std::string> third = p.readString();
    EXPECT_TRUE(p.overrun());
    EXPECT_EQ(p.index(), p.length());
    // Only with fewer than 12 bytes is the int64 itself cut off, and then it reads as 0. In the
    // longer cases it is whole.
    if (p.length() < 12) {
        EXPECT_EQ(second, 0u);
    }
    // A string cut short yields an empty present string, unlike invalid UTF-8, which yields
    // nullopt.
    ASSERT_TRUE(third.has_value());
    EXPECT_EQ(*third, "");
    EXPECT_EQ(p.readInt32(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Truncations, PackageOverrun,
    testing::Values(OverrunCase{"int64Cut", {1, 2, 3, 4, 0, 0, 0}},
                    OverrunCase{"countCut", {1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
                    OverrunCase{"stringShorterThanCount",
                                {1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 'a', 'b'}},
                    OverrunCase{"hugeCount",
                                {1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}}),
    [](const auto& info) { return info.param.name; });

TEST(Package, NegativeOrFarCursorReadsNothing) {
    Package p(std::vector<uint8_t>(8, 1));
    // A cursor before the start or past the end reads no byte: the value is 0 and overrun is set.
    p.seek(-4);
    EXPECT_EQ(p.readInt32(), 0u);
    EXPECT_TRUE(p.overrun());
    Package q(std::vector<uint8_t>(8, 1));
    q.seek(1000);
    EXPECT_EQ(q.readInt64(), 0u);
    EXPECT_TRUE(q.overrun());
}

TEST(Package, InvalidUtf8YieldsNoStringButReadingGoesOn) {
    // Each byte run here is invalid UTF-8.
    const std::vector<std::vector<uint8_t>> invalid{
        {0xFF}, {0xC0, 0x80}, {0xED, 0xA0, 0x80}, {0xE6, 0x98}, {0xF4, 0x90, 0x80, 0x80}};
    for (const auto& text : invalid) {
        Package p;
        p.appendInt32(static_cast<uint32_t>(text.size()));
        p.appendData(text);
        p.appendInt32(42);
        p.seek(0);
        // The count and the bytes are still consumed, so the 42 that follows reads correctly and
        // overrun stays false.
        EXPECT_EQ(p.readString(), std::nullopt);
        EXPECT_EQ(p.readInt32(), 42u);
        EXPECT_FALSE(p.overrun());
    }
}

TEST(Package, ResultCodeOfATooShortReplyIsNeverSuccess) {
    struct Case {
        std::size_t size;
        int32_t expected;
    };
    // The result code is the signed int32 at bytes 24 to 27, right after the header. With 24 or 27
    // bytes it is incomplete and kResultTruncated is returned, so a short reply never reads as
    // success. 28 zero bytes give 0.
    for (const Case c :
         {Case{24, Package::kResultTruncated}, Case{27, Package::kResultTruncated}, Case{28, 0}}) {
        Package p(std::vector<uint8_t>(c.size, 0));
        EXPECT_EQ(p.readResultCode(), c.expected) << c.size << " bytes";
    }
    Package minusThree(std::vector<uint8_t>(24, 0));
    // Appending FF FF FF FD after the 24-byte header gives a code of -3.
    minusThree.appendData(std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFD});
    EXPECT_EQ(minusThree.readResultCode(), -3);
}
