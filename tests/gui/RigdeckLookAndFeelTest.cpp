/*
 * Checks the colours, fonts, sizes and drawing of a JUCE look-and-feel. The fixture installs the
 * shared instance as JUCE's default, so components made in a test pick it up without being told.
 * Drawing is examined in two ways: render() calls a drawing method directly on a blank image, and
 * snapshot() lets a whole component paint itself. The results are then probed at single pixels,
 * measured by their painted area, or compared with stored reference images.
 */
#include "app/RigdeckLookAndFeel.h"

#include "support/ImageComparison.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
class RigdeckLookAndFeelTest : public ::testing::Test
{
protected:
    void SetUp() override { juce::LookAndFeel::setDefaultLookAndFeel(&laf); }
    // JUCE keeps only a pointer to the default. Null makes it return to its own look-and-feel, so
    // later tests do not inherit this one.
    void TearDown() override { juce::LookAndFeel::setDefaultLookAndFeel(nullptr); }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    // Has to follow juceInitialiser: members are initialised in order of declaration, and JUCE
    // should be running before the instance is asked for its fonts and colours.
    RigdeckLookAndFeel& laf = RigdeckLookAndFeel::getInstance();
};

// The scale of 1 makes one image pixel equal one component unit. The component needs its size
// first, since the local bounds decide what is captured.
juce::Image snapshot(juce::Component& component)
{
    return component.createComponentSnapshot(component.getLocalBounds(), true, 1.0f);
}

// The image starts fully transparent, so a pixel's alpha tells whether the callback painted there.
// The tests use alpha above 128, about half coverage, as the mark of a painted pixel.
juce::Image render(int width, int height, const std::function<void(juce::Graphics&)>& paint)
{
    juce::Image image(juce::Image::ARGB, width, height, true);
    juce::Graphics g(image);
    paint(g);
    return image;
}

// Uses a non-fatal check, so one mismatch does not hide the results of the images that follow it
// in the same test.
void expectMatches(const juce::Image& image, const std::string& name)
{
    const auto result = PyrixTest::compareWithReference(image, name);
    EXPECT_TRUE(result.matches) << name << ": " << result.message;
}

void expectColourNear(juce::Colour actual, juce::Colour expected, int tolerance = 1)
{
    EXPECT_NEAR(actual.getRed(), expected.getRed(), tolerance) << actual.toString() << " vs " << expected.toString();
    EXPECT_NEAR(actual.getGreen(), expected.getGreen(), tolerance)
        << actual.toString() << " vs " << expected.toString();
    EXPECT_NEAR(actual.getBlue(), expected.getBlue(), tolerance) << actual.toString() << " vs " << expected.toString();
    EXPECT_NEAR(actual.getAlpha(), expected.getAlpha(), tolerance)
        << actual.toString() << " vs " << expected.toString();
}
}

TEST_F(RigdeckLookAndFeelTest, PaletteHoldsTheSixOpaqueColours)
{
    struct Case
    {
        const char* name;
        const juce::Colour& colour;
        juce::uint8 r, g, b;
    };
    const Case cases[] = {
        {"white", RigdeckLookAndFeel::colourWhite(), 255, 255, 255},
        {"steel blue", RigdeckLookAndFeel::colourSteelBlue(), 92, 146, 184},
        {"charcoal", RigdeckLookAndFeel::colourCharcoal(), 21, 21, 21},
        {"slate", RigdeckLookAndFeel::colourSlate(), 60, 67, 72},
        {"dark grey", RigdeckLookAndFeel::colourDarkGrey(), 30, 30, 30},
        {"graphite", RigdeckLookAndFeel::colourGraphite(), 38, 38, 38},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.colour.getARGB(), juce::Colour(c.r, c.g, c.b).getARGB()) << c.name;
    // Each accessor hands out the one colour object.
    EXPECT_EQ(&RigdeckLookAndFeel::colourSlate(), &RigdeckLookAndFeel::colourSlate());
    // The derived shades of the palette are its other entries.
    EXPECT_EQ(RigdeckLookAndFeel::colourCharcoal().brighter(0.04f), RigdeckLookAndFeel::colourDarkGrey());
    // brighter(a) divides a channel's distance from 255 by 1 + a. Charcoal is 21, a distance of
    // 234: 234 / 1.04 = 225 gives 30, the dark grey, and 234 / 1.08 = 216.67 gives 38.33, cut to
    // 38, the graphite.
    EXPECT_EQ(RigdeckLookAndFeel::colourCharcoal().brighter(0.08f), RigdeckLookAndFeel::colourGraphite());
}

