// Shortened source names: counted and cut in characters, never inside a multi-byte one.
#include "common/TextUtil.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrel {
namespace {

struct TShortCase {
    const char* name;
    std::size_t limit;
    std::size_t keep;
    const char* expected;
};

TEST(TextUtilTest, ShortenedNamesCountAndCutCharacters) {
    const TShortCase cases[] = {
        // Within the limit in characters, though longer in bytes: whole.
        {"/v/\xC3\xA9t\xC3\xA9.avi", 11, 4, "/v/\xC3\xA9t\xC3\xA9.avi"},
        // ASCII over the limit: cut in bytes and characters alike.
        {"/videos/holiday.avi", 10, 5, "/vide...avi  "},
        // The cut falls right after a two-byte character: it is kept whole.
        {"/\xC3\xA9\xC3\xA9\xC3\xA9/long/name.mkv", 12, 4, "/\xC3\xA9\xC3\xA9\xC3\xA9...mkv  "},
        // Three-byte and four-byte characters at the cut.
        {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE5\x8B\x95\xE7\x94\xBB.mp4", 5, 3,
         "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E...mp4  "},
        {"/\xF0\x9F\x8E\xAC\xF0\x9F\x8E\xAC\xF0\x9F\x8E\xAC/clip", 3, 2, "/\xF0\x9F\x8E\xAC..  "},
        // A dot in a folder name is no extension.
        {"/a.b/\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 6, 5, "/a.b/..  "},
    };
    for (const TShortCase& row : cases) {
        EXPECT_EQ(ShortenedSourceName(row.name, row.limit, row.keep), row.expected) << row.name;
    }
    EXPECT_EQ(Utf8Length("\xC3\xA9t\xE6\x97\xA5\xF0\x9F\x8E\xAC"), 4u);
    EXPECT_EQ(Utf8Length(""), 0u);
}

} // namespace
} // namespace kestrel
