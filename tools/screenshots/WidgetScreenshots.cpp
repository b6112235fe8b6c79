/*
 * Renders widgets offscreen in chosen states and lays the pictures out as captioned contact
 * sheets. Each of the ...Shots functions builds widgets, puts them into a state by direct calls
 * and returns a list of Shot values; sheet turns such a list into one image, which
 * writeWidgetScreenshots saves. No processor or editor is involved, and the functions share no
 * state, so their order matters only for the order of work. Within a function, the order of the
 * shots is their order from left to right.
 */
#include "WidgetScreenshots.h"
#include "PngFile.h"

#include "app/RigdeckLookAndFeel.h"
#include "gui/PluginResourceLoader.h"
#include "gui/widgets/AutoResizableLabel.h"
#include "gui/widgets/ComboBoxWithClickCallback.h"
#include "gui/widgets/FilmStripIconButton.h"
#include "gui/widgets/FilmStripKnob.h"
#include "gui/widgets/FilmStripMultiStateButton.h"
#include "gui/widgets/FilmStripToggleButton.h"
#include "gui/widgets/IconButton.h"
#include "gui/widgets/KnobListeningValueLabel.h"
#include "gui/widgets/TextButtonMidiAware.h"
#include "gui/widgets/VectorSimpleTunerMeterV2.h"
#include "gui/widgets/VectorVerticalMeter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace
{
// One state of a widget: a caption and a picture of it.
struct Shot
{
    // Keep this short: it is drawn on one line within the cell, and JUCE shortens text that does
    // not fit with an ellipsis.
    juce::String caption;
    juce::Image image;
};

// Transparent areas stay transparent here, as sheet supplies the background when it draws the
// picture. The widget needs its final size before this call, because the local bounds decide what
// is captured.
juce::Image picture(juce::Component& c)
{
    return c.createComponentSnapshot(c.getLocalBounds(), true, 1.0f);
}

// The states side by side on the editor's background colour, each captioned.
juce::Image sheet(const juce::String& title, const std::vector<Shot>& shots)
{
    // A cell is as wide as its picture but at least 90 pixels, which leaves room for the caption
    // under narrow widgets. Pictures 64 and 220 wide give 16 + (90 + 16) + (220 + 16) = 358
    // pixels.
    constexpr int gap = 16, captionHeight = 18, titleHeight = 26;
    int width = gap, height = 0;
    for (const auto& s : shots)
    {
        width += juce::jmax(s.image.getWidth(), 90) + gap;
        height = juce::jmax(height, s.image.getHeight());
    }
    // The height must be known before drawing starts, hence the separate measuring pass. With a
    // tallest picture of 112 the sheet is 26 + 112 + 18 + 32 = 188 pixels high.
    juce::Image out(juce::Image::ARGB, width, titleHeight + height + captionHeight + 2 * gap, true);
    juce::Graphics g(out);
    g.fillAll(juce::Colour(21, 21, 21));
    g.setColour(juce::Colours::white);
    g.setFont(juce::Font(16.0f, juce::Font::bold));
    g.drawText(title, gap, 4, width - 2 * gap, titleHeight, juce::Justification::centredLeft);
    int x = gap;
    for (const auto& s : shots)
    {
        // This must use the same minimum as the measuring pass, or the cells would run past the
        // right edge or leave a gap there.
        const int cell = juce::jmax(s.image.getWidth(), 90);
        // Pictures are centred across the cell but aligned at the top: one 14 wide in a 90 pixel
        // cell starts 38 pixels in.
        g.drawImageAt(s.image, x + (cell - s.image.getWidth()) / 2, titleHeight + gap);
        g.setColour(juce::Colours::lightgrey);
        g.setFont(juce::Font(12.0f));
        // Captions hang below the tallest picture instead of below their own, so they line up in
        // one row.
        g.drawText(s.caption, x, titleHeight + gap + height + 4, cell, captionHeight, juce::Justification::centred);
        x += cell + gap;
    }
    return out;
}

std::vector<Shot> knobShots()
{
    const auto strip = PluginResourceLoader::loadCommonsImage("KnobDefault.png");
    std::vector<Shot> shots;
    // A new knob is built for each value, so no picture depends on the state left by the one
    // before. The strip image is loaded once and shared.
    for (const double v : {0.0, 0.25, 0.5, 0.75, 1.0})
    {
        FilmStripKnob knob(strip, 111, false, "Knob", false);
        knob.setValue(v, juce::dontSendNotification);
        shots.push_back({"value " + juce::String(v, 2), picture(knob)});
    }
    FilmStripKnob reversed(strip, 111, true, "Knob", false);
    shots.push_back({"reversed, 0", picture(reversed)});
    FilmStripKnob half(strip, 111, false, "Knob", false);
    half.setValue(0.5, juce::dontSendNotification);
    // The other knobs keep the size their constructor gives them; this one is resized after
    // construction to show the strip scaled.
    half.setSize(64, 64);
    shots.push_back({"half size, 0.5", picture(half)});
    return shots;
}

std::vector<Shot> switchShots()
{
    const auto strip = PluginResourceLoader::loadImage("Amp 6", "ButtonAmp6123.png");
    std::vector<Shot> shots;
    for (const bool reversed : {false, true})
        for (int state = 0; state < 3; ++state)
        {
            FilmStripMultiStateButton button(strip, 3, reversed, "Switch", false);
            // The slider value comes from the widget's own mapping, so the loop can count states
            // and need not know which value stands for which. The count of 3 must agree with the
            // one passed to the constructor.
            button.setValue(FilmStripMultiStateButton::valueForState(state, 3), juce::dontSendNotification);
            shots.push_back(
                {juce::String(reversed ? "reversed " : "") + "state " + juce::String(state), picture(button)});
        }
    return shots;
}

std::vector<Shot> toggleShots()
{
    std::vector<Shot> shots;
    const std::pair<const char*, const char*> strips[] = {
        {"Commons", "ButtonPower.png"}, {"Amp 1", "ButtonAmp1PowerSwitch.png"}, {"Delay", "ButtonLEDDelay.png"}};
    for (const auto& [archive, name] : strips)
    {
        // Each strip yields six shots, four for the inverted and on combinations and two momentary
        // ones, so the sheet holds 18. Captions do not name the strip; only the position tells,
        // with the first six belonging to the first entry.
        const auto strip = PluginResourceLoader::loadImage(archive, name);
        for (const bool inverted : {false, true})
            for (const bool on : {false, true})
            {
                FilmStripToggleButton button(strip, inverted, "Toggle", false);
                button.setToggleState(on, juce::dontSendNotification);
                // The first piece is wrapped in juce::String because two plain character pointers
                // cannot be joined with +.
                shots.push_back({juce::String(inverted ? "inv " : "") + (on ? "on" : "off"), picture(button)});
            }
        FilmStripToggleButton momentary(strip, false, "Toggle", false);
        momentary.momentary = true;
        // The toggle state is on in both momentary pictures. Only the button state changes between
        // them, so any difference shows how the widget treats being held.
        momentary.setToggleState(true, juce::dontSendNotification);
        shots.push_back({"momentary", picture(momentary)});
        momentary.setState(juce::Button::buttonDown);
        shots.push_back({"momentary held", picture(momentary)});
    }
    return shots;
}

std::vector<Shot> iconButtonShots()
{
    std::vector<Shot> shots;
    const auto icon = PluginResourceLoader::loadCommonsImage("IconClose.png");
    for (const auto state : {juce::Button::buttonNormal, juce::Button::buttonOver, juce::Button::buttonDown})
    {
        IconButton button(icon, 0.75f, "");
        button.setSize(48, 48);
        // Setting the state directly stands in for the mouse, which an offscreen widget never
        // sees.
        button.setState(state);
        shots.push_back(
            {state == juce::Button::buttonNormal ? "normal" : (state == juce::Button::buttonOver ? "over" : "down"),
             picture(button)});
    }
    const auto lock = PluginResourceLoader::loadCommonsImage("ButtonLock.png");
    for (const bool on : {false, true})
    {
        FilmStripIconButton button(lock, 0.8f, "");
        button.setToggleState(on, juce::dontSendNotification);
        shots.push_back({juce::String("strip icon ") + (on ? "on" : "off"), picture(button)});
    }
    return shots;
}

std::vector<Shot> textShots()
{
    std::vector<Shot> shots;
    for (int state = 0; state < 4; ++state)
    {
        TextButtonMidiAware button("TAP");
        button.setSize(80, 32);
        // Values 0 to 2 are cast to JUCE's normal, over and down states, in that enum order. 3 is
        // not a ButtonState, so it must be caught here and shown by disabling the button.
        if (state == 3)
            button.setEnabled(false);
        else
            button.setState(static_cast<juce::Button::ButtonState>(state));
        // The order must follow the loop counter, as state indexes this array directly.
        const char* names[] = {"normal", "over", "down", "disabled"};
        shots.push_back({names[state], picture(button)});
    }
    ComboBoxWithClickCallback box("Preset");
    box.setSize(220, 32);
    box.setTextWhenNothingSelected("Select a preset...");
    shots.push_back({"combo, empty", picture(box)});
    // The same box is photographed before and after it gets a selection. Item ids must not be 0,
    // since JUCE uses 0 for no selection.
    box.addItem("Crunch Rhythm", 1);
    box.setSelectedId(1, juce::dontSendNotification);
    shots.push_back({"combo, chosen", picture(box)});
    return shots;
}

std::vector<Shot> labelShots()
{
    std::vector<Shot> shots;
    const auto strip = PluginResourceLoader::loadCommonsImage("KnobDefault.png");
    struct Case
    {
        float minimum, maximum;
        int decimals;
        const char* unit;
        double value;
    };
    for (const auto& c :
         {Case{0.0f, 10.0f, 1, "", 0.5}, Case{-12.0f, 12.0f, 1, "dB", 0.75}, Case{50.0f, 150.0f, 0, "%", 0.5}})
    {
        FilmStripKnob knob(strip, 111, false, "Knob", false);
        KnobListeningValueLabel label;
        // Here the value is set before the label is attached, so the picture shows what the label
        // takes over from a knob that already has a value. The editing case below uses the
        // opposite order.
        knob.setValue(c.value, juce::dontSendNotification);
        knob.setValueLabel(
            &label, Pyrix::ParameterTextToValueMapper(c.minimum, c.maximum, 0, c.decimals, Pyrix::String(c.unit)));
        shots.push_back({"value label", picture(label)});
    }
    {
        FilmStripKnob knob(strip, 111, false, "Knob", false);
        KnobListeningValueLabel label;
        juce::Component parent;
        parent.addAndMakeVisible(label);
        knob.setValueLabel(&label, Pyrix::ParameterTextToValueMapper(-12.0f, 12.0f, 0, 1, Pyrix::String("dB")));
        knob.setValue(0.75, juce::dontSendNotification);
        // The snapshot has to be taken while the editor is open. Passing true to hideEditor
        // afterwards discards the editor's text, so closing it does not commit an edit.
        label.showEditor();
        shots.push_back({"editing", picture(label)});
        label.hideEditor(true);
    }
    for (const int height : {16, 24, 40})
    {
        AutoResizableLabel caption("Caption", "GAIN");
        caption.setColour(juce::Label::textColourId, juce::Colours::white);
        caption.setSize(90, height);
        // The font passed in is the same for the three captions, so differences in the text come
        // from the component's height, which is set first.
        caption.setFontWithHeightRatio(juce::Font(10.0f, juce::Font::bold), 0.8f);
        shots.push_back({"auto " + juce::String(height) + " px", picture(caption)});
    }
    return shots;
}

std::vector<Shot> meterShots()
{
    std::vector<Shot> shots;
    // The last level lies above 1 to show how the meter draws an overshoot.
    for (const float level : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.3f})
    {
        VectorVerticalMeter meter(juce::Colour(0xFF3CB371), juce::Colour(0xFF202020), 48, "Meter");
        meter.setSize(14, 112);
        meter.setLevel(level);
        shots.push_back({"level " + juce::String(level, 2), picture(meter)});
    }
    // 0.48 and 0.5 sit close together to show a small deviation next to the middle. The captions
    // need two decimals, since with one both would read 0.5.
    for (const float value : {0.0f, 0.3f, 0.48f, 0.5f, 0.7f, 1.0f})
    {
        VectorSimpleTunerMeterV2 tuner(juce::Colour(0xFFFFA000), 400, "Tuner");
        tuner.setSize(200, 20);
        tuner.setValue(value);
        shots.push_back({"tuner " + juce::String(value, 2), picture(tuner)});
    }
    return shots;
}
}

int writeWidgetScreenshots(const juce::File& folder)
{
    const auto widgets = folder.getChildFile("widgets");
    // The name serves as both the sheet's title and its file name, so it must be valid in a path.
    // The functions are only stored here; each runs when the loop reaches it, so the pictures of
    // one sheet can be freed before the next is built.
    const std::pair<const char*, std::function<std::vector<Shot>()>> sheets[] = {
        {"FilmStripKnob", knobShots},
        {"FilmStripMultiStateButton", switchShots},
        {"FilmStripToggleButton", toggleShots},
        {"IconButton_FilmStripIconButton", iconButtonShots},
        {"TextButtonMidiAware_ComboBoxWithClickCallback", textShots},
        {"KnobListeningValueLabel_AutoResizableLabel", labelShots},
        {"VectorVerticalMeter_VectorSimpleTunerMeterV2", meterShots}};
    int failures = 0;
    // A sheet that cannot be written adds 1 and the loop continues, so the result ranges from 0 to
    // 7.
    for (const auto& [name, make] : sheets)
        failures += writePng(sheet(name, make()), widgets.getChildFile(juce::String(name) + ".png")) ? 0 : 1;
    return failures;
}