// The colours are read through findColour() on the look-and-feel itself, so no component with
// colours of its own can mask an entry. Alpha is compared as well, which tells the
// half-transparent 0x80 entries from opaque white.
TEST_F(RigdeckLookAndFeelTest, ColourTableGivesEachControlTheProductPalette)
{
    struct Case
    {
        int id;
        juce::uint32 argb;
        const char* what;
    };
    // Some entries are mixtures of palette colours. 0xff3d586b is (61, 88, 107), halfway between
    // dark grey (30, 30, 30) and steel blue (92, 146, 184). 0xff3c3c3c equals charcoal made 0.2
    // brighter: 255 - 234 / 1.2 = 60.
    const Case cases[] = {
        {juce::ResizableWindow::backgroundColourId, 0xff151515, "window background"},
        {juce::AlertWindow::textColourId, 0xffffffff, "alert text"},
        {juce::AlertWindow::backgroundColourId, 0xff151515, "alert background"},
        {juce::Label::backgroundColourId, 0x00000000, "label background"},
        {juce::Label::textColourId, 0xffffffff, "label text"},
        {juce::Label::outlineWhenEditingColourId, 0xff3c4348, "label editing outline"},
        {juce::ListBox::backgroundColourId, 0xff262626, "list background"},
        {juce::ListBox::textColourId, 0xffffffff, "list text"},
        {juce::ListBox::outlineColourId, 0xffffffff, "list outline"},
        {juce::ComboBox::outlineColourId, 0xff3c4348, "combo outline"},
        {juce::ComboBox::backgroundColourId, 0xff1e1e1e, "combo background"},
        {juce::ComboBox::buttonColourId, 0xff3d586b, "combo button"},
        {juce::ComboBox::textColourId, 0xffffffff, "combo text"},
        {juce::ComboBox::arrowColourId, 0x80ffffff, "combo arrow"},
        {juce::PopupMenu::backgroundColourId, 0xff1e1e1e, "menu background"},
        {juce::PopupMenu::highlightedBackgroundColourId, 0xff3d586b, "menu highlight"},
        {juce::PopupMenu::textColourId, 0xffffffff, "menu text"},
        {juce::PopupMenu::headerTextColourId, 0xffffffff, "menu header"},
        {juce::PopupMenu::highlightedTextColourId, 0xffffffff, "menu highlighted text"},
        {juce::TextButton::buttonColourId, 0xff1e1e1e, "button"},
        {juce::TextButton::buttonOnColourId, 0xff3d586b, "button on"},
        {juce::TextButton::textColourOnId, 0xffffffff, "button text on"},
        {juce::TextButton::textColourOffId, 0xffffffff, "button text off"},
        {juce::ToggleButton::textColourId, 0xffffffff, "toggle text"},
        {juce::ToggleButton::tickColourId, 0xffffffff, "tick"},
        {juce::ToggleButton::tickDisabledColourId, 0x80ffffff, "disabled tick"},
        {juce::Slider::backgroundColourId, 0xff3c4348, "slider background"},
        {juce::Slider::trackColourId, 0xff3c4348, "slider track"},
        {juce::Slider::textBoxOutlineColourId, 0xff3c4348, "slider text box outline"},
        {juce::Slider::thumbColourId, 0xff5c92b8, "slider thumb"},
        {juce::Slider::textBoxHighlightColourId, 0xff5c92b8, "slider text highlight"},
        {juce::Slider::textBoxBackgroundColourId, 0xff151515, "slider text box"},
        {juce::Slider::textBoxTextColourId, 0xffffffff, "slider text"},
        {juce::TooltipWindow::backgroundColourId, 0xff3c3c3c, "tooltip background"},
        {juce::TooltipWindow::textColourId, 0xffffffff, "tooltip text"},
        {juce::TooltipWindow::outlineColourId, 0xffffffff, "tooltip outline"},
        {juce::TextEditor::backgroundColourId, 0xff1e1e1e, "editor background"},
        {juce::TextEditor::highlightColourId, 0xff5c92b8, "editor highlight"},
        {juce::TextEditor::focusedOutlineColourId, 0xff5c92b8, "editor focused outline"},
        {juce::TextEditor::textColourId, 0xffffffff, "editor text"},
        {juce::TextEditor::highlightedTextColourId, 0xffffffff, "editor highlighted text"},
        {juce::TextEditor::outlineColourId, 0xff3c4348, "editor outline"},
        {juce::CaretComponent::caretColourId, 0xffffffff, "caret"},
        {juce::ScrollBar::thumbColourId, 0xff3c4348, "scroll bar thumb"},
        {juce::ProgressBar::backgroundColourId, 0xff5c92b8, "progress background"},
        {juce::ProgressBar::foregroundColourId, 0xff3c4348, "progress foreground"},
    };
    for (const auto& c : cases)
    {
        // A one-step tolerance: JUCE's brighter() and overlaidWith() round.
        const auto actual = laf.findColour(c.id);
        const auto expected = juce::Colour(c.argb);
        EXPECT_NEAR(actual.getRed(), expected.getRed(), 1) << c.what;
        EXPECT_NEAR(actual.getGreen(), expected.getGreen(), 1) << c.what;
        EXPECT_NEAR(actual.getBlue(), expected.getBlue(), 1) << c.what;
        EXPECT_NEAR(actual.getAlpha(), expected.getAlpha(), 1) << c.what;
    }
    // Title bars are drawn on black.
    EXPECT_EQ(laf.getCurrentColourScheme().getUIColour(juce::LookAndFeel_V4::ColourScheme::widgetBackground),
              juce::Colours::black);
}

