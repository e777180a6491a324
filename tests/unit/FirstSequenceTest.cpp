/*
 * Checks that the first Package built for an operation gets sequence 1, stored as the four bytes
 * 0,0,0,1 from offset 20. Packages built empty or from raw bytes take no number. Each operation
 * package takes the next number even if it is never sent. The counter belongs to the whole
 * process, so this only holds if no earlier test in it has built an operation package.
 */
#include <gtest/gtest.h>

#include "wire/Package.h"

TEST(SequenceCounter, FirstRequestOfAProcessIsOneAndEmptyPackagesDoNotCount) {
    Package collecting;
    // Built from 40 raw bytes, as for a received packet. The expectation below shows it takes no
    // number.
    Package reading(std::vector<uint8_t>(40, 0));
    Package first(Operation::Login);
    EXPECT_EQ(first.packgeSequnce(), 1);
    const std::vector<uint8_t> expectedHeaderTail{0, 0, 0, 1};
    EXPECT_TRUE(std::equal(expectedHeaderTail.begin(), expectedHeaderTail.end(),
                           first.bytes().begin() + 20));
    Package unsent(Operation::LastedFeeds);  // built but never sent: still uses up its number
    Package third(Operation::LastedFeeds);
    EXPECT_EQ(unsent.packgeSequnce(), 2);
    EXPECT_EQ(third.packgeSequnce(), 3);
}
