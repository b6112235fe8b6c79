#pragma once

#include <string>
#include <vector>

// The list of every image the editor loads: archive, entry name, frame size,
// frame count and what the picture shows. The artwork generator draws from
// it, the screenshot tool and the tests read it; views and widgets take each
// picture's first frame size as their design size, so the sizes below fit
// the design positions on the 1600 x 900 views and 650 x 650 pedal panels.
namespace Artwork
{
enum class Kind
{
    Background,     // the editor's backdrop, 1600 x 900, opaque
    Shadow,         // translucent vignette laid over views
    AmpSkin,        // an amplifier's front, 1600 x 900, opaque
    Indicator,      // one lit channel lamp and its glow, laid over the panel at "ampN:x:y"
    Guide,          // the model selector's picture of an amplifier
    PedalBody,      // a stomp box, 650 x 650, transparent around it
    CabinetLeft,    // the cabinet view's left cabinet, 1600 x 900 overlay
    CabinetRight,   // the right cabinet
    TunerPanel,     // the tuner popup's face
    Icon,           // one white glyph on transparency
    Knob,           // a film strip of a rotary knob
    ToggleSwitch,   // a bat-handle toggle, two frames (down, up)
    ThreeWaySwitch, // a bat-handle toggle, three frames (up, centre, down)
    PilotLamp,      // a jewel lamp, two frames (off, lit)
    Footswitch,     // a stomp switch seen from above, two frames (up, pressed)
    PedalLed,       // a small LED in a bezel, two frames (off, lit)
    PushButton,     // a small square push button, two frames
    SlideSwitch,    // a two-position slide switch, two frames
    ModuleButton,   // the footer's view buttons, two frames (off, lit)
    RoundButton,    // a round plate with a glyph, two frames (off, lit)
    Microphone,     // the microphone pointer, one frame per angle
};

struct Entry
{
    std::string archive;
    std::string name;
    int frameWidth = 0;
    int frameHeight = 0;
    int frames = 1;
    Kind kind = Kind::Icon;
    // What the picture shows beyond its kind: a glyph, a colour scheme, a
    // caption; read by the painter of that kind.
    std::string style;
    bool opaque = false;

    int stripHeight() const { return frameHeight * frames; }
};

// A control drawn on a panel: which strip, where (design centre), at what
// scale, and the caption printed on the panel beside it.
struct Placement
{
    std::string archive;
    std::string panel; // the skin or pedal body it belongs to
    std::string strip;
    int x = 0;
    int y = 0;
    float scale = 1.0f;
    std::string caption;
    // Caption centre, relative to the control's centre, in design pixels.
    int captionDx = 0;
    int captionDy = 0;
    int frame = -1; // frame shown in previews; -1: the middle one
};

// The ten archives in the order they are written.
const std::vector<std::string>& archiveNames();
const std::vector<Entry>& entries();
const std::vector<Placement>& placements();
const Entry* findEntry(const std::string& archive, const std::string& name);
}
