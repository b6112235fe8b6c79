/*
 * Builds alert windows through the application's look-and-feel, with one to three buttons, and
 * compares a snapshot of each with a stored reference image.
 */
#include "app/RigdeckLookAndFeel.h"

#include "support/ImageComparison.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
struct AlertCase
{
    const char* reference;
    juce::MessageBoxIconType icon;
    int buttons;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in failures instead of
// the raw bytes of the struct.
void PrintTo(const AlertCase& c, std::ostream* os)
{
    *os << c.reference;
}

class AlertWindowLookTest : public ::testing::TestWithParam<AlertCase>
{
protected:
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    RigdeckLookAndFeel& laf = RigdeckLookAndFeel::getInstance();
};
}

TEST_P(AlertWindowLookTest, AlertWindowsUseTheLookAndFeelAndMatchTheirReference)
{
    const auto& c = GetParam();
    // The caller owns the returned window, and the smart pointer deletes it even when an assertion
    // ends the test early.
    std::unique_ptr<juce::AlertWindow> alert(laf.createAlertWindow(
        "Save Bank", "Error while saving the bank.\nPlease check your user permissions for the bank folder.", "OK",
        "Cancel", "Retry", c.icon, c.buttons, nullptr));
    ASSERT_NE(alert, nullptr);
    // The window and its buttons draw with this look-and-feel even though it
    // is not the default one.
    EXPECT_EQ(&alert->getLookAndFeel(), &laf);
    EXPECT_EQ(alert->getNumButtons(), c.buttons);
    // A fixed size keeps the snapshot's dimensions independent of the window's own layout.
    alert->setSize(460, 180);
    const auto image = alert->createComponentSnapshot(alert->getLocalBounds(), true, 1.0f);
    const auto result = PyrixTest::compareWithReference(image, c.reference);
    EXPECT_TRUE(result.matches) << result.message;
}

// The reference name doubles as the test name, so it may hold only letters, digits and underscores
// and must be unique.
INSTANTIATE_TEST_SUITE_P(
    Icons, AlertWindowLookTest,
    ::testing::Values(AlertCase{"alert_window_warning", juce::MessageBoxIconType::WarningIcon, 1},
                      AlertCase{"alert_window_question", juce::MessageBoxIconType::QuestionIcon, 2},
                      AlertCase{"alert_window_plain", juce::MessageBoxIconType::NoIcon, 3}),
    [](const ::testing::TestParamInfo<AlertCase>& info) { return std::string(info.param.reference); });