// Compares raw pointers, because the point is that repeated calls return the same typeface object
// and not merely one of the same name.
TEST_F(RigdeckLookAndFeelTest, TypefacesAreMadeOnceAndInterRegularIsTheDefault)
{
    const auto regular = RigdeckLookAndFeel::getInterRegularTypeface();
    ASSERT_NE(regular, nullptr);
    EXPECT_EQ(regular.get(), RigdeckLookAndFeel::getInterRegularTypeface().get());
    EXPECT_EQ(RigdeckLookAndFeel::getInterBoldTypeface().get(), RigdeckLookAndFeel::getInterBoldTypeface().get());
    EXPECT_NE(RigdeckLookAndFeel::getInterBoldTypeface().get(), regular.get());
    EXPECT_NE(RigdeckLookAndFeel::getInterItalicTypeface(), nullptr);
    EXPECT_NE(RigdeckLookAndFeel::getAlarmClockTypeface(), nullptr);
    // A font that names no typeface draws in Inter Regular.
    EXPECT_EQ(juce::Font(14.0f).getTypefacePtr().get(), regular.get());
    EXPECT_TRUE(regular->getName().containsIgnoreCase("Inter"));
    EXPECT_TRUE(RigdeckLookAndFeel::getAlarmClockTypeface()->getName().containsIgnoreCase("DSEG"));
    // The faces really have glyphs: a bold "W" is wider than a regular one.
    juce::Font bold(RigdeckLookAndFeel::getInterBoldTypeface());
    juce::Font plain(regular);
    // Both fonts get the same height, so a difference in width can come only from the typeface.
    EXPECT_GT(bold.withHeight(40.0f).getStringWidthFloat("WWW"), plain.withHeight(40.0f).getStringWidthFloat("WWW"));
}

