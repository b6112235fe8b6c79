/*
 * Draws the application's controls in a dark theme: rounded buttons, combo boxes, labels, sliders,
 * alert windows, tooltips and table headers. The constructor registers the palette under JUCE's
 * colour ids, and the drawing methods mostly look colours up through the component, so a single
 * component can override them. The helpers at the top give buttons, text editors and labels the
 * same inset and corner radius. Typefaces and colours are function-local statics, created on first
 * use and shared from then on.
 */
#include "app/RigdeckLookAndFeel.h"

#include "app/RigdeckLookAndFeelDocumentWindowButton.h"
#include "app/fonts/EmbeddedFonts.h"

#include <algorithm>

namespace
{
juce::Typeface::Ptr makeTypeface(const Pyrix::EmbeddedFonts::FontData& font)
{
    return juce::Typeface::createSystemTypefaceFor(font.data, font.size);
}

juce::Font fontOf(const juce::Typeface::Ptr& typeface, float height)
{
    return juce::Font(typeface).withHeight(height);
}

// min(w div 2, h div 2): the radius of a fully rounded shape.
int halfMinimum(const juce::Component& c)
{
    return std::min(c.getWidth() / 2, c.getHeight() / 2);
}

float standardCornerRadius(const juce::Component& c)
{
    // Scales with the shorter side: a 100 by 30 button has a half minimum of 15 and so a radius of
    // 6.
    return 0.4f * static_cast<float>(halfMinimum(c));
}

juce::Rectangle<float> insetBounds(const juce::Component& c)
{
    // The half-pixel inset puts a line of width 1 exactly on the outer pixel row: at width 100 the
    // shape runs from 0.5 to 99.5 and its stroke covers 0 to 100. The limit at zero keeps an empty
    // component from giving a negative size.
    return {0.5f, 0.5f, static_cast<float>(std::max(0, c.getWidth() - 1)),
            static_cast<float>(std::max(0, c.getHeight() - 1))};
}

// The fill of a pressed button or an open combo box.
juce::Colour pressedFill()
{
    return RigdeckLookAndFeel::colourSteelBlue().brighter(0.4f);
}
}

RigdeckLookAndFeel& RigdeckLookAndFeel::getInstance()
{
    static RigdeckLookAndFeel instance;
    return instance;
}

juce::Typeface::Ptr RigdeckLookAndFeel::getInterRegularTypeface()
{
    // The embedded data is parsed on the first call only; later calls share the same typeface, as
    // in the three getters below.
    static const juce::Typeface::Ptr typeface = makeTypeface(Pyrix::EmbeddedFonts::interRegular());
    return typeface;
}

juce::Typeface::Ptr RigdeckLookAndFeel::getInterBoldTypeface()
{
    static const juce::Typeface::Ptr typeface = makeTypeface(Pyrix::EmbeddedFonts::interBold());
    return typeface;
}

juce::Typeface::Ptr RigdeckLookAndFeel::getInterItalicTypeface()
{
    static const juce::Typeface::Ptr typeface = makeTypeface(Pyrix::EmbeddedFonts::interItalic());
    return typeface;
}

juce::Typeface::Ptr RigdeckLookAndFeel::getAlarmClockTypeface()
{
    static const juce::Typeface::Ptr typeface = makeTypeface(Pyrix::EmbeddedFonts::alarmClock());
    return typeface;
}

const juce::Colour& RigdeckLookAndFeel::colourWhite()
{
    static const juce::Colour colour(255, 255, 255);
    return colour;
}

const juce::Colour& RigdeckLookAndFeel::colourSteelBlue()
{
    static const juce::Colour colour(92, 146, 184);
    return colour;
}

const juce::Colour& RigdeckLookAndFeel::colourCharcoal()
{
    static const juce::Colour colour(21, 21, 21);
    return colour;
}

const juce::Colour& RigdeckLookAndFeel::colourSlate()
{
    static const juce::Colour colour(60, 67, 72);
    return colour;
}

const juce::Colour& RigdeckLookAndFeel::colourDarkGrey()
{
    static const juce::Colour colour(30, 30, 30);
    return colour;
}

const juce::Colour& RigdeckLookAndFeel::colourGraphite()
{
    static const juce::Colour colour(38, 38, 38);
    return colour;
}

