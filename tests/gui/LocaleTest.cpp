// The program under a decimal-comma locale: Qt takes the user's locale for its texts, while the
// C library keeps the point that the media libraries' numbers ("29.97") need.
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <cstdlib>
#include <unistd.h>

namespace kestrel {
namespace {

constexpr char kChild[] = "KESTREL_COMMA_LOCALE_CHILD";

// The application object is made once per process, so the test runs itself again with the
// locale in its environment; that run checks what the application object left.
TEST(CommaLocaleTest, TheApplicationKeepsThePointForNumbers) {
    if (std::getenv(kChild) != nullptr) {
        EXPECT_EQ(QLocale().decimalPoint(), QStringLiteral(","));
        EXPECT_EQ(test::StrFormatFloatProbe(), "0.5");
        EXPECT_EQ(std::strtod("29.97", nullptr), 29.97);
        return;
    }
    {
        test::ScopedCommaLocale comma;
        ASSERT_TRUE(comma.active()) << "the test locale was not compiled at set-up";
    }
    const std::string output =
        test::RunCommand(std::string(kChild) + "=1 LC_ALL=de_DE.UTF-8 LOCPATH='" +
                         KESTREL_TEST_LOCALE_DIR + "' /proc/" + std::to_string(::getpid()) +
                         "/exe --gtest_filter=CommaLocaleTest.* 2>&1; echo \"status $?\"");
    EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
    EXPECT_NE(output.find("status 0"), std::string::npos) << output;
}

} // namespace
} // namespace kestrel
