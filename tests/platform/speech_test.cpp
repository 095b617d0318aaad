// Reading aloud through a stand-in of the speech service's client library, loaded by path at
// run time as the real one is.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/native/Speech.h"
#include "support/FakeSpeech.h"

using platform::Speech;

namespace {

class SpeechTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fake.loaded()) << dlerror();
        Speech::shutdown();
        fake.reset();
        Speech::setLibrary(testsupport::FakeSpeech::path());
    }
    void TearDown() override {
        Speech::shutdown();
        Speech::setLibrary("");
    }
    testsupport::FakeSpeech fake;
};

TEST_F(SpeechTest, EachLineCutsOffTheOneBeforeAndIsSaidAsText) {
    Speech::say("Nope.");
    Speech::finish();
    Speech::say("A bronze plaque.");
    Speech::finish();
    // Priority 3 is the service's "text": ordinary speech that a cancel may cut off.
    EXPECT_EQ(fake.said(), (std::vector<std::string>{"3 Nope.", "3 A bronze plaque."}));
    EXPECT_EQ(fake.cancels(), 2);
    EXPECT_EQ(fake.opens(), 1);  // one connection for the run
    Speech::cancel();
    Speech::finish();
    EXPECT_EQ(fake.cancels(), 3);
    EXPECT_TRUE(Speech::available());
}

TEST_F(SpeechTest, CancelBeforeAnythingWasSaidLoadsNothing) {
    Speech::cancel();
    Speech::finish();
    EXPECT_EQ(fake.opens(), 0);
}

TEST_F(SpeechTest, WithoutTheServiceNothingIsSaidAndItIsNotAskedAgain) {
    fake.reset(false);
    Speech::say("Hello?");
    Speech::finish();
    EXPECT_FALSE(Speech::available());
    Speech::say("Anyone?");
    Speech::finish();
    EXPECT_TRUE(fake.said().empty());
    EXPECT_EQ(fake.opens(), 1);
}

TEST_F(SpeechTest, WithoutTheLibraryEveryCallDoesNothing) {
    Speech::setLibrary("/nonexistent/libspeechd.so.2");
    Speech::say("Hello?");
    Speech::finish();
    EXPECT_FALSE(Speech::available());
    Speech::cancel();
    Speech::finish();
    EXPECT_TRUE(fake.said().empty());
}

}  // namespace
