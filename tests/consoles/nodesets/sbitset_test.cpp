/*
 * Checks how a bit set grows, reads, serialises, copies and moves, mostly through its bit count,
 * byte count and raw bytes. Setting a position past the end extends the count to one beyond it,
 * and a read at or past the count gives true. The growth cases share one parameterised body, and
 * the copy and move tests run at lengths around 64 bits. Two helpers turn a set into strings so
 * that whole contents can be compared at once.
 */
#include "consoles/nodesets/sbitset.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

using nodesets::sbitset;
using testing_support::Bytes;

std::string serialised(const sbitset& bits) {
    std::ostringstream out;
    out << bits;
    return out.str();
}

// Takes the length from nbytes(), since a zero byte inside the set would otherwise end the string
// early.
std::string bytes_of(const sbitset& bits) {
    return std::string(reinterpret_cast<const char*>(bits.data()), bits.nbytes());
}

// With a count of 0, position 0 is already past the end and so reads true.
TEST(Sbitset, NewSetReadsTrueEverywhereAndSerialisesToItsZeroBitCount) {
    sbitset bits;
    EXPECT_TRUE(bits.get(0));
    EXPECT_EQ(bits.nbits(), 0u);
    EXPECT_EQ(bits.nbytes(), 0u);
    EXPECT_EQ(serialised(bits), Bytes().u64(0).str());
}

struct Growth {
    const char* name;
    std::vector<unsigned long> set_true;
    uint64_t nbits;
    std::string bytes;
};

// Makes gtest name a failing case by its label.
void PrintTo(const Growth& value, std::ostream* out) { *out << value.name; }

class SbitsetGrowth : public ::testing::TestWithParam<Growth> {};

// For {0, 9} the count is 10, which needs two bytes: 0x80 >> 0 in the first, 0x80 >> 1 = 0x40 in
// the second.
TEST_P(SbitsetGrowth, SettingBitsGrowsToExactlyTheBytesNeeded) {
    const Growth& growth = GetParam();
    sbitset bits;
    for (unsigned long i : growth.set_true) EXPECT_TRUE(bits.set(i, true));
    EXPECT_EQ(bits.nbits(), growth.nbits);
    EXPECT_EQ(bits.nbytes(), growth.bytes.size());
    EXPECT_EQ(bytes_of(bits), growth.bytes);
    EXPECT_EQ(serialised(bits), Bytes().u64(growth.nbits).text(growth.bytes).str());
    // Read back after the last growth, so a bit lost while growing shows up here.
    for (unsigned long i : growth.set_true) EXPECT_TRUE(bits.get(i));
}

// Bit i is the mask 0x80 >> (i % 8) of byte i / 8.
INSTANTIATE_TEST_SUITE_P(
    Cases, SbitsetGrowth,
    ::testing::Values(Growth{"Bit5", {5}, 6, "\x04"}, Growth{"Bits0And9", {0, 9}, 10, std::string("\x80\x40", 2)},
                      Growth{"Bit12", {12}, 13, std::string("\x00\x08", 2)},
                      Growth{"Bits5Then7StayInOneByte", {5, 7}, 8, "\x05"},
                      Growth{"Bit8NeedsASecondByte", {5, 7, 8}, 9, std::string("\x05\x80", 2)},
                      Growth{"DescendingOrder", {9, 0}, 10, std::string("\x80\x40", 2)},
                      Growth{"Bit70NeedsNineBytes", {70}, 71, std::string(8, '\0') + "\x02"},
                      Growth{"Bits0To199InRisingOrder", [] {
                                 std::vector<unsigned long> all;
                                 for (unsigned long i = 0; i < 200; ++i) all.push_back(i);
                                 return all;
                             }(),
                             200, std::string(25, '\xff')}),
    [](const ::testing::TestParamInfo<Growth>& test) { return std::string(test.param.name); });

TEST(Sbitset, SettingABitFalseStillGrowsTheSet) {
    sbitset bits;
    // The result is true although the bit is written false: it does not echo the value.
    EXPECT_TRUE(bits.set(5, false));
    EXPECT_EQ(bits.nbits(), 6u);
    EXPECT_EQ(bytes_of(bits), std::string(1, '\0'));
    EXPECT_FALSE(bits.get(5));
}