RigdeckLookAndFeel::RigdeckLookAndFeel() : juce::LookAndFeel_V4(juce::LookAndFeel_V4::getDarkColourScheme())
{
    // Fonts created without a typeface, such as the tooltip's, resolve to this one while this
    // object is JUCE's default look and feel.
    setDefaultSansSerifTypeface(getInterRegularTypeface());
    // Changes the scheme entry alone. Colour ids that the base constructor has already derived
    // from the scheme keep their values unless they are set below.
    getCurrentColourScheme().setUIColour(ColourScheme::widgetBackground, juce::Colours::black);

    const auto white = colourWhite();
    const auto steelBlue = colourSteelBlue();
    const auto charcoal = colourCharcoal();
    const auto slate = colourSlate();
    const auto background = charcoal.brighter(0.04f);
    // Half-transparent blue over the opaque background gives an opaque mix of the two: about 30
    // per channel and (92, 146, 184) become roughly (61, 88, 107).
    const auto accent = background.overlaidWith(steelBlue.withAlpha(0.5f));

    setColour(juce::ResizableWindow::backgroundColourId, charcoal);

    setColour(juce::AlertWindow::textColourId, white);
    setColour(juce::AlertWindow::backgroundColourId, charcoal);

    setColour(juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    setColour(juce::Label::textColourId, white);
    setColour(juce::Label::outlineWhenEditingColourId, slate);

    setColour(juce::ListBox::backgroundColourId, charcoal.brighter(0.08f));
    setColour(juce::ListBox::textColourId, white);
    setColour(juce::ListBox::outlineColourId, white);

    setColour(juce::ComboBox::outlineColourId, slate);
    setColour(juce::ComboBox::backgroundColourId, background);
    setColour(juce::ComboBox::buttonColourId, accent);
    setColour(juce::ComboBox::textColourId, white);
    setColour(juce::ComboBox::arrowColourId, white.withAlpha(0.5f));

    setColour(juce::PopupMenu::backgroundColourId, background);
    // Reads back the combo box colour set a few lines above, so that line has to stay ahead of
    // this one.
    setColour(juce::PopupMenu::highlightedBackgroundColourId, findColour(juce::ComboBox::buttonColourId));
    setColour(juce::PopupMenu::textColourId, white);
    setColour(juce::PopupMenu::headerTextColourId, white);
    setColour(juce::PopupMenu::highlightedTextColourId, white);

    setColour(juce::TextButton::buttonColourId, background);
    setColour(juce::TextButton::buttonOnColourId, accent);
    setColour(juce::TextButton::textColourOnId, white);
    setColour(juce::TextButton::textColourOffId, white);

    setColour(juce::ToggleButton::textColourId, white);
    setColour(juce::ToggleButton::tickColourId, white);
    setColour(juce::ToggleButton::tickDisabledColourId, white.withAlpha(0.5f));

    setColour(juce::Slider::backgroundColourId, slate);
    setColour(juce::Slider::trackColourId, slate);
    setColour(juce::Slider::textBoxOutlineColourId, slate);
    setColour(juce::Slider::thumbColourId, steelBlue);
    setColour(juce::Slider::textBoxHighlightColourId, steelBlue);
    setColour(juce::Slider::textBoxBackgroundColourId, charcoal);
    setColour(juce::Slider::textBoxTextColourId, white);

    setColour(juce::TooltipWindow::backgroundColourId, charcoal.brighter(0.2f));
    setColour(juce::TooltipWindow::textColourId, white);
    setColour(juce::TooltipWindow::outlineColourId, white);

    setColour(juce::TextEditor::backgroundColourId, background);
    setColour(juce::TextEditor::highlightColourId, steelBlue);
    setColour(juce::TextEditor::focusedOutlineColourId, steelBlue);
    setColour(juce::TextEditor::textColourId, white);
    setColour(juce::TextEditor::highlightedTextColourId, white);
    setColour(juce::TextEditor::outlineColourId, slate);

    setColour(juce::CaretComponent::caretColourId, white);

    setColour(juce::ScrollBar::thumbColourId, slate);

    setColour(juce::ProgressBar::backgroundColourId, steelBlue);
    setColour(juce::ProgressBar::foregroundColourId, slate);
}

RigdeckLookAndFeel::~RigdeckLookAndFeel() = default;

// The colour that JUCE passes in is ignored; the fill comes from the button's colour ids and its
// state.
void RigdeckLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                              bool isHighlighted, bool isDown)
{
    // The mere presence of the property counts. Its value is not looked at, so setting it to false
    // still rounds the button fully.
    const auto radius = button.getProperties().contains("l&f_fully_rounded") ? static_cast<float>(halfMinimum(button))
                                                                             : standardCornerRadius(button);
    const auto area = insetBounds(button);

    auto fill = button.findColour(button.getToggleState() ? juce::TextButton::buttonOnColourId
                                                          : juce::TextButton::buttonColourId);
    // Pressed takes precedence over hovered and replaces the fill whatever the toggle state, while
    // hovering only lightens the colour that the toggle state chose.
    if (isDown)
        fill = pressedFill();
    else if (isHighlighted)
        fill = fill.brighter(0.2f);

    g.setColour(fill);
    const auto outline = button.findColour(juce::ComboBox::outlineColourId);
    if (button.isConnectedOnLeft() || button.isConnectedOnRight())
    {
        juce::Path path;
        // A side joined to a neighbouring button gets square corners, so a row of buttons reads as
        // one shape. A button connected only on its right keeps its two left corners round.
        const bool roundLeft = !button.isConnectedOnLeft();
        const bool roundRight = !button.isConnectedOnRight();
        path.addRoundedRectangle(area.getX(), area.getY(), area.getWidth(), area.getHeight(), radius, radius, roundLeft,
                                 roundRight, roundLeft, roundRight);
        g.fillPath(path);
        // The outline follows the fill, which would otherwise cover the inner half of the line.
        g.setColour(outline);
        g.strokePath(path, juce::PathStrokeType(1.0f));
    }
    else
    {
        g.fillRoundedRectangle(area, radius);
        g.setColour(outline);
        g.drawRoundedRectangle(area, radius, 1.0f);
    }
}

