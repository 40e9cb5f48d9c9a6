// Snapshot files: the settings choose which are written, a capture never replaces a file, and
// its files share one number.
#include "support/TestSupport.h"
#include "ui/SnapshotWriter.h"

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>

namespace kestrel {
namespace {

namespace fs = std::filesystem;

// Collects the entry names and sorts them, because directory iteration order is unspecified and
// the expected lists are written in sorted order.
std::vector<std::string> names(const std::string& folder) {
    std::vector<std::string> result;
    for (const auto& entry : fs::directory_iterator(folder)) {
        result.push_back(entry.path().filename().string());
    }
    std::sort(result.begin(), result.end());
    return result;
}

// A solid picture of the given size; the tests call it with 64x48 for the full picture and 32x24
// for the small one, so a read file's width tells which one it holds.
QImage picture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(QColor(200, 40, 40));
    return image;
}

// One parameter set: the name becomes the instance's suffix, and files is the folder's complete
// expected listing, sorted as names() returns it.
struct ChoiceCase {
    const char* name;
    TSnapshotChoice choice;
    std::vector<std::string> files;
};

class SnapshotChoiceTest : public testing::TestWithParam<ChoiceCase> {};

TEST_P(SnapshotChoiceTest, WritesWhatIsChosen) {
    test::TempDir dir;
    std::string error;
    const auto written =
        WriteSnapshot(dir.path(), picture(64, 48), picture(32, 24), GetParam().choice, error);
    EXPECT_EQ(error, "");
    // The returned paths must match the files on disk in number, and the "Nothing" case expects no
    // paths and an empty folder.
    EXPECT_EQ(written.size(), GetParam().files.size());
    EXPECT_EQ(names(dir.path()), GetParam().files);
    for (const std::string& file : written) {
        const QImage read(QString::fromStdString(file));
        // A name containing "full" must hold the 64-wide picture; every other name must hold the
        // 32-wide one.
        EXPECT_EQ(read.width(), file.find("full") != std::string::npos ? 64 : 32) << file;
        // Other users must be able to read each written file.
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::others_read, fs::perms::others_read)
            << file;
    }
}

// The lambda names each instance after ChoiceCase::name, so a failure reports "JpgOnly" rather
// than an index.
INSTANTIATE_TEST_SUITE_P(
    Cases, SnapshotChoiceTest,
    testing::Values(ChoiceCase{"All",
                               {true, true, true, true, 30},
                               {"Snapshot_full.bmp", "Snapshot_full.jpg", "Snapshot_small.bmp",
                                "Snapshot_small.jpg"}},
                    ChoiceCase{"JpgOnly",
                               {true, true, false, true, 30},
                               {"Snapshot_full.jpg", "Snapshot_small.jpg"}},
                    ChoiceCase{"FullBmp", {true, false, true, false, 30}, {"Snapshot_full.bmp"}},
                    ChoiceCase{"Nothing", {false, false, true, true, 30}, {}}),
    [](const auto& param) { return std::string(param.param.name); });

// Snapshot_small.jpg and Snapshot_full_1.bmp are taken, so numbers up to 1 are blocked and all
// four new files use 2; the existing files keep their contents. A second capture then moves on to
// 3.
TEST(SnapshotWriterTest, ACaptureNeverReplacesAFileAndSharesOneNumber) {
    test::TempDir dir;
    test::WriteFile(dir.file("Snapshot_small.jpg"), "kept");
    test::WriteFile(dir.file("Snapshot_full_1.bmp"), "kept too");
    std::string error;
    // A default-constructed choice writes all four files, as the expected listing shows.
    const TSnapshotChoice choice;
    WriteSnapshot(dir.path(), picture(64, 48), picture(32, 24), choice, error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(test::ReadFile(dir.file("Snapshot_small.jpg")), "kept");
    EXPECT_EQ(test::ReadFile(dir.file("Snapshot_full_1.bmp")), "kept too");
    EXPECT_EQ(names(dir.path()),
              (std::vector<std::string>{"Snapshot_full_1.bmp", "Snapshot_full_2.bmp",
                                        "Snapshot_full_2.jpg", "Snapshot_small.jpg",
                                        "Snapshot_small_2.bmp", "Snapshot_small_2.jpg"}));
    WriteSnapshot(dir.path(), picture(64, 48), picture(32, 24), choice, error);
    EXPECT_TRUE(fs::exists(dir.file("Snapshot_full_3.bmp")));
}

// A regular file is given where the folder should be, so nothing can be written inside it.
TEST(SnapshotWriterTest, AFolderThatCannotTakeFilesIsReported) {
    test::TempDir dir;
    test::WriteFile(dir.file("plain"), "x");
    std::string error;
    const auto written =
        WriteSnapshot(dir.file("plain"), picture(64, 48), picture(32, 24), {}, error);
    EXPECT_TRUE(written.empty());
    EXPECT_NE(error.find("Cannot save the snapshot"), std::string::npos);
}

} // namespace
} // namespace kestrel