TEST_F(RigdeckLookAndFeelTest, FontsOfAlertsAndMenus)
{
    EXPECT_EQ(laf.getAlertWindowTitleFont().getTypefacePtr().get(), RigdeckLookAndFeel::getInterBoldTypeface().get());
    EXPECT_FLOAT_EQ(laf.getAlertWindowTitleFont().getHeight(), 18.0f);
    EXPECT_FLOAT_EQ(laf.getAlertWindowMessageFont().getHeight(), 16.0f);
    EXPECT_FLOAT_EQ(laf.getAlertWindowFont().getHeight(), 14.0f);
    EXPECT_FLOAT_EQ(laf.getPopupMenuFont().getHeight(), 16.0f);
    EXPECT_EQ(laf.getPopupMenuFont().getTypefacePtr().get(), RigdeckLookAndFeel::getInterRegularTypeface().get());
}

TEST_F(RigdeckLookAndFeelTest, SliderThumbSizeFollowsTheSliderUpToTwelve)
{
    struct Case
    {
        juce::Slider::SliderStyle style;
        // The thickness that matters is the height of a horizontal slider and the width of a
        // vertical one; the long side of 200 must have no effect.
        int width, height, expected;
    };
    // The expected values fit 0.8 of the thickness with a cap of 12: 10 gives 8, 5 gives 4, and 30
    // would give 24 but is held at 12.
    const Case cases[] = {{juce::Slider::LinearHorizontal, 200, 10, 8},
                          {juce::Slider::LinearHorizontal, 200, 30, 12},
                          {juce::Slider::LinearVertical, 10, 200, 8},
                          {juce::Slider::LinearVertical, 5, 200, 4}};
    for (const auto& c : cases)
    {
        juce::Slider slider(c.style, juce::Slider::NoTextBox);
        slider.setSize(c.width, c.height);
        EXPECT_EQ(laf.getSliderThumbRadius(slider), c.expected) << c.width << " x " << c.height;
    }
}

TEST_F(RigdeckLookAndFeelTest, DocumentWindowButtonsOnlyForCloseMinimiseAndMaximise)
{
    const int kinds[] = {juce::DocumentWindow::closeButton, juce::DocumentWindow::minimiseButton,
                         juce::DocumentWindow::maximiseButton};
    const char* names[] = {"close", "minimise", "maximise"};
    for (int i = 0; i < 3; ++i)
    {
        // The factory method returns a raw pointer that the caller owns, hence the unique_ptr.
        std::unique_ptr<juce::Button> button(laf.createDocumentWindowButton(kinds[i]));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getName(), names[i]);
    }
    // JUCE's button constants are the bits 1, 2 and 4, so 0 and 8 lie just outside them and must
    // yield no button.
    EXPECT_EQ(laf.createDocumentWindowButton(0), nullptr);
    EXPECT_EQ(laf.createDocumentWindowButton(8), nullptr);

    // Outside a window the button sits on grey; a white symbol in the middle.
    std::unique_ptr<juce::Button> close(laf.createDocumentWindowButton(juce::DocumentWindow::closeButton));
    close->setSize(30, 30);
    const auto image = snapshot(*close);
    expectColourNear(image.getPixelAt(1, 1), juce::Colours::grey);
    // A tolerance of 40 accepts channels from 215 up, which leaves room for softened edges of the
    // symbol but still rejects the grey background at 128.
    expectColourNear(image.getPixelAt(15, 15), juce::Colours::white, 40);
}

TEST_F(RigdeckLookAndFeelTest, ButtonShapesFollowPropertiesAndConnectedEdges)
{
    struct Case
    {
        const char* what;
        bool fullyRounded;
        int connected;
        bool cornerFilled; // is pixel (3, 3) of a 120 x 30 button painted?
    };
    // Pixel (3, 3) separates the two roundings. A pill 30 high has a corner radius of 15 centred
    // on (15, 15); the pixel's centre (3.5, 3.5) is about 16.3 away and so stays unpainted. The
    // smaller standard corner covers it.
    const Case cases[] = {
        {"standard corners", false, 0, true},
        {"pill when the property is present, even false", true, 0, false},
        {"connected on the left: square left corners", false, juce::Button::ConnectedOnLeft, true},
        {"connected on top only: all corners rounded", false, juce::Button::ConnectedOnTop, true},
    };
    for (const auto& c : cases)
    {
        juce::TextButton button;
        button.setSize(120, 30);
        // The value is false on purpose: the presence of the property selects the pill, not what
        // it holds.
        if (c.fullyRounded)
            button.getProperties().set("l&f_fully_rounded", false);
        button.setConnectedEdges(c.connected);
        const auto image = render(
            120, 30, [&](juce::Graphics& g) { laf.drawButtonBackground(g, button, juce::Colours::red, false, false); });
        EXPECT_EQ(image.getPixelAt(3, 3).getAlpha() > 128, c.cornerFilled) << c.what;
        // The very corner pixel: filled only where the corner is square.
        EXPECT_EQ(image.getPixelAt(0, 0).getAlpha() > 128, c.connected == juce::Button::ConnectedOnLeft) << c.what;
    }
}

