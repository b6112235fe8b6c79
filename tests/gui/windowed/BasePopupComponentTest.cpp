/*
 * Checks how a popup handles its modal state and its background dimmer as it is shown, hidden,
 * resized under and destroyed. The fixture nests the popup in an inner view inside an editor on
 * the desktop; the tests flip the popup's visibility and then read the view's child list, because
 * the dimmer is inserted there as a sibling of the popup. The changes are checked straight after
 * setVisible(), without running the message loop.
 */
#include "gui/popups/BasePopupComponent.h"

#include "framework/juce_ext/support/TestApplication.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
class Editor : public Pyrix::juce_ext::AudioApplicationEditor
{
public:
    Editor(PyrixTest::TestApplication& app, const juce::String& name) : AudioApplicationEditor(app, name) {}
};

class Popup : public BasePopupComponent
{
public:
    explicit Popup(PyrixTest::TestApplication& app) : BasePopupComponent(app, "TunerView") {}
};

// An outermost editor (on the desktop) holding an inner view that holds the
// popup, as the footer holds the tuner view inside the main editor.
class BasePopupComponentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        editor.setSize(1600, 900);
        view.setBounds(100, 700, 600, 200);
        editor.addAndMakeVisible(view);
        popup.setSize(400, 120);
        view.addAndMakeVisible(sibling);
        // addChildComponent() leaves the popup hidden, so each test decides when it is first
        // shown. The sibling goes in before it and thus lies behind it.
        view.addChildComponent(popup);
        editor.addToDesktop(0);
        editor.setVisible(true);
    }
    void TearDown() override
    {
        // A test may end with the popup still modal; the modal state is left before the components
        // are destroyed.
        if (popup.isCurrentlyModal(false))
            popup.exitModalState(0);
        editor.removeFromDesktop();
    }

    // Gives -1 for a component that is not a child of the view. A higher index lies further in
    // front.
    int indexOf(const juce::Component& child) const { return view.getIndexOfChildComponent(&child); }

    // Counts by type instead of asking the popup for its dimmer, so a second one left behind would
    // be noticed.
    int dimmersIn(const juce::Component& parent) const
    {
        int n = 0;
        for (auto* child : parent.getChildren())
            n += dynamic_cast<const BasePopupComponent::BackgroundDimmer*>(child) != nullptr ? 1 : 0;
        return n;
    }

    // Members are destroyed from the bottom up: the children go before the views that hold them,
    // and JUCE shuts down last.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    PyrixTest::TestApplication app;
    Editor editor{app, "Main"};
    Editor view{app, "Footer"};
    Popup popup{app};
    juce::Component sibling;
};
}

TEST_F(BasePopupComponentTest, ShowingMakesThePopupModalWithTheDimmerBehindIt)
{
    ASSERT_TRUE(editor.isShowing());
    popup.setVisible(true);
    EXPECT_TRUE(popup.isCurrentlyModal(false));
    const auto& dimmer = popup.getDimmer();
    ASSERT_EQ(dimmer.getParentComponent(), &view);
    EXPECT_TRUE(dimmer.isVisible());
    // Editor-sized, centred at half the editor's size in the parent's
    // coordinates: the smaller parent clips it.
    EXPECT_EQ(dimmer.getWidth(), 1600);
    EXPECT_EQ(dimmer.getHeight(), 900);
    EXPECT_EQ(dimmer.getBounds().getCentre(), juce::Point<int>(800, 450));
    EXPECT_EQ(indexOf(dimmer) + 1, indexOf(popup)) << "directly behind the popup";
    EXPECT_LT(indexOf(sibling), indexOf(dimmer)) << "over every other child";
    // Both start as true, so a false afterwards must come from the dimmer.
    bool clicks = true, childClicks = true;
    const_cast<BasePopupComponent::BackgroundDimmer&>(dimmer).getInterceptsMouseClicks(clicks, childClicks);
    EXPECT_FALSE(clicks);
}

TEST_F(BasePopupComponentTest, HidingRemovesTheDimmerAndLeavesTheModalState)
{
    popup.setVisible(true);
    popup.setVisible(false);
    EXPECT_FALSE(popup.isCurrentlyModal(false));
    EXPECT_EQ(popup.getDimmer().getParentComponent(), nullptr);
    EXPECT_EQ(dimmersIn(view), 0);
}

TEST_F(BasePopupComponentTest, ShowingAgainKeepsOneDimmerSizedAnew)
{
    popup.setVisible(true);
    popup.setVisible(false);
    // The editor shrinks while the popup is hidden; the next showing must take the new size, which
    // puts the centre at 800 / 2 = 400 and 450 / 2 = 225.
    editor.setSize(800, 450);
    popup.setVisible(true);
    EXPECT_EQ(dimmersIn(view), 1);
    EXPECT_EQ(popup.getDimmer().getWidth(), 800);
    EXPECT_EQ(popup.getDimmer().getHeight(), 450);
    EXPECT_EQ(popup.getDimmer().getBounds().getCentre(), juce::Point<int>(400, 225));
    EXPECT_EQ(indexOf(popup.getDimmer()) + 1, indexOf(popup));
}

TEST_F(BasePopupComponentTest, APopupUnderAHiddenParentCountsAsHidden)
{
    view.setVisible(false);
    // The visible flag is set, but with a hidden parent the popup is not on screen, so neither
    // modal state nor dimmer may appear.
    popup.setVisible(true);
    EXPECT_FALSE(popup.isShowing());
    EXPECT_FALSE(popup.isCurrentlyModal(false));
    EXPECT_EQ(popup.getDimmer().getParentComponent(), nullptr);
}

TEST_F(BasePopupComponentTest, WithoutAnEditorAboveThePopupIsModalWithoutDimmer)
{
    // A plain component: no editor is found among the popup's parents, so there is no size to take
    // for a dimmer.
    juce::Component window;
    window.setSize(500, 300);
    Popup lone(app);
    lone.setSize(200, 100);
    window.addChildComponent(lone);
    window.addToDesktop(0);
    window.setVisible(true);
    lone.setVisible(true);
    EXPECT_TRUE(lone.isCurrentlyModal(false));
    EXPECT_EQ(lone.getDimmer().getParentComponent(), nullptr);
    // Hiding must end the modal state even though there is no dimmer to remove.
    lone.setVisible(false);
    EXPECT_FALSE(lone.isCurrentlyModal(false));
    window.removeFromDesktop();
}

TEST_F(BasePopupComponentTest, DestroyingAShowingPopupTakesItsDimmerAlong)
{
    auto extra = std::make_unique<Popup>(app);
    extra->setSize(100, 100);
    view.addChildComponent(*extra);
    extra->setVisible(true);
    ASSERT_EQ(dimmersIn(view), 1);
    // The popup is destroyed while shown, without setVisible(false) first, so its destruction has
    // to take the dimmer out of the view that lives on.
    extra.reset();
    EXPECT_EQ(dimmersIn(view), 0);
}

TEST_F(BasePopupComponentTest, TheDimmerPaintsHalfTransparentBlack)
{
    popup.setVisible(true);
    auto& dimmer = const_cast<BasePopupComponent::BackgroundDimmer&>(popup.getDimmer());
    // The image starts out fully transparent, so the alpha read back is what paint() put there:
    // half of 255, rounded up to 128.
    juce::Image image(juce::Image::ARGB, 20, 20, true);
    juce::Graphics g(image);
    dimmer.paint(g);
    EXPECT_EQ(image.getPixelAt(10, 10).getAlpha(), 128);
    EXPECT_EQ(image.getPixelAt(10, 10).getRed(), 0);
}
