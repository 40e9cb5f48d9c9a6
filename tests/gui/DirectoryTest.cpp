// The folder chooser's refusal of optical discs, and the mount-table rule behind it.
#include "common/OpticalMedia.h"

#include <gtest/gtest.h>

namespace kestrel {
namespace {

constexpr char kMounts[] = "/dev/vda1 / ext4 rw 0 0\n"
                           "proc /proc proc rw 0 0\n"
                           "/dev/sr0 /media/cdrom iso9660 ro 0 0\n"
                           "/dev/sdb1 /media/usb vfat rw 0 0\n"
                           "/dev/sdc1 /mnt/disc udf ro 0 0\n"
                           "/dev/sdd1 /media/cdrom/inner ext4 rw 0 0\n";

TEST(OpticalMediaTest, LongestMountPointDecides) {
    EXPECT_TRUE(IsOnOpticalMedia("/media/cdrom", kMounts));
    EXPECT_TRUE(IsOnOpticalMedia("/media/cdrom/VIDEO_TS", kMounts));
    EXPECT_TRUE(IsOnOpticalMedia("/mnt/disc/a", kMounts));
    EXPECT_FALSE(IsOnOpticalMedia("/media/cdromx/a", kMounts));
    EXPECT_FALSE(IsOnOpticalMedia("/media/cdrom/inner/out", kMounts));
    EXPECT_FALSE(IsOnOpticalMedia("/media/usb/out", kMounts));
    EXPECT_FALSE(IsOnOpticalMedia("/home/u", kMounts));
    EXPECT_FALSE(IsOnOpticalMedia("/home/u", ""));
}

} // namespace
} // namespace kestrel