TEST(Sbitset, ThePositionAtTheEndReadsTrueWhateverTheByteHolds) {
    sbitset bits;
    bits.set(5, true);
    EXPECT_FALSE(bits.get(4));
    // Position 6 shares byte 0x04 with bit 5 and its own bit there is 0, so the true comes from
    // the count of 6.
    EXPECT_TRUE(bits.get(6));
    EXPECT_TRUE(bits.get(1000));
}

TEST(Sbitset, SettingABitToItsValueChangesNothing) {
    sbitset bits;
    bits.set(3, true);
    EXPECT_TRUE(bits.set(3, true));
    EXPECT_TRUE(bits.set(1, false));
    EXPECT_EQ(bits.nbits(), 4u);
    EXPECT_EQ(bytes_of(bits), "\x10");
}

TEST(Sbitset, ClearingASetBitClearsOnlyThatBit) {
    sbitset bits;
    bits.set(0, true);
    bits.set(1, true);
    bits.set(0, false);
    EXPECT_EQ(bytes_of(bits), "\x40");
}

// A smaller count keeps the bytes, so growing again within them shows the
// earlier bits once more.
TEST(Sbitset, ShrinkingKeepsTheBytesAndTheirBits) {
    sbitset bits;
    bits.set(3, true);
    // Bit 3 is now outside the count, but its byte still holds 0x10.
    bits.resize(2);
    EXPECT_EQ(bits.nbits(), 2u);
    EXPECT_EQ(bits.nbytes(), 1u);
    EXPECT_TRUE(bits.get(3));  // beyond the end
    bits.set(6, false);
    EXPECT_EQ(bits.nbits(), 7u);
    EXPECT_TRUE(bits.get(3));
    EXPECT_EQ(bytes_of(bits), "\x10");
}

TEST(Sbitset, GrowingAfterShrinkingPastTheInlineBytesKeepsEveryBit) {
    sbitset bits;
    bits.set(63, true);
    // Ten bits would need two bytes, yet the set still holds eight. The next growth must carry
    // over all eight, or bit 63, the 0x01 in byte 7, is lost.
    bits.resize(10);
    bits.set(100, true);
    EXPECT_EQ(bits.nbits(), 101u);
    EXPECT_EQ(bits.nbytes(), 13u);
    EXPECT_EQ(bytes_of(bits), std::string(7, '\0') + "\x01" + std::string(4, '\0') + "\x08");
}

class SbitsetCopy : public ::testing::TestWithParam<unsigned long> {};

TEST_P(SbitsetCopy, ACopyOwnsItsOwnBytes) {
    const unsigned long high = GetParam();
    sbitset original;
    original.set(1, true);
    original.set(high, true);
    sbitset copy(original);
    original.set(2, true);
    original.set(high + 20, true);
    EXPECT_EQ(copy.nbits(), high + 1);
    EXPECT_TRUE(copy.get(1));
    // Reads false only because high is above 2; past the end of the copy it would read true.
    EXPECT_FALSE(copy.get(2));
    EXPECT_TRUE(copy.get(high));
    EXPECT_NE(copy.data(), original.data());
}

TEST_P(SbitsetCopy, AMovedFromSetIsEmpty) {
    const unsigned long high = GetParam();
    sbitset original;
    original.set(high, true);
    const std::string expected = serialised(original);
    sbitset moved(std::move(original));
    EXPECT_EQ(serialised(moved), expected);
    EXPECT_EQ(original.nbits(), 0u);
    EXPECT_EQ(original.nbytes(), 0u);
    // A moved-from set can be assigned to again and takes over the full contents.
    original = std::move(moved);
    EXPECT_EQ(serialised(original), expected);
}

// Small sets keep their bytes inside the object, larger ones on the heap.
INSTANTIATE_TEST_SUITE_P(SmallAndLarge, SbitsetCopy, ::testing::Values(7ul, 63ul, 64ul, 500ul));

}  // namespace