void RigdeckLookAndFeel::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // The same number selects the typeface and is passed on as JUCE's font style flags: 1 is bold,
    // and a button without the property gets 0, plain.
    const int style = static_cast<int>(button.getProperties().getWithDefault("l&f_font_style", 0));
    const int w = button.getWidth();
    const int h = button.getHeight();
    auto font = fontOf(style == 1 ? getInterBoldTypeface() : getInterRegularTypeface(),
                       std::min(0.6f * static_cast<float>(h), 16.0f))
                    .withStyle(style);
    g.setFont(font);

    auto colour = button.findColour(button.getToggleState() ? juce::TextButton::textColourOnId
                                                            : juce::TextButton::textColourOffId);
    if (!button.isEnabled())
        colour = colour.withMultipliedAlpha(0.5f);
    g.setColour(colour);

    // Both indents shrink with the button. At 80 by 20 the font is 12 high, yIndent is min(4, 6) =
    // 4 and indent is min(7, 5) = 5, which leaves 70 by 12 for the text.
    const int yIndent = std::min(4, juce::roundToInt(0.3f * static_cast<float>(h)));
    const int indent = std::min(juce::roundToInt(0.6f * font.getHeight()), std::min(w, h) / 4);
    const int textWidth = w - 2 * indent;
    // The indent is at most a quarter of the width, so this skips only a button that has no width.
    if (textWidth > 0)
        g.drawFittedText(button.getButtonText(), indent, yIndent, textWidth, h - 2 * yIndent,
                         juce::Justification::centred, 2);
}

void RigdeckLookAndFeel::drawTextEditorOutline(juce::Graphics& g, int, int, juce::TextEditor& editor)
{
    // Editors placed directly in an alert window, and disabled ones, get no outline at all.
    if (dynamic_cast<juce::AlertWindow*>(editor.getParentComponent()) != nullptr || !editor.isEnabled())
        return;
    // Focus in a child component counts too. A read-only editor keeps the plain outline even when
    // focused, since nothing can be typed into it.
    const bool focused = editor.hasKeyboardFocus(true) && !editor.isReadOnly();
    g.setColour(
        editor.findColour(focused ? juce::TextEditor::focusedOutlineColourId : juce::TextEditor::outlineColourId));
    g.drawRoundedRectangle(insetBounds(editor), standardCornerRadius(editor), 1.0f);
}

juce::AlertWindow* RigdeckLookAndFeel::createAlertWindow(const juce::String& title, const juce::String& message,
                                                         const juce::String& button1, const juce::String& button2,
                                                         const juce::String& button3, juce::MessageBoxIconType iconType,
                                                         int numButtons, juce::Component* associatedComponent)
{
    auto* window = juce::LookAndFeel_V4::createAlertWindow(title, message, button1, button2, button3, iconType,
                                                           numButtons, associatedComponent);
    // Set on the window itself, so it is drawn in this style even where another look and feel is
    // the default.
    if (window != nullptr)
        window->setLookAndFeel(this);
    return window;
}

