#include <gtest/gtest.h>

#include <cstdlib>

#include "support/Headless.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    testsupport::configureStorage();
    int result = RUN_ALL_TESTS();
    testsupport::shutdownRuntime();
    return result;
}
