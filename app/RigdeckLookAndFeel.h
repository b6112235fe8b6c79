#pragma once

#include "core/Singleton.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The program's one look-and-feel: JUCE's V4 look with the product's dark
// palette, the Inter typefaces and rounded shapes for text buttons, labels,
// combo boxes, popup menus, linear sliders, text-editor outlines, tooltips,
// table headers, alert windows and the standalone window's title-bar buttons.
//
// One instance per process, built on the first getInstance() (thread-safe)
// and kept until exit. The typefaces and palette colours are class-level
// accessors, each made once on first use; callers outside the class reach
// them through getInstance() so that the look-and-feel exists first.
//
// Two optional component properties change a control's drawing:
// "l&f_fully_rounded" (present with any value: a pill-shaped button) and
// "l&f_font_style" (an int on a text button: 1 is Inter Bold; the value is
// also applied as JUCE font style flags).
class RigdeckLookAndFeel : public juce::LookAndFeel_V4, public Pyrix::Singleton<RigdeckLookAndFeel>
{
public:
    ~RigdeckLookAndFeel() override;

    static RigdeckLookAndFeel& getInstance();

    // Typefaces made from the font files compiled into the program.
    static juce::Typeface::Ptr getInterRegularTypeface();
    static juce::Typeface::Ptr getInterBoldTypeface();
    static juce::Typeface::Ptr getInterItalicTypeface();
    static juce::Typeface::Ptr getAlarmClockTypeface();

    // The palette (all opaque).
    static const juce::Colour& colourWhite();
    static const juce::Colour& colourSteelBlue();
    static const juce::Colour& colourCharcoal();
    static const juce::Colour& colourSlate();
    static const juce::Colour& colourDarkGrey();
    static const juce::Colour& colourGraphite();

    // Button
    void drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool isHighlighted,
                              bool isDown) override;
    void drawButtonText(juce::Graphics&, juce::TextButton&, bool isHighlighted, bool isDown) override;

    // TextEditor
    void drawTextEditorOutline(juce::Graphics&, int width, int height, juce::TextEditor&) override;

    // AlertWindow
    juce::AlertWindow* createAlertWindow(const juce::String& title, const juce::String& message,
                                         const juce::String& button1, const juce::String& button2,
                                         const juce::String& button3, juce::MessageBoxIconType iconType, int numButtons,
                                         juce::Component* associatedComponent) override;
    void drawAlertBox(juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                      juce::TextLayout&) override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    // PopupMenu
    void drawPopupMenuBackground(juce::Graphics&, int width, int height) override;
    void drawPopupMenuSectionHeader(juce::Graphics&, const juce::Rectangle<int>& area,
                                    const juce::String& sectionName) override;
    juce::Font getPopupMenuFont() override;

    // ComboBox
    void drawComboBox(juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                      int buttonH, juce::ComboBox&) override;
    void positionComboBoxText(juce::ComboBox&, juce::Label&) override;

    // Label
    void drawLabel(juce::Graphics&, juce::Label&) override;

    // Slider
    void drawLinearSlider(juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                          float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    int getSliderThumbRadius(juce::Slider&) override;

    // DocumentWindow
    juce::Button* createDocumentWindowButton(int buttonType) override;

    // TooltipWindow
    void drawTooltip(juce::Graphics&, const juce::String& text, int width, int height) override;

    // TableHeaderComponent
    void drawTableHeaderColumn(juce::Graphics&, juce::TableHeaderComponent&, const juce::String& columnName,
                               int columnId, int width, int height, bool isMouseOver, bool isMouseDown,
                               int columnFlags) override;

private:
    friend class Pyrix::Singleton<RigdeckLookAndFeel>;
    RigdeckLookAndFeel();
};