void RigdeckLookAndFeel::drawAlertBox(juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                                      juce::TextLayout& textLayout)
{
    constexpr float cornerSize = 8.0f;
    // The outline is drawn before the background. The fill then covers everything except the
    // outermost pixel, so only a thin rim of this line stays visible.
    g.setColour(alert.findColour(juce::AlertWindow::outlineColourId));
    g.drawRoundedRectangle(alert.getLocalBounds().toFloat(), cornerSize, 2.0f);

    const auto bounds = alert.getLocalBounds().reduced(1);
    // Keeps the later drawing off the rim; it also cuts the icon, which starts outside the window.
    g.reduceClipRegion(bounds);
    g.setColour(alert.findColour(juce::AlertWindow::backgroundColourId));
    g.fillRoundedRectangle(bounds.toFloat(), cornerSize);

    // The icon is at most 130 pixels and gets smaller when extra components or more than two
    // buttons need the room: a text area 40 high then limits it to 90.
    int iconSize = std::min(130, bounds.getHeight() + 20);
    if (alert.containsAnyExtraComponents() || alert.getNumButtons() > 2)
        iconSize = std::min(iconSize, textArea.getHeight() + 50);
    // Negative offsets push the icon beyond the top left corner by a tenth of its size: a size of
    // 130 starts at -13, -13.
    const juce::Rectangle<int> iconRect(iconSize / -10, iconSize / -10, iconSize, iconSize);

    int textOffset = 0;
    if (alert.getAlertType() != juce::MessageBoxIconType::NoIcon)
    {
        juce::Path icon;
        char character = '?';
        if (alert.getAlertType() == juce::MessageBoxIconType::WarningIcon)
        {
            character = '!';
            icon.addTriangle(static_cast<float>(iconRect.getX()) + static_cast<float>(iconRect.getWidth()) * 0.5f,
                             static_cast<float>(iconRect.getY()), static_cast<float>(iconRect.getRight()),
                             static_cast<float>(iconRect.getBottom()), static_cast<float>(iconRect.getX()),
                             static_cast<float>(iconRect.getBottom()));
            icon = icon.createPathWithRoundedCorners(5.0f);
        }
        else
        {
            character = alert.getAlertType() == juce::MessageBoxIconType::InfoIcon ? 'i' : '?';
            icon.addEllipse(iconRect.toFloat());
        }

        juce::GlyphArrangement glyphs;
        glyphs.addFittedText(juce::Font(static_cast<float>(iconRect.getHeight()) * 0.9f, juce::Font::bold),
                             juce::String::charToString(static_cast<juce::juce_wchar>(character)),
                             static_cast<float>(iconRect.getX()), static_cast<float>(iconRect.getY()),
                             static_cast<float>(iconRect.getWidth()), static_cast<float>(iconRect.getHeight()),
                             juce::Justification::centred, false);
        glyphs.createPath(icon);
        // With the even-odd rule, the character's outline inside the triangle or ellipse becomes a
        // hole, so the background shows through it. Non-zero winding could fill it in.
        icon.setUsingNonZeroWinding(false);
        g.setColour(colourCharcoal().brighter(0.15f));
        g.fillPath(icon);
        // Moves the message to the right of the icon; without an icon the text starts at the left
        // edge.
        textOffset = 80;
    }

    g.setColour(alert.findColour(juce::AlertWindow::textColourId));
    textLayout.draw(g, juce::Rectangle<int>(bounds.getX() + textOffset, 30, bounds.getWidth(),
                                            bounds.getHeight() - getAlertWindowButtonHeight() - 20)
                           .toFloat());
}

juce::Font RigdeckLookAndFeel::getAlertWindowTitleFont()
{
    return fontOf(getInterBoldTypeface(), 18.0f);
}

juce::Font RigdeckLookAndFeel::getAlertWindowMessageFont()
{
    return fontOf(getInterRegularTypeface(), 16.0f);
}

juce::Font RigdeckLookAndFeel::getAlertWindowFont()
{
    return fontOf(getInterRegularTypeface(), 14.0f);
}

void RigdeckLookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int, int)
{
    g.fillAll(findColour(juce::PopupMenu::backgroundColourId));
}

void RigdeckLookAndFeel::drawPopupMenuSectionHeader(juce::Graphics& g, const juce::Rectangle<int>& area,
                                                    const juce::String& sectionName)
{
    g.setFont(getPopupMenuFont().boldened().withHeight(16.0f));
    g.setColour(findColour(juce::PopupMenu::headerTextColourId));
    // Only the upper 80 percent of the row is used, with the text at its bottom, which leaves a
    // gap above the first item: a row 30 high has its text end at 24.
    g.drawFittedText(sectionName, area.getX() + 12, area.getY(), area.getWidth() - 16,
                     static_cast<int>(0.8f * static_cast<float>(area.getHeight())), juce::Justification::bottomLeft, 1);
}

juce::Font RigdeckLookAndFeel::getPopupMenuFont()
{
    return fontOf(getInterRegularTypeface(), 16.0f);
}

void RigdeckLookAndFeel::drawComboBox(juce::Graphics& g, int width, int height, bool isButtonDown, int, int, int, int,
                                      juce::ComboBox& box)
{
    const auto radius = standardCornerRadius(box);
    // Follows the same order as the buttons: an open box takes the pressed colour, and hovering,
    // children included, only lightens the normal one.
    auto fill = box.findColour(juce::ComboBox::backgroundColourId);
    if (isButtonDown)
        fill = pressedFill();
    else if (box.isMouseOver(true))
        fill = fill.brighter(0.2f);

    g.setColour(fill);
    g.fillRoundedRectangle(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), radius);
    g.setColour(box.findColour(juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle(0.5f, 0.5f, static_cast<float>(std::max(0, width - 1)),
                           static_cast<float>(std::max(0, height - 1)), radius, 1.0f);

    const auto h = static_cast<float>(height);
    // The arrow sits in a square as wide as the box is high, at the right end. For 120 by 20 that
    // square starts at 100, and the line runs from (105, 8) through (110, 12) to (115, 8).
    const auto x0 = static_cast<float>(width - height);
    juce::Path arrow;
    arrow.startNewSubPath(x0 + 0.25f * h, 0.4f * h);
    arrow.lineTo(x0 + static_cast<float>(height / 2), 0.6f * h);
    arrow.lineTo(x0 + 0.75f * h, 0.4f * h);
    auto arrowColour = box.findColour(juce::ComboBox::arrowColourId);
    if (!box.isEnabled())
        arrowColour = arrowColour.withMultipliedAlpha(0.5f);
    g.setColour(arrowColour);
    g.strokePath(arrow, juce::PathStrokeType(2.0f));
}

void RigdeckLookAndFeel::positionComboBoxText(juce::ComboBox& box, juce::Label& label)
{
    // Equal margins of 20 pixels keep the text centred in the whole box, not just in the part left
    // of the arrow. One pixel above and below leaves the outline uncovered.
    label.setBounds(20, 1, box.getWidth() - 40, box.getHeight() - 2);
    label.setFont(fontOf(getInterRegularTypeface(), 0.5f * static_cast<float>(box.getHeight())));
    label.setJustificationType(juce::Justification::centred);
}

void RigdeckLookAndFeel::drawLabel(juce::Graphics& g, juce::Label& label)
{
    const auto radius = standardCornerRadius(label);
    const auto area = insetBounds(label);
    g.setColour(label.findColour(juce::Label::backgroundColourId));
    g.fillRoundedRectangle(area, radius);

    // While the label is being edited, its text editor shows the text, so only the background and
    // the outline are drawn here.
    if (!label.isBeingEdited())
    {
        const float alpha = label.isEnabled() ? 1.0f : 0.5f;
        const auto font = getLabelFont(label);
        g.setColour(label.findColour(juce::Label::textColourId).withMultipliedAlpha(alpha));
        g.setFont(font);
        const auto textArea = getLabelBorderSize(label).subtractedFrom(label.getLocalBounds());
        // As many lines are allowed as fit in full, but at least one: a text area 40 high with a
        // font of 15 gives 2.
        g.drawFittedText(label.getText(), textArea, label.getJustificationType(),
                         std::max(1, static_cast<int>(static_cast<float>(textArea.getHeight()) / font.getHeight())),
                         label.getMinimumHorizontalScale());
        g.setColour(label.findColour(juce::Label::outlineColourId).withMultipliedAlpha(alpha));
    }
    else
    {
        g.setColour(label.findColour(juce::Label::outlineWhenEditingColourId));
    }
    // Uses whichever colour the branch above set last, so in the first branch the text has to be
    // drawn before the outline colour is chosen.
    g.drawRoundedRectangle(area, radius, 1.0f);
}

void RigdeckLookAndFeel::drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                          float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                          juce::Slider& slider)
{
    // The code below handles one value and one thumb. Bars and sliders with two or three values
    // therefore go to the base class.
    if (slider.isBar() || slider.isTwoValue() || slider.isThreeValue())
    {
        juce::LookAndFeel_V4::drawLinearSlider(g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style,
                                               slider);
        return;
    }

    const bool horizontal = slider.isHorizontal();
    const auto fx = static_cast<float>(x);
    const auto fy = static_cast<float>(y);
    const auto fw = static_cast<float>(width);
    const auto fh = static_cast<float>(height);
    // A quarter of the space across the slider, at most 6: a horizontal slider 20 high has a track
    // of 5.
    const float trackWidth = std::min(6.0f, 0.25f * (horizontal ? fh : fw));

    // A vertical slider starts at the bottom, because y grows downwards and the filled part should
    // rise with the value.
    const juce::Point<float> start =
        horizontal ? juce::Point<float>(fx, fy + 0.5f * fh) : juce::Point<float>(fx + 0.5f * fw, fy + fh);
    const juce::Point<float> end = horizontal ? juce::Point<float>(fx + fw, start.y) : juce::Point<float>(start.x, fy);
    const juce::PathStrokeType stroke(trackWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    juce::Path background;
    background.startNewSubPath(start);
    background.lineTo(end);
    g.setColour(slider.findColour(juce::Slider::backgroundColourId));
    g.strokePath(background, stroke);

    // sliderPos is already a pixel coordinate along the slider, not a proportion, so it is used
    // without scaling.
    const juce::Point<float> thumb =
        horizontal ? juce::Point<float>(sliderPos, fy + 0.5f * fh) : juce::Point<float>(fx + 0.5f * fw, sliderPos);
    juce::Path value;
    value.startNewSubPath(start);
    value.lineTo(thumb);
    // The constructor gives this id the same colour as the background track; the travelled part
    // stands out only where a slider sets a colour of its own.
    g.setColour(slider.findColour(juce::Slider::trackColourId));
    g.strokePath(value, stroke);

    // Used here as the full diameter, so the thumb reaches half of this to each side of its
    // position. The white ring grows with it: 1.2 wide at 12.
    const auto d = static_cast<float>(getSliderThumbRadius(slider));
    const auto thumbArea = juce::Rectangle<float>(d, d).withCentre(thumb);
    g.setColour(slider.findColour(juce::Slider::thumbColourId));
    g.fillEllipse(thumbArea);
    g.setColour(colourWhite());
    g.drawEllipse(thumbArea, 0.1f * d);
}

int RigdeckLookAndFeel::getSliderThumbRadius(juce::Slider& slider)
{
    const int across = slider.isHorizontal() ? slider.getHeight() : slider.getWidth();
    // Follows the size across the slider and is cut to a whole number: 10 pixels give 8, and from
    // 15 pixels on the limit of 12 applies.
    return std::min(12, static_cast<int>(0.85f * static_cast<float>(across)));
}

juce::Button* RigdeckLookAndFeel::createDocumentWindowButton(int buttonType)
{
    // The thickness is relative to shapes in a unit square. The toggled maximise shape uses a grid
    // of 100 units and more, so the two match only once they are scaled to the button.
    constexpr float thickness = 0.15f;
    juce::Path normal;
    juce::Path toggled;
    juce::String name;
    switch (buttonType)
    {
        case juce::DocumentWindow::closeButton:
            name = "close";
            normal.addLineSegment({0.0f, 0.0f, 1.0f, 1.0f}, thickness);
            normal.addLineSegment({1.0f, 0.0f, 0.0f, 1.0f}, thickness);
            // There is no second look for this button, so both states share one shape.
            toggled = normal;
            break;
        case juce::DocumentWindow::minimiseButton:
            name = "minimise";
            normal.addLineSegment({0.0f, 0.5f, 1.0f, 0.5f}, thickness);
            toggled = normal;
            break;
        case juce::DocumentWindow::maximiseButton:
        {
            name = "maximise";
            normal.addLineSegment({0.5f, 0.0f, 0.5f, 1.0f}, thickness);
            normal.addLineSegment({0.0f, 0.5f, 1.0f, 0.5f}, thickness);
            juce::Path outline;
            // Two overlapping windows: an open line traces the visible part of the rear one,
            // stopping at 45 where the front one begins, and the front one is a full square from
            // 45 to 145.
            outline.startNewSubPath(45.0f, 100.0f);
            outline.lineTo(0.0f, 100.0f);
            outline.lineTo(0.0f, 0.0f);
            outline.lineTo(100.0f, 0.0f);
            outline.lineTo(100.0f, 45.0f);
            outline.addRectangle(45.0f, 45.0f, 100.0f, 100.0f);
            // Turns the line into a filled area 30 units thick, so that it can be painted like the
            // other shapes, which are areas too.
            juce::PathStrokeType(30.0f).createStrokedPath(toggled, outline);
            break;
        }
        default:
            // An unknown type leaves before anything is allocated.
            return nullptr;
    }
    // The caller takes over the new button and has to delete it, as JUCE's document window does.
    return new RigdeckLookAndFeelDocumentWindowButton(name, juce::Colours::white, colourSteelBlue(), normal, toggled);
}

void RigdeckLookAndFeel::drawTooltip(juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.setColour(findColour(juce::TooltipWindow::backgroundColourId));
    g.fillRoundedRectangle(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), 4.0f);
    g.setColour(findColour(juce::TooltipWindow::outlineColourId));
    g.drawRoundedRectangle(0.5f, 0.5f, static_cast<float>(std::max(0, width - 1)),
                           static_cast<float>(std::max(0, height - 1)), 4.0f, 1.0f);

    juce::AttributedString attributed;
    attributed.setJustification(juce::Justification::centred);
    attributed.append(text, juce::Font(13.0f, juce::Font::bold), findColour(juce::TooltipWindow::textColourId));
    juce::TextLayout layout;
    // JUCE's own tooltip sizing uses the same bold font of 13 and the same limit of 400. Changing
    // either only here would make the text and the window's size disagree.
    layout.createLayoutWithBalancedLineLengths(attributed, 400.0f);
    layout.draw(g, juce::Rectangle<float>(static_cast<float>(width), static_cast<float>(height)));
}

