/*
 * Builds the two tables that describe the artwork: the images to draw, and where controls sit on
 * the panels. Each table is built on the first call of its accessor and kept for the life of the
 * program, so references and pointers into it stay valid. Entries are identified by archive and
 * name, and that pair has to be unique because the generator stores its output under it.
 * Placements refer to images by their name strings, so renaming an image means changing both
 * tables. Many style strings select a look, colour or glyph in the painters.
 */
#include "ArtworkTable.h"

namespace Artwork
{
namespace
{
// Adds one amplifier's images in a fixed order: skin, knobs, extras, guide. The archive name and
// the style both come from the number, so 4 gives "Amp 4" and "amp4", and the latter selects the
// knob look in ControlPainter.
void addAmp(std::vector<Entry>& list, int amp, const std::string& skin, int knobSize,
            const std::vector<std::string>& knobs, const std::vector<Entry>& extras)
{
    const std::string archive = "Amp " + std::to_string(amp);
    const std::string style = "amp" + std::to_string(amp);
    list.push_back({archive, skin, 1600, 900, 1, Kind::AmpSkin, style, true});
    // Knob strips have 111 frames, so the 270 degree turn is split into 110 steps of about 2.45
    // degrees.
    for (const auto& knob : knobs)
        list.push_back({archive, knob, knobSize, knobSize, 111, Kind::Knob, style});
    // Taken by value, since the archive and perhaps the style are filled in before the entry is
    // stored.
    for (auto extra : extras)
    {
        extra.archive = archive;
        // An extra with its own style, such as a lamp colour or "vertical", keeps it; an empty one
        // takes the amplifier's.
        if (extra.style.empty())
            extra.style = style;
        list.push_back(extra);
    }
    list.push_back({archive, "Amp" + std::to_string(amp) + "Guide.png", 300, 152, 1, Kind::Guide, style});
}

std::vector<Entry> makeEntries()
{
    std::vector<Entry> list;
    const std::string commons = "Commons";
    // The editor window, the views and the popups.
    list.push_back({commons, "Background.png", 1600, 900, 1, Kind::Background, "", true});
    list.push_back({commons, "BackgroundShadow.png", 1600, 900, 1, Kind::Shadow, ""});
    list.push_back({commons, "TunerView.png", 1000, 331, 1, Kind::TunerPanel, ""});
    list.push_back({commons, "CabMesa2001LeftBlur2.png", 1600, 900, 1, Kind::CabinetLeft, ""});
    list.push_back({commons, "CabMesa2001RightBlur2.png", 1600, 900, 1, Kind::CabinetRight, ""});
    // Header and popup icons (drawn into 36 x 36 or 28 x 28 buttons at
    // three quarters of their size), the cabinet panel's 32 x 32 marks.
    for (const char* glyph : {"IconPrev", "IconNext", "IconResize", "IconClose", "IconGear"})
        list.push_back({commons, std::string(glyph) + ".png", 48, 48, 1, Kind::Icon, glyph});
    // This glyph and IconInfo are handled in paintIcon itself, which draws them in colour instead
    // of white.
    list.push_back({commons, "IconWarning.png", 32, 32, 1, Kind::Icon, "IconWarning"});
    list.push_back({commons, "IconInfo.png", 32, 32, 1, Kind::Icon, "IconInfo"});
    // Two-frame buttons.
    list.push_back({commons, "ButtonLock.png", 48, 48, 2, Kind::RoundButton, "lock"});
    list.push_back({commons, "ButtonPower.png", 48, 48, 2, Kind::RoundButton, "power"});
    list.push_back({commons, "ButtonPhase.png", 48, 48, 2, Kind::RoundButton, "phase"});
    list.push_back({commons, "ButtonLink.png", 48, 48, 2, Kind::RoundButton, "link"});
    // Twice the frame size of the other round buttons; the painter works in fractions of the
    // frame, so the proportions stay the same.
    list.push_back({commons, "ButtonMute.png", 96, 96, 2, Kind::RoundButton, "mute"});
    // The footer's view buttons, drawn at half size 180 design pixels apart.
    list.push_back({commons, "ButtonTunerModule.png", 240, 120, 2, Kind::ModuleButton, "tuner"});
    list.push_back({commons, "ButtonStompModule.png", 240, 120, 2, Kind::ModuleButton, "stomps"});
    list.push_back({commons, "ButtonAmpModule.png", 240, 120, 2, Kind::ModuleButton, "amp"});
    list.push_back({commons, "ButtonCabModule.png", 240, 120, 2, Kind::ModuleButton, "cab"});
    // paintModuleGlyph has no branch for this style and reaches its final else, the DIN socket.
    list.push_back({commons, "ButtonMidiSettingsModule.png", 240, 120, 2, Kind::ModuleButton, "midi"});
    // Knobs shared by the footer, the popups, the cabinet and the pedals.
    list.push_back({commons, "KnobDefault.png", 128, 128, 111, Kind::Knob, "default"});
    list.push_back({commons, "KnobTuner.png", 128, 128, 111, Kind::Knob, "tuner"});
    // 140 pixels at the placements' scale of 0.75 give a 105 pixel frame on the pedals.
    list.push_back({commons, "KnobXQPedals.png", 140, 140, 111, Kind::Knob, "pedal"});
    // The count of 45 is tied to the painter, which divides the frame index by 44 to sweep from
    // -45 to 45 degrees.
    list.push_back({commons, "KnobMicrophone.png", 128, 128, 45, Kind::Microphone, ""});
    // Pedal switches shared by the three pedals.
    list.push_back({commons, "ButtonFootswitch.png", 120, 120, 2, Kind::Footswitch, ""});
    list.push_back({commons, "ButtonPrePost.png", 70, 40, 2, Kind::SlideSwitch, "prepost"});

    // The extras leave their archive empty because addAmp fills it in.
    addAmp(list, 1, "AmpSkin1.png", 112,
           {"KnobAmp1Gain.png", "KnobAmp1Bass.png", "KnobAmp1Middle.png", "KnobAmp1Treble.png", "KnobAmp1Presence.png",
            "KnobAmp1Master.png", "KnobAmp1Contour.png"},
           {{"", "ButtonAmp1PowerSwitch.png", 96, 96, 2, Kind::ToggleSwitch, ""},
            {"", "ButtonAmp1PowerLED.png", 80, 80, 2, Kind::PilotLamp, "red"}});
    // The indicators name a panel and a position in their style: "amp2:1146:575" stands for x
    // 1146, y 575 on the Amp 2 panel. As the style is not empty, addAmp leaves it alone.
    addAmp(list, 2, "AmpSkin2.png", 112,
           {"KnobAmp2Gain.png", "KnobAmp2Bass.png", "KnobAmp2Mids.png", "KnobAmp2Treble.png", "KnobAmp2Presence.png",
            "KnobAmp2Master.png"},
           {{"", "ButtonAmp2Powerswitch.png", 96, 96, 2, Kind::ToggleSwitch, ""},
            {"", "ButtonAmp2PowerLED.png", 80, 80, 2, Kind::PilotLamp, "red"},
            {"", "IndicatorAmp2Lead.png", 84, 84, 1, Kind::Indicator, "amp2:1146:575"},
            {"", "IndicatorAmp2Clean.png", 84, 84, 1, Kind::Indicator, "amp2:1146:646"}});
    addAmp(list, 3, "AmpSkin3.png", 112,
           {"KnobAmp3Gain.png", "KnobAmp3Bass.png", "KnobAmp3Mids.png", "KnobAmp3Treble.png", "KnobAmp3Presence.png",
            "KnobAmp3Master.png"},
           {{"", "ButtonAmp3PowerSwitch.png", 96, 96, 2, Kind::ToggleSwitch, ""},
            {"", "ButtonAmp3PowerLED.png", 80, 80, 2, Kind::PilotLamp, "red"},
            {"", "IndicatorAmp3Bright.png", 84, 84, 1, Kind::Indicator, "amp3:1127:590"},
            {"", "IndicatorAmp3Clean.png", 84, 84, 1, Kind::Indicator, "amp3:1127:658"}});
    // Knob frames are 136 pixels here; at the placements' scale of 0.62 they come out about 84
    // pixels wide.
    addAmp(list, 4, "AmpSkin4Alt.png", 136,
           {"KnobAmp4Gain.png", "KnobAmp4Bass.png", "KnobAmp4Mids.png", "KnobAmp4Treble.png", "KnobAmp4Presence.png",
            "KnobAmp4Master.png"},
           {{"", "ButtonAmp4BrightNormal.png", 96, 96, 2, Kind::ToggleSwitch, ""},
            {"", "ButtonAmp4Power.png", 110, 110, 2, Kind::PilotLamp, "red"}});
    addAmp(list, 5, "AmpSkin5.png", 136,
           {"KnobAmp5Gain.png", "KnobAmp5Bass.png", "KnobAmp5Mids.png", "KnobAmp5Treble.png", "KnobAmp5Presence.png",
            "KnobAmp5Master.png"},
           {{"", "ButtonAmp5BrightNormal.png", 96, 96, 2, Kind::ToggleSwitch, ""},
            {"", "ButtonAmp5PowerSwitch.png", 96, 96, 2, Kind::ToggleSwitch, ""},
            {"", "ButtonAmp5PowerLED.png", 80, 80, 2, Kind::PilotLamp, "amber"}});
    // The two lever switches are 64 x 96. ControlPainter treats a toggle that is taller than wide
    // as vertical and sizes its plate and lever by the height.
    addAmp(list, 6, "AmpSkin6.png", 112,
           {"KnobAmp6Volume.png", "KnobAmp6Bass.png", "KnobAmp6Midrange.png", "KnobAmp6Treble.png",
            "KnobAmp6MasterVol.png"},
           {{"", "ButtonAmp6123.png", 64, 96, 3, Kind::ThreeWaySwitch, ""},
            {"", "ButtonAmp6UltraHigh.png", 64, 96, 2, Kind::ToggleSwitch, "vertical"},
            {"", "ButtonAmp6PowerSwitch.png", 96, 96, 2, Kind::ToggleSwitch, ""},
            {"", "ButtonAmp6PowerLED.png", 80, 80, 2, Kind::PilotLamp, "red"},
            {"", "IndicatorAmp6Bright.png", 84, 84, 1, Kind::Indicator, "amp6:260:340"},
            {"", "IndicatorAmp6Normal.png", 84, 84, 1, Kind::Indicator, "amp6:337:340"}});

    // A pedal archive holds only what is particular to that pedal; the knob, footswitch and slide
    // switch strips are in Commons.
    list.push_back({"Screamer", "PedalScreamerB.png", 650, 650, 1, Kind::PedalBody, "screamer"});
    list.push_back({"Screamer", "ButtonLEDScreamer.png", 40, 40, 2, Kind::PedalLed, "red"});
    list.push_back({"Delay", "PedalDelay.png", 650, 650, 1, Kind::PedalBody, "delay"});
    list.push_back({"Delay", "ButtonLEDDelay.png", 40, 40, 2, Kind::PedalLed, "green"});
    list.push_back({"Delay", "ButtonDelayBPM.png", 60, 40, 2, Kind::PushButton, "sync"});
    list.push_back({"Reverb", "PedalReverb.png", 650, 650, 1, Kind::PedalBody, "reverb"});
    list.push_back({"Reverb", "ButtonLEDReverb.png", 40, 40, 2, Kind::PedalLed, "blue"});
    return list;
}

// Coordinates are control centres in the panel's design pixels, and caption offsets count from
// there with y growing downwards: the Amp 1 bass knob at y 603 with offset -50 has its caption
// centred at y 553.
std::vector<Placement> makePlacements()
{
    std::vector<Placement> p;
    // Fills in what the amplifier rows share: the archive name from the number and a horizontal
    // caption offset of 0. Knobs keep the default frame -1, while switches and lamps name the
    // frame to show.
    auto amp = [&p](int n, const std::string& panel, const std::string& strip, int x, int y, float scale,
                    const std::string& caption, int dy, int frame = -1) {
        p.push_back({"Amp " + std::to_string(n), panel, strip, x, y, scale, caption, 0, dy, frame});
    };
    // Amp 1: one row on y 603, 95 apart; captions above the knobs.
    const std::string s1 = "AmpSkin1.png";
    // Frame 1 is the lever up. The power toggles of Amps 2, 3, 5 and 6 are shown with frame 0, the
    // lever down.
    amp(1, s1, "ButtonAmp1PowerSwitch.png", 372, 603, 0.62f, "POWER", -50, 1);
    amp(1, s1, "ButtonAmp1PowerLED.png", 467, 603, 0.62f, "ON", -50, 1);
    amp(1, s1, "KnobAmp1Bass.png", 562, 603, 0.62f, "BASS", -50);
    amp(1, s1, "KnobAmp1Middle.png", 657, 603, 0.62f, "MIDDLE", -50);
    amp(1, s1, "KnobAmp1Treble.png", 752, 603, 0.62f, "TREBLE", -50);
    amp(1, s1, "KnobAmp1Presence.png", 847, 603, 0.62f, "PRESENCE", -50);
    amp(1, s1, "KnobAmp1Contour.png", 942, 603, 0.62f, "CONTOUR", -50);
    amp(1, s1, "KnobAmp1Gain.png", 1037, 603, 0.62f, "GAIN", -50);
    amp(1, s1, "KnobAmp1Master.png", 1132, 603, 0.62f, "MASTER", -50);
    // Amp 2: y 610, value labels above, captions below.
    const std::string s2 = "AmpSkin2.png";
    // The lower-case s in the file name matches the entry; findEntry compares names exactly.
    amp(2, s2, "ButtonAmp2Powerswitch.png", 392, 610, 0.6f, "POWER", 50, 0);
    // Frame 1 shows the lamp lit. The caption is empty, so the offset has no text to place.
    amp(2, s2, "ButtonAmp2PowerLED.png", 456, 610, 0.6f, "", 50, 1);
    // The six knobs stand 98 apart, from x 554 to 1044.
    amp(2, s2, "KnobAmp2Bass.png", 554, 610, 0.6f, "BASS", 50);
    amp(2, s2, "KnobAmp2Mids.png", 652, 610, 0.6f, "MIDDLE", 50);
    amp(2, s2, "KnobAmp2Treble.png", 750, 610, 0.6f, "TREBLE", 50);
    amp(2, s2, "KnobAmp2Presence.png", 848, 610, 0.6f, "PRESENCE", 50);
    amp(2, s2, "KnobAmp2Gain.png", 946, 610, 0.6f, "GAIN", 50);
    amp(2, s2, "KnobAmp2Master.png", 1044, 610, 0.6f, "MASTER", 50);
    // Amp 3: y 622, captions below.
    const std::string s3 = "AmpSkin3.png";
    amp(3, s3, "ButtonAmp3PowerSwitch.png", 415, 622, 0.6f, "POWER", 50, 0);
    amp(3, s3, "ButtonAmp3PowerLED.png", 475, 622, 0.62f, "", 50, 1);
    // Scale 0.6667 turns the 112 pixel frame into about 75 pixels; the knobs stand 93 apart, which
    // leaves about 18 between frames.
    amp(3, s3, "KnobAmp3Bass.png", 568, 622, 0.6667f, "BASS", 52);
    amp(3, s3, "KnobAmp3Mids.png", 661, 622, 0.6667f, "MIDDLE", 52);
    amp(3, s3, "KnobAmp3Treble.png", 754, 622, 0.6667f, "TREBLE", 52);
    amp(3, s3, "KnobAmp3Presence.png", 847, 622, 0.6667f, "PRESENCE", 52);
    amp(3, s3, "KnobAmp3Gain.png", 940, 622, 0.6667f, "GAIN", 52);
    amp(3, s3, "KnobAmp3Master.png", 1033, 622, 0.6667f, "MASTER", 52);
    // Amp 4: y 412, 130 apart, captions above.
    const std::string s4 = "AmpSkin4Alt.png";
    // The toggle sits 2 lower than the knobs and has a smaller caption offset, so its caption is
    // centred at y 362 against 356 for the knobs.
    amp(4, s4, "ButtonAmp4BrightNormal.png", 347, 414, 0.62f, "BRIGHT", -52, 0);
    amp(4, s4, "KnobAmp4Bass.png", 477, 412, 0.62f, "BASS", -56);
    amp(4, s4, "KnobAmp4Mids.png", 607, 412, 0.62f, "MIDDLE", -56);
    amp(4, s4, "KnobAmp4Treble.png", 737, 412, 0.62f, "TREBLE", -56);
    amp(4, s4, "KnobAmp4Presence.png", 867, 412, 0.62f, "PRESENCE", -56);
    // The caption does not follow the file name: this Gain strip is labelled VOLUME, as on Amp 5.
    amp(4, s4, "KnobAmp4Gain.png", 997, 412, 0.62f, "VOLUME", -56);
    amp(4, s4, "KnobAmp4Master.png", 1127, 412, 0.62f, "MASTER", -56);
    amp(4, s4, "ButtonAmp4Power.png", 1257, 412, 0.62f, "POWER", -56, 1);
    // Amp 5: y 672, 119 apart, captions above.
    const std::string s5 = "AmpSkin5.png";
    amp(5, s5, "ButtonAmp5PowerSwitch.png", 335, 672, 0.667f, "POWER", -52, 0);
    amp(5, s5, "ButtonAmp5PowerLED.png", 398, 672, 0.667f, "", -52, 1);
    // 136 pixels at 0.667 make about 91, so neighbours 119 apart keep about 28 pixels between
    // their frames.
    amp(5, s5, "KnobAmp5Bass.png", 502, 672, 0.667f, "BASS", -56);
    amp(5, s5, "KnobAmp5Mids.png", 621, 672, 0.667f, "MIDDLE", -56);
    amp(5, s5, "KnobAmp5Treble.png", 740, 672, 0.667f, "TREBLE", -56);
    amp(5, s5, "KnobAmp5Presence.png", 859, 672, 0.667f, "PRESENCE", -56);
    amp(5, s5, "KnobAmp5Gain.png", 978, 672, 0.667f, "VOLUME", -56);
    amp(5, s5, "KnobAmp5Master.png", 1097, 672, 0.667f, "MASTER", -56);
    amp(5, s5, "ButtonAmp5BrightNormal.png", 1248, 672, 0.667f, "BRIGHT", -52, 0);
    // Amp 6: switches on y 243, knobs on y 349; captions above.
    const std::string s6 = "AmpSkin6.png";
    amp(6, s6, "ButtonAmp6UltraHigh.png", 703, 243, 0.61f, "ULTRA HI", -42, 0);
    // The same three-frame strip serves this switch and the next one; frame 1 is the lever
    // centred.
    amp(6, s6, "ButtonAmp6123.png", 800, 243, 0.61f, "MIDRANGE", -42, 1);
    amp(6, s6, "ButtonAmp6123.png", 897, 243, 0.61f, "ULTRA LO", -42, 1);
    // Here the Volume strip is captioned GAIN.
    amp(6, s6, "KnobAmp6Volume.png", 604, 349, 0.61f, "GAIN", -48);
    amp(6, s6, "KnobAmp6Treble.png", 702, 349, 0.61f, "TREBLE", -48);
    amp(6, s6, "KnobAmp6Midrange.png", 800, 349, 0.61f, "MIDDLE", -48);
    amp(6, s6, "KnobAmp6Bass.png", 898, 349, 0.61f, "BASS", -48);
    amp(6, s6, "KnobAmp6MasterVol.png", 996, 349, 0.61f, "MASTER", -48);
    amp(6, s6, "ButtonAmp6PowerLED.png", 1258, 243, 0.61f, "", -42, 1);
    amp(6, s6, "ButtonAmp6PowerSwitch.png", 1269, 342, 0.61f, "POWER", -48, 0);

    // Takes the full archive name and a horizontal caption offset as well. The archive is the one
    // that holds the panel. The shared knob, footswitch and slide switch strips are in Commons, so
    // findEntry with this archive and one of those names returns null.
    auto pedal = [&p](const std::string& archive, const std::string& panel, const std::string& strip, int x, int y,
                      float scale, const std::string& caption, int dx, int dy, int frame = -1) {
        p.push_back({archive, panel, strip, x, y, scale, caption, dx, dy, frame});
    };
    const std::string od = "PedalScreamerB.png";
    // The three knobs form a triangle around x 325, the middle of the 650 wide body. Their
    // captions are centred 66 below the knob, outside the scaled frame's half height of 52.5.
    pedal("Screamer", od, "KnobXQPedals.png", 245, 325, 0.75f, "DRIVE", 0, 66);
    pedal("Screamer", od, "KnobXQPedals.png", 405, 325, 0.75f, "TONE", 0, 66);
    pedal("Screamer", od, "KnobXQPedals.png", 325, 175, 0.75f, "LEVEL", 0, 66);
    // The lamp is shown lit (frame 1) above a footswitch that is not pressed (frame 0).
    pedal("Screamer", od, "ButtonLEDScreamer.png", 325, 425, 0.75f, "", 0, 0, 1);
    pedal("Screamer", od, "ButtonFootswitch.png", 325, 500, 0.75f, "", 0, 0, 0);
    const std::string dl = "PedalDelay.png";
    pedal("Delay", dl, "KnobXQPedals.png", 245, 325, 0.75f, "TIME", 0, 66);
    pedal("Delay", dl, "KnobXQPedals.png", 325, 175, 0.75f, "MIX", 0, 66);
    pedal("Delay", dl, "KnobXQPedals.png", 405, 325, 0.75f, "FEEDBACK", 0, 66);
    pedal("Delay", dl, "ButtonDelayBPM.png", 413, 140, 0.75f, "", 0, 0, 0);
    // Frame 0 has the slider on the left, the side of PRE in the caption.
    pedal("Delay", dl, "ButtonPrePost.png", 325, 325, 0.8f, "PRE  POST", 0, 28, 0);
    pedal("Delay", dl, "ButtonLEDDelay.png", 325, 425, 0.75f, "", 0, 0, 1);
    pedal("Delay", dl, "ButtonFootswitch.png", 325, 500, 0.75f, "", 0, 0, 0);
    const std::string rv = "PedalReverb.png";
    pedal("Reverb", rv, "KnobXQPedals.png", 245, 325, 0.75f, "MIX", 0, 66);
    pedal("Reverb", rv, "KnobXQPedals.png", 325, 175, 0.75f, "DECAY", 0, 66);
    pedal("Reverb", rv, "KnobXQPedals.png", 405, 325, 0.75f, "PRE-DELAY", 0, 66);
    pedal("Reverb", rv, "ButtonPrePost.png", 325, 325, 0.8f, "PRE  POST", 0, 28, 0);
    pedal("Reverb", rv, "ButtonLEDReverb.png", 325, 425, 0.75f, "", 0, 0, 1);
    pedal("Reverb", rv, "ButtonFootswitch.png", 325, 500, 0.75f, "", 0, 0, 0);
    return p;
}
}

// The strings serve both as the archive key of the entries and, with ".rsc" added, as file names.
// An entry whose archive is not in this list would be drawn but not written to a file.
const std::vector<std::string>& archiveNames()
{
    static const std::vector<std::string> names{"Commons", "Amp 1", "Amp 2",    "Amp 3", "Amp 4",
                                                "Amp 5",   "Amp 6", "Screamer", "Delay", "Reverb"};
    return names;
}

// The local static is built once, on the first call, even when several threads arrive together.
const std::vector<Entry>& entries()
{
    static const std::vector<Entry> list = makeEntries();
    return list;
}

const std::vector<Placement>& placements()
{
    static const std::vector<Placement> list = makePlacements();
    return list;
}

// A linear search with an exact, case-sensitive match on both strings. Returns null when nothing
// matches, otherwise a pointer into the static list, which the caller must not delete.
const Entry* findEntry(const std::string& archive, const std::string& name)
{
    for (const auto& e : entries())
        if (e.archive == archive && e.name == name)
            return &e;
    return nullptr;
}
}
