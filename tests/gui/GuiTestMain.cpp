// The one main of the GUI tests: a QApplication on the offscreen platform, with SDL's silent
// audio driver, around GoogleTest.
#include "app/KestrelApplication.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    testing::InitGoogleTest(&argc, argv);
    kestrel::TKestrelApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