void RigdeckLookAndFeel::drawTableHeaderColumn(juce::Graphics& g, juce::TableHeaderComponent& header,
                                               const juce::String& columnName, int, int width, int height,
                                               bool isMouseOver, bool isMouseDown, int columnFlags)
{
    const auto highlight = header.findColour(juce::TableHeaderComponent::highlightColourId);
    // Pressed takes precedence over hovered, which uses a weaker tint of the same colour. In
    // neither state is a background painted here.
    if (isMouseDown)
        g.fillAll(highlight);
    else if (isMouseOver)
        g.fillAll(highlight.withMultipliedAlpha(0.625f));

    // Leaves 4 pixels free on each side; a column narrower than 8 gets an empty area instead of a
    // negative width.
    juce::Rectangle<int> area(4, 0, std::max(0, width - 8), height);
    if ((columnFlags & (juce::TableHeaderComponent::sortedForwards | juce::TableHeaderComponent::sortedBackwards)) != 0)
    {
        juce::Path triangle;
        // Only the direction matters, as the triangle is scaled afterwards: y grows downwards, so
        // a tip at -0.8 points up for forward sorting and 0.8 points down for backward.
        triangle.addTriangle(0.0f, 0.0f, 0.5f,
                             (columnFlags & juce::TableHeaderComponent::sortedForwards) != 0 ? -0.8f : 0.8f, 1.0f,
                             0.0f);
        // Cutting the strip off first shortens the area left for the name, so the text never runs
        // under the arrow. In a column of 100 by 20 the strip is 10 wide, the arrow fits into 6 by
        // 16 of it, and the name keeps 82.
        const auto strip = area.removeFromRight(height / 2).reduced(2).toFloat();
        g.setColour(juce::Colour(0x99000000));
        g.fillPath(triangle, triangle.getTransformToScaleToFit(strip, true));
    }

    g.setColour(header.findColour(juce::TableHeaderComponent::textColourId));
    g.setFont(juce::Font(0.75f * static_cast<float>(height), juce::Font::bold));
    g.drawFittedText(columnName, area, juce::Justification::centredLeft, 1);
}
