/*
 * Opens the cabinet and pedals views in desktop windows and checks what they do while shown, while
 * hidden and after being closed under an open box or menu. Every test has its own application, and
 * Window owns a view whose close() can be called early, in the middle of a test. Error box and
 * menu are looked up as the topmost modal component after the message loop has run, since they
 * open asynchronously.
 */
#include "app/PluginProperties.h"
#include "app/VDKSonavelXQAudioApplication.h"
#include "framework/MidiLearnHandler.h"
#include "gui/views/CabViewComponent.h"
#include "gui/views/PedalsViewComponent.h"

#include "support/MessageLoop.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

// The cabinet and pedals views in a real window: the views tick their
// panels only while showing, and the cabinet panel's error box and the
// microphone pad's menu open asynchronously and never reach a panel that
// was closed meanwhile.

namespace
{
// Builds an application that stands on a real program. The resource folder is set before the
// constructor runs, and the bank is put in before applyCurrentProgram(), which needs a current
// program to apply.
std::unique_ptr<VDKSonavelXQAudioApplication> makeApplication()
{
    setenv("PYRIX_RESOURCES_DIR", PYRIX_RESOURCES_BUILD_DIR, 1);
    auto application = std::make_unique<VDKSonavelXQAudioApplication>();
    application->getProgramBankAggregator().putBank(
        Pyrix::ProgramBank("Default", application->getDefaultProgram(), &PluginProperties::getInstance()), true);
    application->applyCurrentProgram();
    return application;
}

// Holds a view on the desktop for as long as the object lives, or until close().
template <typename View>
struct Window
{
    Window(VDKSonavelXQAudioApplication* app, const char* name) : view(std::make_unique<View>(app, name))
    {
        view->setSize(1600, 900);
        view->addToDesktop(0);
        view->setVisible(true);
        PyrixTest::runMessageLoop(20);
    }
    ~Window() { close(); }
    // May be called twice: a test closes the view early and the destructor comes again, when the
    // pointer is already null.
    void close()
    {
        if (view != nullptr)
            view->removeFromDesktop();
        view.reset();
    }
    std::unique_ptr<View> view;
};

// Builds a single-click mouse event at the given point; press and release differ in nothing but
// the handler they are passed to.
juce::MouseEvent event(juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                            juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, at, now, 1,
                            false);
}

class CabinetWindowTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Runs after the test's own windows are gone but before the application and JUCE are, so a
        // menu still closing can finish.
        juce::PopupMenu::dismissAllActiveMenus();
        PyrixTest::runMessageLoop(50);
    }

    // Declared before the application, so JUCE starts first and shuts down last.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    std::unique_ptr<VDKSonavelXQAudioApplication> app = makeApplication();
};
}

TEST_F(CabinetWindowTest, ShowingViewsTickTheirPanelsAndHiddenOnesDoNot)
{
    Window<CabViewComponent> cab(app.get(), "CabinetView");
    Window<PedalsViewComponent> pedals(app.get(), "Pedals View");
    auto& panel = cab.view->cabinetPanel;
    // 0.25 must give "25%" and a footswitch that is off, 0.75 gives "75%" and on; the switch turns
    // at 0.5.
    for (const float balance : {0.25f, 0.75f})
    {
        app->getHostParameter(91)->setValueNotifyingHost(balance);
        app->getHostParameter(17)->setValueNotifyingHost(balance);
        cab.view->tick(false);
        pedals.view->tick(false);
        EXPECT_EQ(panel.blend2Label.getText(), juce::String(static_cast<int>(balance * 100.0f)) + "%");
        EXPECT_EQ(pedals.view->screamerPanel.footswitchButton.getToggleState(), balance >= 0.5f);
    }
    // Both parameters move once more while the views are hidden. The label must keep "75%" instead
    // of 50% and the switch must stay on, although its parameter is now 0.
    cab.view->setVisible(false);
    pedals.view->setVisible(false);
    app->getHostParameter(91)->setValueNotifyingHost(0.5f);
    app->getHostParameter(17)->setValueNotifyingHost(0.0f);
    cab.view->tick(false);
    pedals.view->tick(false);
    EXPECT_EQ(panel.blend2Label.getText(), "75%") << "hidden: no refresh";
    EXPECT_TRUE(pedals.view->screamerPanel.footswitchButton.getToggleState());
}

TEST_F(CabinetWindowTest, TheErrorBoxOpensAsynchronouslyAndIgnoresAClosedPanel)
{
    Window<CabViewComponent> cab(app.get(), "CabinetView");
    const auto folder = juce::File(PyrixTest::makeTemporaryFolder("refused"));
    const auto bad = folder.getChildFile("bad.wav");
    // The name ends in .wav but the content is plain text, so loading it as an impulse response
    // has to fail.
    bad.replaceWithText("not audio");

    cab.view->cabinetPanel.handleChosenImpulseResponse(0, bad);
    // The call has returned; the box is open and modal.
    PyrixTest::runMessageLoop(30);
    auto* box = dynamic_cast<juce::AlertWindow*>(juce::Component::getCurrentlyModalComponent(0));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getName(), "Error");
    // Either no entry or an empty string counts: the refused file must not be noted in the
    // program.
    EXPECT_TRUE(app->getProgramMetadata("IRPath").isNull() || app->getProgramMetadata("IRPath").getString().isEmpty());

    // The editor closes while the box is open; closing the box afterwards
    // reaches nothing.
    cab.close();
    // The box is not owned by the view and is still open after it, so its button can be pressed;
    // the answer must find the panel gone.
    box->triggerButtonClick("OK");
    PyrixTest::runMessageLoop(50);
    EXPECT_EQ(juce::Component::getCurrentlyModalComponent(0), nullptr);
}

TEST_F(CabinetWindowTest, ThePadsMenuIgnoresAClosedPanel)
{
    Window<CabViewComponent> cab(app.get(), "CabinetView");
    auto& pad = cab.view->cabinetPanel.micPositioner2;
    // The pointer is brought to its place first, since the click is aimed at its centre.
    pad.refreshFromProcessor();
    const auto at = pad.pointer.getBoundsInParent().getCentre().toFloat();
    const juce::ModifierKeys right(juce::ModifierKeys::rightButtonModifier);
    pad.mouseDown(event(pad, at, right));
    pad.mouseUp(event(pad, at, right));
    PyrixTest::runMessageLoop(10);
    auto* menu = juce::Component::getCurrentlyModalComponent(0);
    ASSERT_NE(menu, nullptr) << "the menu is open";
    // The view goes while the menu is still open, so the menu's result arrives after its panel was
    // destroyed.
    cab.close();
    juce::PopupMenu::dismissAllActiveMenus();
    PyrixTest::runMessageLoop(50);
    EXPECT_FALSE(app->getMidiLearnHandler()->isLearning());
}
