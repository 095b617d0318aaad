#include <gtest/gtest.h>

#include <cstdlib>

#include "support/Headless.h"

int main(int argc, char** argv) {
    // Headless by default; a developer may still point these elsewhere.
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
#ifdef LIDOMERE_TEST_RESOURCES
    ::setenv("LIDOMERE_RESOURCES", LIDOMERE_TEST_RESOURCES, 0);
    ::setenv("LIDOMERE_SOURCE_DIR", LIDOMERE_TEST_SOURCE_DIR, 0);
    ::setenv("LIDOMERE_BINARY_DIR", LIDOMERE_TEST_BINARY_DIR, 0);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    testsupport::configureStorage();
    int result = RUN_ALL_TESTS();
    testsupport::shutdownRuntime();
    // Unless asked to keep them for a look after a failure.
    if (!std::getenv("LIDOMERE_KEEP_TEST_DIRS")) testsupport::removeTempDirs();
    return result;
}