TEST_F(RigdeckLookAndFeelTest, PressedButtonsAndOpenComboBoxesShowThePressedFill)
{
    // Equals steel blue made 0.4 brighter; for red, 255 - 163 / 1.4 = 138.6, cut to 138.
    const auto pressed = juce::Colour(138, 177, 204);
    juce::TextButton button;
    button.setSize(100, 30);
    // The button carries red while the drawing calls below are handed green. Finding red in the
    // unpressed state proves that the fill comes from the button's own colour and not from the
    // argument.
    button.setColour(juce::TextButton::buttonColourId, juce::Colours::red);
    const auto down = render(
        100, 30, [&](juce::Graphics& g) { laf.drawButtonBackground(g, button, juce::Colours::green, true, true); });
    expectColourNear(down.getPixelAt(50, 15), pressed);

    juce::ComboBox box;
    box.setSize(200, 30);
    box.setColour(juce::ComboBox::backgroundColourId, juce::Colours::red);
    // The fourth argument is the pressed flag. The box has no item, so no text can cover the
    // probed pixel.
    const auto open = render(200, 30, [&](juce::Graphics& g) { laf.drawComboBox(g, 200, 30, true, 0, 0, 0, 0, box); });
    expectColourNear(open.getPixelAt(60, 15), pressed);

    // Not pressed: the background colour the control carries; toggled: the
    // on colour.
    const auto normal = render(
        100, 30, [&](juce::Graphics& g) { laf.drawButtonBackground(g, button, juce::Colours::green, false, false); });
    expectColourNear(normal.getPixelAt(50, 15), juce::Colours::red);
    button.setToggleState(true, juce::dontSendNotification);
    // The on colour was not set on this button, so it comes from the default look-and-feel. The
    // button's red applies only while it is not toggled.
    const auto toggled = render(
        100, 30, [&](juce::Graphics& g) { laf.drawButtonBackground(g, button, juce::Colours::green, false, false); });
    expectColourNear(toggled.getPixelAt(50, 15), juce::Colour(61, 88, 107));
}

TEST_F(RigdeckLookAndFeelTest, ButtonTextHeightFollowsTheButtonUpToSixteen)
{
    // The height of the ink of "HHH": a capital's height is a fixed share of
    // the font height, so equal ink means equal fonts.
    auto inkHeight = [&](int height) {
        juce::TextButton b("HHH");
        b.setSize(200, height);
        const auto image = render(200, height, [&](juce::Graphics& g) { laf.drawButtonText(g, b, false, false); });
        // Starting values that the first painted pixel replaces. Without ink the result would be
        // -1 - height + 1, a negative number, which the checks on the expected heights reject.
        int top = height, bottom = -1;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < 200; ++x)
                if (image.getPixelAt(x, y).getAlpha() > 128)
                {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        return bottom - top + 1;
    };
    // The sizes fit 0.6 of the button height: 20 gives a font of 12, while 40 and 80 would give 24
    // and 48 and are both capped at 16.
    const int h20 = inkHeight(20), h40 = inkHeight(40), h80 = inkHeight(80);
    EXPECT_EQ(h40, h80) << "capped at 16";
    EXPECT_LT(h20, h40);
    // Inter's capitals are about 0.6 of JUCE's font height (ascent plus
    // descent): 16 and 12.
    EXPECT_NEAR(h40, 0.6 * 16.0, 1.5);
    // The tolerances leave the two results apart: 7.2 plus or minus 1.5 admits 6 to 8 rows, and
    // 9.6 plus or minus 1.5 admits 9 to 11.
    EXPECT_NEAR(h20, 0.6 * 12.0, 1.5);

    // Style 1 is Inter Bold: the same text covers more pixels.
    auto ink = [&](int style) {
        juce::TextButton b("HHH");
        b.setSize(200, 40);
        b.getProperties().set("l&f_font_style", style);
        const auto image = render(200, 40, [&](juce::Graphics& g) { laf.drawButtonText(g, b, false, false); });
        int n = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 200; ++x)
                n += image.getPixelAt(x, y).getAlpha() > 128 ? 1 : 0;
        return n;
    };
    // Bold must cover over a quarter more pixels. The multiplication comes first; 5 / 4 on its own
    // would be 1 in integer arithmetic and drop the margin.
    EXPECT_GT(ink(1), ink(0) * 5 / 4);
}

