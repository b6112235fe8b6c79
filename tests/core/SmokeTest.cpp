/*
 * Checks that the test environment redirects HOME to a temporary folder and that both XDG folders
 * begin with that path.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/TestEnvironment.h"

TEST(TestEnvironment, HomeAndXdgFoldersPointAtTheTemporaryHome)
{
    const std::string home = PyrixTest::temporaryHome();
    ASSERT_FALSE(home.empty());
    EXPECT_EQ(std::string(std::getenv("HOME")), home);
    EXPECT_EQ(std::string(std::getenv("XDG_CONFIG_HOME")).rfind(home, 0), 0u);
    EXPECT_EQ(std::string(std::getenv("XDG_DATA_HOME")).rfind(home, 0), 0u);
}
