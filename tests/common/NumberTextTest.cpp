// Whole-text integer and decimal recognition, independent of the user's locale.
#include "common/NumberText.h"
#include "common/TextUtil.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>


namespace kestrel {
namespace {

// The expected result of each of the two whole-text checks.
struct NumberCase {
    const char* text;
    bool isInteger;
    bool isFloat;
};

void PrintTo(const NumberCase& c, std::ostream* out) {
    *out << '"' << c.text << '"';
}

class NumberTextTest : public testing::TestWithParam<NumberCase> {};

TEST_P(NumberTextTest, RecognisesWholeTexts) {
    const NumberCase& c = GetParam();
    EXPECT_EQ(IsInteger(c.text), c.isInteger) << '"' << c.text << '"';
    EXPECT_EQ(IsFloat(c.text), c.isFloat) << '"' << c.text << '"';
}

// A sign and leading spaces are accepted, but a trailing space is not. 2147483647 and -2147483648
// pass as integers, while 2147483648 is one past the 32-bit range and passes only as a float.
// Hexadecimal, inf, nan and a comma separator fail both checks. An exponent passes only IsFloat.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberTextTest,
    testing::Values(NumberCase{"128", true, true}, NumberCase{"  -7", true, true},
                    NumberCase{"+3", true, true}, NumberCase{"12.2", false, true},
                    NumberCase{".5", false, true}, NumberCase{"29.97", false, true},
                    NumberCase{"", false, false}, NumberCase{" ", false, false},
                    NumberCase{"as source", false, false}, NumberCase{"12,2", false, false},
                    NumberCase{"12 ", false, false}, NumberCase{"2147483647", true, true},
                    NumberCase{"2147483648", false, true}, NumberCase{"-2147483648", true, true},
                    NumberCase{"0x10", false, false}, NumberCase{"inf", false, false},
                    NumberCase{"nan", false, false}, NumberCase{"1e3", false, true},
                    NumberCase{"-", false, false}, NumberCase{"+-1", false, false}));

// The probe proves that the comma locale is really in effect, so the point-only checks after it
// test something.
TEST(NumberTextTest, DecimalPointIsAPointInACommaLocale) {
    test::ScopedCommaLocale comma;
    ASSERT_TRUE(comma.active());
    ASSERT_EQ(test::StrFormatFloatProbe(), "0,5");
    EXPECT_DOUBLE_EQ(ParseDecimal("29.97").value_or(0), 29.97);
    EXPECT_FALSE(IsFloat("29,97"));
    EXPECT_EQ(FormatFixed(1.5, 2), "1.50");
}

// Hexadecimal is read only when the second argument is true. 0xFFFFFFFF fits in 32 bits and gives
// -1, 0x100000000 does not fit, and a bare "0x" is rejected.
TEST(NumberTextTest, HexadecimalOnlyWhereAsked) {
    EXPECT_EQ(ParseInt32("0x1F", true), 31);
    EXPECT_EQ(ParseInt32("$ff", true), 255);
    EXPECT_EQ(ParseInt32("0xFFFFFFFF", true), -1);
    EXPECT_EQ(ParseInt32("0x100000000", true), std::nullopt);
    EXPECT_EQ(ParseInt32("0x", true), std::nullopt);
    EXPECT_EQ(ParseInt32("0x1F"), std::nullopt);
}

} // namespace
} // namespace kestrel