TEST_F(RigdeckLookAndFeelTest, StandardControlsMatchTheirReferenceImages)
{
    // Text buttons in their four states.
    juce::TextButton button("Save Preset");
    button.setSize(160, 36);
    struct State
    {
        const char* name;
        bool over, down, toggled;
    };
    for (const auto& s :
         {State{"text_button_normal", false, false, false}, State{"text_button_over", true, false, false},
          State{"text_button_down", true, true, false}, State{"text_button_toggled", false, false, true}})
    {
        // The toggled state lives in the button, whereas over and down are passed to the drawing
        // calls. One button serves all four states, so it is set anew on each pass.
        button.setToggleState(s.toggled, juce::dontSendNotification);
        expectMatches(render(160, 36,
                             [&](juce::Graphics& g) {
                                 // The empty colour is transparent black; it can be left so
                                 // because the fill is taken from the button's own colours. The
                                 // background goes first, as it would otherwise cover the text.
                                 laf.drawButtonBackground(g, button, {}, s.over, s.down);
                                 laf.drawButtonText(g, button, s.over, s.down);
                             }),
                      s.name);
    }

    juce::ComboBox combo;
    combo.addItem("Mono/Stereo", 1);
    // Selects by item id, not by position; JUCE reserves id 0 for "nothing selected", so ids start
    // at 1.
    combo.setSelectedId(1, juce::dontSendNotification);
    combo.setSize(240, 36);
    expectMatches(snapshot(combo), "combo_box");

    expectMatches(render(240, 32,
                         [&](juce::Graphics& g) {
                             laf.drawPopupMenuBackground(g, 240, 32);
                             // The flags after the area mean: not a separator, active,
                             // highlighted, ticked, no submenu. The null pointers stand for no
                             // icon and no text colour of the item's own.
                             laf.drawPopupMenuItem(g, {0, 0, 240, 32}, false, true, true, true, false, "Copy", "Ctrl+C",
                                                   nullptr, nullptr);
                         }),
                  "popup_menu_item");

    juce::Label label({}, "PRESETS");
    label.setSize(160, 28);
    expectMatches(snapshot(label), "label");

    juce::Slider slider(juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setRange(0.0, 1.0);
    // Comes after setRange(), because a slider's value is limited to its range and drawn in
    // proportion to it: 0.3 of 0 to 1 puts the thumb at 30 percent of its travel.
    slider.setValue(0.3, juce::dontSendNotification);
    slider.setSize(240, 24);
    expectMatches(snapshot(slider), "linear_slider");

    expectMatches(render(220, 40, [&](juce::Graphics& g) { laf.drawTooltip(g, "Lock Audio Routing", 220, 40); }),
                  "tooltip");

    juce::TableHeaderComponent header;
    header.addColumn("Parameter", 1, 200);
    header.addColumn("CC", 2, 80);
    header.setSortColumnId(1, true);
    // The width is the sum of the two columns, 200 + 80, so they fill the header exactly and no
    // empty strip is left in the picture.
    header.setSize(280, 28);
    expectMatches(snapshot(header), "table_header");
}
