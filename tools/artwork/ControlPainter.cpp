/*
 * Draws the movable and lit controls, the icons and the microphone, and stacks their frames into
 * one vertical strip. paint goes through the frames, turns the index into an angle, a lever
 * position or a lit state according to the kind, and calls the painter for that kind on a blank
 * image. Sizes in the painters are fractions of the frame, so a new frame size in the table scales
 * the picture. The main shading is lit from the upper left and stays put while a knob or the
 * microphone turns. Later drawing covers earlier drawing, so the order of calls within a painter
 * matters.
 */
#include "ControlPainter.h"

#include "FrameTag.h"
#include "Materials.h"

#include <cmath>

using namespace juce;

namespace Artwork::ControlPainter
{
namespace
{
constexpr float pi = MathConstants<float>::pi;

// What distinguishes one knob style from another. lookOf fills it by position, so a new or moved
// field means changing each row there.
struct KnobLook
{
    Colour body;        // skirt and knurled side
    Colour cap;         // the top
    Colour pointer;     // the line or the chicken-head's nose
    // Zero leaves the cap out. The largest ratio in lookOf is 0.80, which is also where the ridges
    // on the side begin, so a larger cap would cover them.
    float capRatio;     // cap radius / body radius
    bool knurled;       // ridges around the side
    bool numberedSkirt; // numbers 1-10 printed on a wide skirt
    bool chickenHead;   // a pointer-shaped knob
    bool metalCap;      // a spun-aluminium top with concentric rings
};

// Maps an entry's style to a knob look. A style without a branch, "default" among them, gets the
// shared look at the end, so a misspelt style still draws a knob, only the wrong one.
KnobLook lookOf(const String& style)
{
    if (style == "tuner")
        return {Colour(28, 30, 33), Colour(48, 52, 56), Colour(92, 146, 184), 0.72f, true, false, false, false};
    if (style == "pedal")
        return {Colour(22, 22, 24), Colour(30, 30, 32), Colour(240, 240, 240), 0.80f, true, false, false, false};
    if (style == "amp1")
        return {Colour(18, 18, 20), Colour(190, 192, 198), Colour(20, 20, 20), 0.58f, true, false, false, true};
    if (style == "amp2")
        return {Colour(20, 20, 20), Colour(212, 176, 96), Colour(25, 20, 10), 0.62f, true, false, false, true};
    if (style == "amp3")
        return {Colour(24, 22, 20), Colour(200, 160, 80), Colour(30, 24, 14), 0.66f, true, false, false, true};
    if (style == "amp4")
        return {Colour(210, 210, 214), Colour(24, 24, 26), Colour(235, 235, 235), 0.60f, true, true, false, false};
    // The only chicken-head look. paintChickenHead reads just the body and pointer colours, so the
    // cap colour and the cap ratio of 0 have no effect here.
    if (style == "amp5")
        return {Colour(226, 214, 186), Colour(236, 226, 200), Colour(60, 44, 30), 0.0f, false, false, true, false};
    if (style == "amp6")
        return {Colour(200, 202, 206), Colour(26, 26, 28), Colour(240, 240, 240), 0.66f, true, true, false, false};
    // The shared knob of the footer, popups and cabinet.
    return {Colour(26, 27, 29), Colour(92, 96, 102), Colour(245, 245, 245), 0.62f, true, false, false, true};
}

// Angles are in radians, 0 pointing up and growing clockwise, because y grows downwards: pi / 2
// lands to the right of the centre. This matches AffineTransform::rotation applied to a shape that
// points up, so both can be used with the same angle.
Point<float> polar(Point<float> centre, float radius, float angle)
{
    return {centre.x + radius * std::sin(angle), centre.y - radius * std::cos(angle)};
}

// A disc shaded from light at the upper left to dark at the lower right. The gradient's ends are
// 0.7 r out on both axes, about 0.99 r from the centre, so the colour change spans the whole disc.
// A larger contrast makes it look shinier.
void litDisc(Graphics& g, Point<float> c, float r, Colour colour, float contrast)
{
    ColourGradient grad(colour.brighter(contrast), c.x - r * 0.7f, c.y - r * 0.7f, colour.darker(contrast),
                        c.x + r * 0.7f, c.y + r * 0.7f, false);
    g.setGradientFill(grad);
    g.fillEllipse(c.x - r, c.y - r, 2 * r, 2 * r);
}

// A soft highlight laid over a finished disc, so it has to be drawn after it. strength is the
// opacity at the bright spot, up and left of the centre; the second point sets the radius at which
// it has faded out, about 1.27 r from that spot.
void specular(Graphics& g, Point<float> c, float r, float strength)
{
    ColourGradient shine(Colours::white.withAlpha(strength), c.x - r * 0.45f, c.y - r * 0.55f,
                         Colours::white.withAlpha(0.0f), c.x - r * 0.45f + r * 0.9f, c.y - r * 0.55f + r * 0.9f, true);
    g.setGradientFill(shine);
    g.fillEllipse(c.x - r, c.y - r, 2 * r, 2 * r);
}

// Draws a knob whose outline itself points in the given direction. The nose is built pointing up
// around the origin and then turned, while the gradients are placed in the frame and do not turn.
void paintChickenHead(Graphics& g, const KnobLook& look, float size, float angle)
{
    const Point<float> c(size * 0.5f, size * 0.5f);
    const float r = size * 0.30f;
    // Round base plus a tapering nose towards the pointer direction.
    Path shape;
    shape.addEllipse(c.x - r, c.y - r, 2 * r, 2 * r);
    Path nose;
    // The curved tip peaks at about 1.515 r, or 0.455 of the frame size. Even the outline enlarged
    // by 1.04 below reaches only about 0.473, so it stays inside the frame at each angle.
    nose.startNewSubPath(-r * 0.55f, 0.0f);
    nose.lineTo(-r * 0.16f, -r * 1.45f);
    nose.quadraticTo(0.0f, -r * 1.58f, r * 0.16f, -r * 1.45f);
    nose.lineTo(r * 0.55f, 0.0f);
    nose.closeSubPath();
    // Rotation comes first, around the origin the nose was built on, and then the move to the
    // centre. The other way round the nose would swing away from the base.
    shape.addPath(nose, AffineTransform::rotation(angle).translated(c));
    Materials::softShadow(g, shape, size * 0.035f, size * 0.05f, 0.8f);
    ColourGradient grad(look.body.brighter(0.25f), c.x - r, c.y - r, look.body.darker(0.45f), c.x + r, c.y + r, false);
    // A copy 4 percent larger, filled in translucent black before the body, leaves a thin dark
    // outline around it.
    g.setColour(Colours::black.withAlpha(0.5f));
    g.fillPath(shape, AffineTransform::scale(1.04f, 1.04f, c.x, c.y));
    g.setGradientFill(grad);
    g.fillPath(shape);
    // A ridge along the nose and a dark inlaid pointer line.
    const auto tip = polar(c, r * 1.32f, angle);
    const auto base = polar(c, r * 0.15f, angle);
    g.setColour(look.pointer);
    g.drawLine({base, tip}, size * 0.025f);
    // The highlight covers the round base only and is not given the angle, so it stays at the
    // upper left while the nose turns.
    specular(g, c, r, 0.55f);
}

// Draws a round knob from the outside in: shadow, optional numbered skirt, body, ridges, cap,
// pointer, highlight. Skirt numbers, ridges and pointer follow the angle; the disc shading and the
// light wedges do not.
void paintRoundKnob(Graphics& g, const KnobLook& look, float size, float angle)
{
    const Point<float> c(size * 0.5f, size * 0.5f);
    const float skirt = look.numberedSkirt ? size * 0.44f : 0.0f;
    // With a skirt the body shrinks from 0.40 to 0.33 of the frame size, which leaves a ring from
    // 0.33 to 0.44 for the numbers.
    const float r = look.numberedSkirt ? size * 0.33f : size * 0.40f;
    const float capR = r * look.capRatio;

    Path outline;
    // The shadow is cast by the widest part, which is the skirt where there is one and the body
    // otherwise.
    const float outer = std::max(skirt, r);
    outline.addEllipse(c.x - outer, c.y - outer, 2 * outer, 2 * outer);
    Materials::softShadow(g, outline, size * 0.04f, size * 0.05f, 0.85f);

    if (look.numberedSkirt)
    {
        // A wide metal skirt with the scale printed on it, turning with the
        // knob.
        litDisc(g, c, skirt, look.body, 0.35f);
        g.setColour(Colours::black.withAlpha(0.35f));
        g.drawEllipse(c.x - skirt, c.y - skirt, 2 * skirt, 2 * skirt, size * 0.01f);
        g.setFont(Materials::font(true, size * 0.075f));
        for (int i = 1; i <= 10; ++i)
        {
            // The numbers sit on the skirt; number 1 under the pointer at
            // the knob's lowest setting.
            const float a = angle + (static_cast<float>(i - 1) / 9.0f) * (-270.0f / 180.0f * pi);
            // Halfway between body and skirt edge plus a small nudge outwards: 0.385 + 0.005 gives
            // 0.39 of the frame size. Only the position goes round with the angle; the text boxes
            // themselves are not turned.
            const auto at = polar(c, (skirt + r) * 0.5f + size * 0.005f, a);
            g.setColour(Colour(30, 30, 30));
            Materials::drawText(g, String(11 - i), Rectangle<float>(size * 0.12f, size * 0.09f).withCentre(at),
                                Justification::centred);
        }
    }

    // The body with its knurled side.
    litDisc(g, c, r, look.body, 0.3f);
    // 48 ridges are 7.5 degrees apart, and each is followed by a dark groove half a step, 3.75
    // degrees, further on. Both start at 0.80 r and stop just short of the rim.
    if (look.knurled)
    {
        const int ridges = 48;
        for (int i = 0; i < ridges; ++i)
        {
            const float a = angle + 2.0f * pi * static_cast<float>(i) / static_cast<float>(ridges);
            const auto p0 = polar(c, r * 0.80f, a);
            const auto p1 = polar(c, r * 0.995f, a);
            // Ridges facing the light are lighter.
            const float facing = 0.5f + 0.5f * std::cos(a + pi * 0.25f);
            // The ridge turns with the knob but its brightness depends on where it now stands: at
            // -45 degrees, the upper left, the opacity is 0.27, and on the opposite side it is
            // 0.05. This keeps the light still while the side appears to turn.
            g.setColour(Colours::white.withAlpha(0.05f + 0.22f * facing));
            g.drawLine({p0, p1}, size * 0.012f);
            const auto q0 = polar(c, r * 0.80f, a + pi / static_cast<float>(ridges));
            const auto q1 = polar(c, r * 0.995f, a + pi / static_cast<float>(ridges));
            g.setColour(Colours::black.withAlpha(0.35f));
            g.drawLine({q0, q1}, size * 0.01f);
        }
    }
    g.setColour(Colours::black.withAlpha(0.6f));
    g.drawEllipse(c.x - r, c.y - r, 2 * r, 2 * r, size * 0.01f);

    // The cap.
    if (capR > 0.0f)
    {
        // The cap lies on top of the body, so it gets a small shadow of its own and is drawn after
        // the ridges.
        Path capPath;
        capPath.addEllipse(c.x - capR, c.y - capR, 2 * capR, 2 * capR);
        Materials::softShadow(g, capPath, size * 0.01f, size * 0.015f, 0.5f);
        litDisc(g, c, capR, look.cap, look.metalCap ? 0.5f : 0.25f);
        if (look.metalCap)
        {
            // Spun-metal rings, and a light wedge that stays where the light
            // comes from.
            for (float rr = capR * 0.15f; rr < capR; rr += size * 0.012f)
            {
                // The step is a fraction of the frame, so the number of rings hardly depends on
                // its size. For a 112 pixel "amp1" knob the cap radius is about 26, the first ring
                // is at 3.9 and the step is 1.34, which gives 17 rings.
                g.setColour(Colours::white.withAlpha(0.05f));
                g.drawEllipse(c.x - rr, c.y - rr, 2 * rr, 2 * rr, size * 0.004f);
            }
            Path wedge;
            // The two segments lie almost opposite each other: -2.6 + pi is about 0.54, where the
            // second one begins. Their angles are fixed and leave out the knob's angle on purpose
            // of keeping the reflection in place.
            wedge.addPieSegment(c.x - capR, c.y - capR, 2 * capR, 2 * capR, -2.6f, -1.6f, 0.0f);
            wedge.addPieSegment(c.x - capR, c.y - capR, 2 * capR, 2 * capR, 0.55f, 1.55f, 0.0f);
            g.setColour(Colours::white.withAlpha(0.22f));
            g.fillPath(wedge);
        }
        g.setColour(Colours::black.withAlpha(0.5f));
        g.drawEllipse(c.x - capR, c.y - capR, 2 * capR, 2 * capR, size * 0.008f);
    }

    // The pointer: a line from near the centre to the rim, with a thin dark
    // edge so that it reads on light and dark caps alike.
    const float inner = capR > 0.0f ? capR * 0.25f : r * 0.2f;
    const auto p0 = polar(c, inner, angle);
    const auto p1 = polar(c, r * 0.97f, angle);
    // The edge line is drawn first and is wider, 0.05 against 0.032 of the frame size, so about
    // 0.009 shows on each side of the pointer: roughly one pixel on a 112 pixel knob.
    g.setColour(look.pointer.contrasting(0.7f).withAlpha(0.6f));
    g.drawLine({p0, p1}, size * 0.05f);
    g.setColour(look.pointer);
    g.drawLine({p0, p1}, size * 0.032f);

    specular(g, c, r, look.metalCap ? 0.25f : 0.35f);
}

// Draws a lever switch from the back to the front: plate, nut, bushing, lever. Widths follow the
// shorter side of the frame; with vertical set, the plate and the lever take their length from the
// height instead.
void paintToggle(Graphics& g, float w, float h, int position, bool vertical)
{
    // position: 0 lever down, 1 lever up, 2 lever centred (seen end-on).
    const Point<float> c(w * 0.5f, h * 0.5f);
    const float s = std::min(w, h);
    // Mounting plate.
    const auto plate = Rectangle<float>(s * 0.62f, (vertical ? h * 0.86f : s * 0.86f)).withCentre(c);
    // For a 64 x 96 vertical switch the plate is about 40 x 83 pixels.
    Path platePath;
    platePath.addRoundedRectangle(plate, s * 0.08f);
    Materials::softShadow(g, platePath, s * 0.03f, s * 0.04f, 0.7f);
    g.setGradientFill(ColourGradient(Colour(225, 226, 230), plate.getX(), plate.getY(), Colour(110, 112, 118),
                                     plate.getRight(), plate.getBottom(), false));
    g.fillPath(platePath);
    g.setColour(Colours::black.withAlpha(0.5f));
    g.strokePath(platePath, PathStrokeType(s * 0.015f));
    // The hex nut and the bushing.
    Path nut;
    nut.addPolygon(c, 6, s * 0.22f, pi / 6.0f);
    g.setGradientFill(ColourGradient(Colour(240, 240, 240), c.x - s * 0.2f, c.y - s * 0.2f, Colour(95, 95, 100),
                                     c.x + s * 0.2f, c.y + s * 0.2f, false));
    g.fillPath(nut);
    g.setColour(Colours::black.withAlpha(0.55f));
    g.strokePath(nut, PathStrokeType(s * 0.012f));
    litDisc(g, c, s * 0.12f, Colour(150, 150, 156), 0.5f);

    // Pointing at the viewer, the lever is just its round end, so the long lever below is skipped.
    if (position == 2)
    {
        litDisc(g, c, s * 0.10f, Colour(215, 215, 220), 0.6f);
        specular(g, c, s * 0.10f, 0.8f);
        return;
    }
    // The bat lever: a tapering chrome cylinder with a rounded end.
    const float dir = position == 1 ? -1.0f : 1.0f;
    // On a 96 pixel high frame the lever is 38.4 long and its round end has a radius of 7.2, so
    // the end stays about 2 pixels inside the frame. A longer lever would soon be cut off.
    const float length = (vertical ? h : s) * 0.40f;
    const auto tip = Point<float>(c.x, c.y + dir * length);
    Path lever;
    lever.startNewSubPath(c.x - s * 0.07f, c.y);
    lever.lineTo(tip.x - s * 0.045f, tip.y);
    lever.lineTo(tip.x + s * 0.045f, tip.y);
    lever.lineTo(c.x + s * 0.07f, c.y);
    lever.closeSubPath();
    lever.addEllipse(tip.x - s * 0.075f, tip.y - s * 0.075f, s * 0.15f, s * 0.15f);
    Materials::softShadow(g, lever, s * 0.05f, s * 0.03f, 0.7f);
    g.setGradientFill(
        ColourGradient(Colour(120, 120, 126), c.x - s * 0.08f, c.y, Colour(90, 90, 96), c.x + s * 0.08f, c.y, false));
    g.fillPath(lever);
    // The gradient runs across the lever and has an extra stop at 0.3, so the bright band on the
    // left falls off quickly and the lever looks round.
    ColourGradient chrome(Colour(250, 250, 252), c.x - s * 0.03f, c.y, Colour(70, 70, 76), c.x + s * 0.08f, c.y, false);
    chrome.addColour(0.3, Colour(160, 162, 168));
    g.setGradientFill(chrome);
    g.fillPath(lever);
    specular(g, tip, s * 0.075f, 0.9f);
    g.setColour(Colours::black.withAlpha(0.5f));
    g.strokePath(lever, PathStrokeType(s * 0.01f));
}

// Shared by the pilot lamps and the pedal LEDs. "red" has no branch: it is the fallback, and any
// unknown or empty style ends up there too.
Colour lampColour(const String& style)
{
    if (style == "amber")
        return Colour(255, 150, 30);
    if (style == "green")
        return Colour(60, 235, 90);
    if (style == "blue")
        return Colour(70, 150, 255);
    return Colour(240, 30, 20);
}

// Draws a round lamp in a metal bezel, with both states sharing the same geometry so that nothing
// moves when it lights up. An 80 pixel frame gives a bezel radius of 32 and a jewel radius of
// 21.6.
void paintJewel(Graphics& g, float s, Colour colour, bool lit)
{
    const Point<float> c(s * 0.5f, s * 0.5f);
    const float bezel = s * 0.40f, jewel = s * 0.27f;
    Path ring;
    ring.addEllipse(c.x - bezel, c.y - bezel, 2 * bezel, 2 * bezel);
    Materials::softShadow(g, ring, s * 0.04f, s * 0.05f, 0.8f);
    if (lit)
    {
        // Painted before the bezel, which then covers its middle, so the glow shows only around
        // the lamp. It fades to nothing at half the frame size and is therefore not cut off at the
        // frame's sides.
        ColourGradient glow(colour.withAlpha(0.55f), c.x, c.y, colour.withAlpha(0.0f), c.x + s * 0.5f, c.y, true);
        g.setGradientFill(glow);
        g.fillEllipse(0, 0, s, s);
    }
    g.setGradientFill(ColourGradient(Colour(245, 245, 248), c.x - bezel, c.y - bezel, Colour(80, 80, 86), c.x + bezel,
                                     c.y + bezel, false));
    g.fillPath(ring);
    g.setColour(Colours::black.withAlpha(0.6f));
    g.drawEllipse(c.x - jewel * 1.08f, c.y - jewel * 1.08f, 2 * jewel * 1.08f, 2 * jewel * 1.08f, s * 0.02f);
    // The unlit jewel keeps the hue of the lamp in a dark form, so its colour can still be told
    // when it is off.
    const auto base = lit ? colour : colour.darker(2.2f).withSaturation(0.7f);
    ColourGradient body(lit ? base.brighter(0.8f) : base.brighter(0.3f), c.x - jewel * 0.3f, c.y - jewel * 0.3f,
                        base.darker(lit ? 0.3f : 0.6f), c.x + jewel, c.y + jewel, true);
    g.setGradientFill(body);
    g.fillEllipse(c.x - jewel, c.y - jewel, 2 * jewel, 2 * jewel);
    // Facets of the jewel.
    for (int i = 0; i < 8; ++i)
    {
        const float a = 2.0f * pi * static_cast<float>(i) / 8.0f;
        // The brightness is taken at the facet's first edge. Facet 7 begins at 315 degrees, facing
        // the light, and gets opacity 0.30 lit or 0.17 unlit; facet 3, at 135 degrees, gets 0.05
        // in both states.
        const float facing = 0.5f + 0.5f * std::cos(a + pi * 0.25f);
        g.setColour(Colours::white.withAlpha(0.05f + (lit ? 0.25f : 0.12f) * facing));
        Path facet;
        facet.addTriangle(c, polar(c, jewel, a), polar(c, jewel, a + pi / 4.0f));
        g.fillPath(facet);
    }
    specular(g, c, jewel, lit ? 0.8f : 0.45f);
}

// The nut and washer are the same in both frames; only the dome changes with the pressed state.
void paintFootswitch(Graphics& g, float s, bool pressed)
{
    const Point<float> c(s * 0.5f, s * 0.5f);
    Path nut;
    nut.addPolygon(c, 6, s * 0.44f, pi / 6.0f);
    Materials::softShadow(g, nut, s * 0.04f, s * 0.04f, 0.8f);
    g.setGradientFill(ColourGradient(Colour(245, 245, 245), c.x - s * 0.4f, c.y - s * 0.4f, Colour(85, 85, 90),
                                     c.x + s * 0.4f, c.y + s * 0.4f, false));
    g.fillPath(nut);
    g.setColour(Colours::black.withAlpha(0.5f));
    g.strokePath(nut, PathStrokeType(s * 0.012f));
    litDisc(g, c, s * 0.33f, Colour(110, 110, 116), 0.4f);
    g.setColour(Colours::black.withAlpha(0.6f));
    g.drawEllipse(c.x - s * 0.33f, c.y - s * 0.33f, s * 0.66f, s * 0.66f, s * 0.015f);
    // The chrome dome sinks and darkens when pressed.
    const float dome = pressed ? s * 0.25f : s * 0.28f;
    // Pressing shrinks the dome's radius and moves it slightly right and down: on a 120 pixel
    // frame from 33.6 to 30, shifted by 1.2 and 1.8 pixels. It stays well inside the washer's
    // radius of 39.6.
    const auto dc = pressed ? c.translated(s * 0.01f, s * 0.015f) : c;
    Path domePath;
    domePath.addEllipse(dc.x - dome, dc.y - dome, 2 * dome, 2 * dome);
    // A pressed dome stands less high, so its shadow argument drops from 0.03 to 0.01 of the frame
    // size.
    Materials::softShadow(g, domePath, pressed ? s * 0.01f : s * 0.03f, s * 0.03f, 0.7f);
    ColourGradient chrome(Colour(252, 252, 252), dc.x - dome * 0.5f, dc.y - dome * 0.6f,
                          pressed ? Colour(60, 60, 64) : Colour(90, 90, 96), dc.x + dome, dc.y + dome, true);
    chrome.addColour(0.5, Colour(170, 172, 178));
    g.setGradientFill(chrome);
    g.fillPath(domePath);
    g.setColour(Colours::black.withAlpha(0.4f));
    g.strokePath(domePath, PathStrokeType(s * 0.01f));
    specular(g, dc, dome, pressed ? 0.4f : 0.75f);
}

// As in paintJewel, the glow goes first and the bezel covers its middle. The lens is 0.19 and the
// bezel 0.30 of the frame, 7.6 and 12 pixels in a 40 pixel frame.
void paintPedalLed(Graphics& g, float s, Colour colour, bool lit)
{
    const Point<float> c(s * 0.5f, s * 0.5f);
    if (lit)
    {
        g.setGradientFill(
            ColourGradient(colour.withAlpha(0.7f), c.x, c.y, colour.withAlpha(0.0f), c.x + s * 0.5f, c.y, true));
        g.fillEllipse(0, 0, s, s);
    }
    litDisc(g, c, s * 0.30f, Colour(175, 175, 180), 0.6f);
    g.setColour(Colours::black.withAlpha(0.6f));
    g.drawEllipse(c.x - s * 0.30f, c.y - s * 0.30f, s * 0.6f, s * 0.6f, s * 0.03f);
    // A lit lens runs from white at the centre to the lamp colour; an unlit one only from a
    // slightly lighter to the plain dark shade.
    const auto base = lit ? colour : colour.darker(2.0f);
    g.setGradientFill(ColourGradient(lit ? Colours::white : base.brighter(0.4f), c.x - s * 0.05f, c.y - s * 0.06f, base,
                                     c.x + s * 0.2f, c.y + s * 0.2f, true));
    g.fillEllipse(c.x - s * 0.19f, c.y - s * 0.19f, s * 0.38f, s * 0.38f);
    specular(g, c, s * 0.19f, 0.7f);
}

void paintPushButton(Graphics& g, float w, float h, bool lit)
{
    // The two fractions give an even margin for the 60 x 40 frame: 60 * 0.08 and 40 * 0.12 are
    // both 4.8 pixels.
    const auto area = Rectangle<float>(w, h).reduced(w * 0.08f, h * 0.12f);
    Path body;
    body.addRoundedRectangle(area, h * 0.18f);
    Materials::softShadow(g, body, h * 0.05f, h * 0.06f, 0.8f);
    g.setGradientFill(ColourGradient(Colour(70, 72, 76), area.getX(), area.getY(), Colour(25, 26, 28), area.getRight(),
                                     area.getBottom(), false));
    g.fillPath(body);
    const auto top = area.reduced(h * 0.1f);
    const auto topColour = lit ? Colour(255, 176, 60) : Colour(58, 58, 62);
    g.setGradientFill(ColourGradient(topColour.brighter(0.4f), top.getX(), top.getY(), topColour.darker(0.3f),
                                     top.getRight(), top.getBottom(), false));
    g.fillRoundedRectangle(top, h * 0.12f);
    g.setColour(lit ? Colour(60, 30, 0) : Colour(200, 200, 200));
    g.setFont(Materials::font(true, h * 0.32f));
    // The word is fixed here, since the entry's style is not passed in. Both frames print it, dark
    // on the lit face and light on the unlit one.
    Materials::drawText(g, "SYNC", top, Justification::centred);
    Materials::bevel(g, area, h * 0.18f, h * 0.05f);
}

// Draws the slot and then the slider resting at one of its ends. The first frame has it on the
// left, the second on the right.
void paintSlideSwitch(Graphics& g, float w, float h, bool right)
{
    const auto slot = Rectangle<float>(w, h).reduced(w * 0.06f, h * 0.22f);
    Path slotPath;
    slotPath.addRoundedRectangle(slot, slot.getHeight() * 0.5f);
    g.setColour(Colour(14, 14, 16));
    g.fillPath(slotPath);
    Materials::bevel(g, slot, slot.getHeight() * 0.5f, h * 0.05f);
    const float kw = slot.getWidth() * 0.46f;
    // The slider is a quarter taller than the slot and overlaps it above and below. Its centre is
    // half its own width from the slot's end, so it lines up with that end: in a 70 x 40 frame at
    // x of about 18 or 52.
    const auto knob =
        Rectangle<float>(kw, slot.getHeight() * 1.25f)
            .withCentre({right ? slot.getRight() - kw * 0.5f : slot.getX() + kw * 0.5f, slot.getCentreY()});
    Path knobPath;
    knobPath.addRoundedRectangle(knob, h * 0.1f);
    Materials::softShadow(g, knobPath, h * 0.04f, h * 0.05f, 0.8f);
    g.setGradientFill(ColourGradient(Colour(235, 235, 238), knob.getX(), knob.getY(), Colour(110, 110, 116),
                                     knob.getRight(), knob.getBottom(), false));
    g.fillPath(knobPath);
    // Five grip lines around the slider's middle; the outer ones are 0.28 of its width from the
    // centre and so stay on it.
    for (int i = -2; i <= 2; ++i)
    {
        const float x = knob.getCentreX() + static_cast<float>(i) * kw * 0.14f;
        g.setColour(Colours::black.withAlpha(0.35f));
        g.drawLine(x, knob.getY() + h * 0.12f, x, knob.getBottom() - h * 0.12f, h * 0.03f);
    }
}

// Returns an outline ready to be filled, not a centre line, so that callers can fill, shift or
// edge it like any shape. Only "lock", "link" and "mute" change with on. An unknown name gives an
// empty path, and nothing is drawn for it.
Path glyphPath(const String& glyph, Rectangle<float> a, bool on)
{
    Path p;
    const float s = a.getWidth();
    const auto c = a.getCentre();
    const PathStrokeType stroke(s * 0.11f, PathStrokeType::curved, PathStrokeType::rounded);
    // Branches that only add centre lines here are stroked together at the end. The others build
    // their outline themselves and return early.
    Path line;
    if (glyph == "IconPrev" || glyph == "IconNext")
    {
        // The sign mirrors the arrow: 1 puts the point on the left for IconPrev, -1 on the right
        // for IconNext.
        const float d = glyph == "IconPrev" ? 1.0f : -1.0f;
        line.startNewSubPath(c.x + d * s * 0.14f, c.y - s * 0.28f);
        line.lineTo(c.x - d * s * 0.14f, c.y);
        line.lineTo(c.x + d * s * 0.14f, c.y + s * 0.28f);
    }
    else if (glyph == "IconClose")
    {
        line.startNewSubPath(c.x - s * 0.25f, c.y - s * 0.25f);
        line.lineTo(c.x + s * 0.25f, c.y + s * 0.25f);
        line.startNewSubPath(c.x + s * 0.25f, c.y - s * 0.25f);
        line.lineTo(c.x - s * 0.25f, c.y + s * 0.25f);
    }
    else if (glyph == "IconResize")
    {
        line.startNewSubPath(c.x - s * 0.3f, c.y + s * 0.3f);
        line.lineTo(c.x + s * 0.3f, c.y - s * 0.3f);
        line.startNewSubPath(c.x + s * 0.02f, c.y - s * 0.3f);
        line.lineTo(c.x + s * 0.3f, c.y - s * 0.3f);
        line.lineTo(c.x + s * 0.3f, c.y - s * 0.02f);
        line.startNewSubPath(c.x - s * 0.3f, c.y + s * 0.02f);
        line.lineTo(c.x - s * 0.3f, c.y + s * 0.3f);
        line.lineTo(c.x - s * 0.02f, c.y + s * 0.3f);
    }
    else if (glyph == "IconGear")
    {
        Path gear;
        const int teeth = 8;
        for (int i = 0; i < teeth * 2; ++i)
        {
            const float a0 = 2.0f * pi * static_cast<float>(i) / static_cast<float>(teeth * 2);
            // Sixteen steps alternate between the tooth radius 0.40 and the gap radius 0.30.
            const float r = (i % 2 == 0) ? s * 0.40f : s * 0.30f;
            // Each step spans 22.5 degrees, but its flat part covers only 0.6 of that, 13.5
            // degrees. The remaining 9 degrees become the sloping side of a tooth when the next
            // point is joined.
            const auto p0 = polar(c, r, a0 - pi / static_cast<float>(teeth * 2) * 0.6f);
            const auto p1 = polar(c, r, a0 + pi / static_cast<float>(teeth * 2) * 0.6f);
            if (i == 0)
                gear.startNewSubPath(p0);
            else
                gear.lineTo(p0);
            gear.lineTo(p1);
        }
        gear.closeSubPath();
        gear.addEllipse(c.x - s * 0.13f, c.y - s * 0.13f, s * 0.26f, s * 0.26f);
        // With even-odd filling the inner circle becomes a hole. Under the default non-zero rule
        // it could be filled along with the gear.
        gear.setUsingNonZeroWinding(false);
        return gear;
    }
    else if (glyph == "lock")
    {
        Path body;
        body.addRoundedRectangle(c.x - s * 0.24f, c.y - s * 0.04f, s * 0.48f, s * 0.34f, s * 0.05f);
        Path shackle;
        // On is the closed lock. Off raises the arc by 0.08 of the width, and the right leg's line
        // ends a little higher than the left one's.
        const float lift = on ? 0.0f : s * 0.08f;
        shackle.addCentredArc(c.x, c.y - s * 0.08f - lift, s * 0.16f, s * 0.16f, 0.0f, -pi * 0.5f, pi * 0.5f, true);
        shackle.lineTo(c.x + s * 0.16f, c.y - s * 0.04f - (on ? 0.0f : lift * 0.2f));
        shackle.startNewSubPath(c.x - s * 0.16f, c.y - s * 0.08f - lift);
        shackle.lineTo(c.x - s * 0.16f, c.y - s * 0.04f);
        // createStrokedPath replaces what its destination holds, so the stroke has to come before
        // the body is added.
        stroke.createStrokedPath(p, shackle);
        p.addPath(body);
        return p;
    }
    else if (glyph == "power")
    {
        // The arc runs clockwise from 36 to 324 degrees, which leaves a 72 degree gap at the top
        // for the upright line.
        line.addCentredArc(c.x, c.y + s * 0.02f, s * 0.24f, s * 0.24f, 0.0f, pi * 0.2f, pi * 1.8f, true);
        line.startNewSubPath(c.x, c.y - s * 0.30f);
        line.lineTo(c.x, c.y - s * 0.02f);
    }
    else if (glyph == "phase")
    {
        line.addEllipse(c.x - s * 0.2f, c.y - s * 0.2f, s * 0.4f, s * 0.4f);
        line.startNewSubPath(c.x - s * 0.26f, c.y + s * 0.26f);
        line.lineTo(c.x + s * 0.26f, c.y - s * 0.26f);
    }
    else if (glyph == "link")
    {
        // On, the two links overlap by 0.08 of the width. Off, each moves outwards by 0.07, which
        // turns the overlap into a distance of 0.06 between their centre lines.
        const float gap = on ? 0.0f : s * 0.07f;
        Path a1, a2;
        a1.addRoundedRectangle(c.x - s * 0.34f - gap, c.y - s * 0.11f, s * 0.38f, s * 0.22f, s * 0.11f);
        a2.addRoundedRectangle(c.x - s * 0.04f + gap, c.y - s * 0.11f, s * 0.38f, s * 0.22f, s * 0.11f);
        PathStrokeType thin(s * 0.08f);
        thin.createStrokedPath(p, a1);
        // The second link needs a path of its own, because stroking it straight into p would wipe
        // out the first. The bar below does the same.
        Path second;
        thin.createStrokedPath(second, a2);
        p.addPath(second);
        if (on)
        {
            Path bar;
            bar.startNewSubPath(c.x - s * 0.12f, c.y);
            bar.lineTo(c.x + s * 0.12f, c.y);
            Path barStroke;
            thin.createStrokedPath(barStroke, bar);
            p.addPath(barStroke);
        }
        return p;
    }
    else if (glyph == "mute")
    {
        Path speaker;
        speaker.startNewSubPath(c.x - s * 0.30f, c.y - s * 0.1f);
        speaker.lineTo(c.x - s * 0.14f, c.y - s * 0.1f);
        speaker.lineTo(c.x + s * 0.04f, c.y - s * 0.26f);
        speaker.lineTo(c.x + s * 0.04f, c.y + s * 0.26f);
        speaker.lineTo(c.x - s * 0.14f, c.y + s * 0.1f);
        speaker.lineTo(c.x - s * 0.30f, c.y + s * 0.1f);
        speaker.closeSubPath();
        p.addPath(speaker);
        // On means muted, with a cross beside the speaker. Off shows two sound waves instead, arcs
        // from 45 to 135 degrees, which is the right-hand side.
        if (on)
        {
            line.startNewSubPath(c.x + s * 0.12f, c.y - s * 0.12f);
            line.lineTo(c.x + s * 0.32f, c.y + s * 0.12f);
            line.startNewSubPath(c.x + s * 0.32f, c.y - s * 0.12f);
            line.lineTo(c.x + s * 0.12f, c.y + s * 0.12f);
        }
        else
        {
            line.addCentredArc(c.x + s * 0.04f, c.y, s * 0.16f, s * 0.16f, 0.0f, pi * 0.25f, pi * 0.75f, true);
            line.addCentredArc(c.x + s * 0.04f, c.y, s * 0.27f, s * 0.27f, 0.0f, pi * 0.25f, pi * 0.75f, true);
        }
        Path strokeOut;
        PathStrokeType(s * 0.07f, PathStrokeType::curved, PathStrokeType::rounded).createStrokedPath(strokeOut, line);
        p.addPath(strokeOut);
        return p;
    }
    // The common end for the glyphs made of plain lines.
    stroke.createStrokedPath(p, line);
    return p;
}

// The warning and info signs have their own colours and are finished here. Other names go through
// glyphPath in its off state and come out white.
void paintIcon(Graphics& g, const String& glyph, float w, float h)
{
    const auto a = Rectangle<float>(w, h);
    if (glyph == "IconWarning")
    {
        Path tri;
        tri.addTriangle(w * 0.5f, h * 0.06f, w * 0.96f, h * 0.92f, w * 0.04f, h * 0.92f);
        tri = tri.createPathWithRoundedCorners(w * 0.08f);
        g.setColour(Colour(240, 180, 40));
        g.fillPath(tri);
        g.setColour(Colour(30, 24, 10));
        g.fillRoundedRectangle(w * 0.455f, h * 0.32f, w * 0.09f, h * 0.34f, w * 0.04f);
        // Both the width and the height of the dot use w, which keeps it round even if the frame
        // is not square.
        g.fillEllipse(w * 0.45f, h * 0.72f, w * 0.1f, w * 0.1f);
        return;
    }
    if (glyph == "IconInfo")
    {
        g.setColour(Colour(92, 146, 184));
        g.fillEllipse(a.reduced(w * 0.05f));
        g.setColour(Colours::white);
        g.fillRoundedRectangle(w * 0.45f, h * 0.42f, w * 0.1f, h * 0.34f, w * 0.04f);
        g.fillEllipse(w * 0.445f, h * 0.22f, w * 0.11f, w * 0.11f);
        return;
    }
    // A dark copy, shifted by about 1 pixel right and 1.4 down in a 48 pixel frame, goes under the
    // white glyph so that it can be read on light ground.
    g.setColour(Colours::black.withAlpha(0.5f));
    g.fillPath(glyphPath(glyph, a, false), AffineTransform::translation(w * 0.02f, h * 0.03f));
    g.setColour(Colours::white);
    g.fillPath(glyphPath(glyph, a, false));
}

// The state changes the colours and is also passed to glyphPath, where some glyphs change their
// shape with it.
void paintRoundButton(Graphics& g, const String& glyph, float s, bool on)
{
    const Point<float> c(s * 0.5f, s * 0.5f);
    const float r = s * 0.44f;
    Path plate;
    plate.addEllipse(c.x - r, c.y - r, 2 * r, 2 * r);
    Materials::softShadow(g, plate, s * 0.02f, s * 0.03f, 0.6f);
    const auto base = on ? Colour(44, 66, 84) : Colour(36, 37, 40);
    litDisc(g, c, r, base, 0.35f);
    g.setColour(on ? Colour(92, 146, 184) : Colour(70, 72, 76));
    g.drawEllipse(c.x - r, c.y - r, 2 * r, 2 * r, s * 0.04f);
    const auto glyphArea = Rectangle<float>(s * 0.72f, s * 0.72f).withCentre(c);
    const auto path = glyphPath(glyph, glyphArea, on);
    // The halo is stroked along the glyph's edge before the fill. The fill then covers the inner
    // half, so only the outer 0.03 of the frame size remains visible.
    if (on)
    {
        g.setColour(Colour(92, 146, 184).withAlpha(0.45f));
        g.strokePath(path, PathStrokeType(s * 0.06f));
    }
    g.setColour(on ? Colour(215, 236, 250) : Colour(150, 152, 158));
    g.fillPath(path);
    specular(g, c, r, 0.12f);
}

// Unlike glyphPath, this collects outlines and strokes them together at the end, so the glyphs are
// line drawings. Any name without a branch gets the DIN socket.
void paintModuleGlyph(Graphics& g, const String& which, Rectangle<float> a, Colour colour)
{
    const auto c = a.getCentre();
    // The height sets the scale. The amp glyph is the widest at 1.0 times this, so the area passed
    // in has to be at least as wide as it is high.
    const float s = a.getHeight();
    g.setColour(colour);
    const PathStrokeType stroke(s * 0.07f, PathStrokeType::curved, PathStrokeType::rounded);
    Path p;
    if (which == "tuner")
    {
        // A tuning fork.
        p.startNewSubPath(c.x - s * 0.12f, c.y - s * 0.4f);
        p.lineTo(c.x - s * 0.12f, c.y + s * 0.02f);
        p.quadraticTo(c.x - s * 0.12f, c.y + s * 0.14f, c.x, c.y + s * 0.14f);
        p.quadraticTo(c.x + s * 0.12f, c.y + s * 0.14f, c.x + s * 0.12f, c.y + s * 0.02f);
        p.lineTo(c.x + s * 0.12f, c.y - s * 0.4f);
        p.startNewSubPath(c.x, c.y + s * 0.14f);
        p.lineTo(c.x, c.y + s * 0.42f);
    }
    else if (which == "stomps")
    {
        p.addRoundedRectangle(c.x - s * 0.24f, c.y - s * 0.38f, s * 0.48f, s * 0.76f, s * 0.06f);
        p.addEllipse(c.x - s * 0.14f, c.y - s * 0.28f, s * 0.1f, s * 0.1f);
        p.addEllipse(c.x + s * 0.04f, c.y - s * 0.28f, s * 0.1f, s * 0.1f);
        p.addEllipse(c.x - s * 0.09f, c.y + s * 0.12f, s * 0.18f, s * 0.18f);
    }
    else if (which == "amp")
    {
        p.addRoundedRectangle(c.x - s * 0.5f, c.y - s * 0.3f, s * 1.0f, s * 0.6f, s * 0.06f);
        p.startNewSubPath(c.x - s * 0.42f, c.y + s * 0.08f);
        p.lineTo(c.x + s * 0.42f, c.y + s * 0.08f);
        for (int i = 0; i < 5; ++i)
            p.addEllipse(c.x - s * 0.34f + static_cast<float>(i) * s * 0.16f, c.y - s * 0.12f, s * 0.07f, s * 0.07f);
        p.startNewSubPath(c.x - s * 0.16f, c.y - s * 0.3f);
        p.lineTo(c.x - s * 0.12f, c.y - s * 0.4f);
        p.lineTo(c.x + s * 0.12f, c.y - s * 0.4f);
        p.lineTo(c.x + s * 0.16f, c.y - s * 0.3f);
    }
    else if (which == "cab")
    {
        p.addRoundedRectangle(c.x - s * 0.4f, c.y - s * 0.4f, s * 0.8f, s * 0.8f, s * 0.06f);
        for (int i = 0; i < 4; ++i)
        {
            // The index gives a 2 x 2 grid: i % 2 picks the column and i / 2 the row, so 0 and 1
            // are the upper speakers and 2 and 3 the lower ones.
            const float x = c.x + ((i % 2) == 0 ? -s * 0.19f : s * 0.19f);
            const float y = c.y + ((i / 2) == 0 ? -s * 0.19f : s * 0.19f);
            p.addEllipse(x - s * 0.13f, y - s * 0.13f, s * 0.26f, s * 0.26f);
        }
    }
    else
    {
        // A five-pin DIN socket.
        p.addEllipse(c.x - s * 0.38f, c.y - s * 0.38f, s * 0.76f, s * 0.76f);
        for (int i = 0; i < 5; ++i)
        {
            const float a = -pi * 0.5f + static_cast<float>(i) * pi * 0.25f;
            const auto pin = Point<float>(c.x + s * 0.22f * std::cos(a + pi), c.y + s * 0.22f * std::sin(a + pi));
            p.addEllipse(pin.x - s * 0.04f, pin.y - s * 0.04f, s * 0.08f, s * 0.08f);
        }
        p.addRoundedRectangle(c.x - s * 0.06f, c.y + s * 0.26f, s * 0.12f, s * 0.08f, s * 0.02f);
    }
    g.strokePath(p, stroke);
}

// Draws the plate and its state, then the bevel, then the glyph on top so that the tint of the lit
// state does not dull it.
void paintModuleButton(Graphics& g, const String& which, float w, float h, bool on)
{
    const auto area = Rectangle<float>(w, h).reduced(h * 0.08f);
    Path body;
    body.addRoundedRectangle(area, h * 0.16f);
    Materials::softShadow(g, body, h * 0.03f, h * 0.05f, 0.7f);
    const auto base = on ? Colour(34, 52, 66) : Colour(34, 35, 38);
    g.setGradientFill(ColourGradient(base.brighter(0.35f), area.getX(), area.getY(), base.darker(0.4f), area.getX(),
                                     area.getBottom(), false));
    g.fillPath(body);
    if (on)
    {
        g.setColour(Colour(92, 146, 184));
        g.strokePath(body, PathStrokeType(h * 0.04f));
        g.setColour(Colour(92, 146, 184).withAlpha(0.25f));
        g.fillRoundedRectangle(area.reduced(h * 0.06f), h * 0.12f);
    }
    else
    {
        g.setColour(Colour(64, 66, 70));
        g.strokePath(body, PathStrokeType(h * 0.025f));
    }
    Materials::bevel(g, area, h * 0.16f, h * 0.03f);
    // The glyph gets a square of 0.56 of the height in the middle: 67.2 pixels in a 240 x 120
    // frame, inside a plate of about 221 x 101.
    const auto glyphArea = Rectangle<float>(h * 0.56f, h * 0.56f).withCentre(area.getCentre());
    paintModuleGlyph(g, which, glyphArea, on ? Colour(225, 240, 250) : Colour(150, 152, 158));
}

// The parts are built upright around the origin and share one transform. Their farthest point is
// the mark's tip, 0.47 of the frame size from the centre, so they stay inside the frame at each
// angle.
void paintMicrophone(Graphics& g, float s, float angle)
{
    // A dynamic microphone seen from above, head towards the top of the
    // frame and turned by the angle.
    const Point<float> c(s * 0.5f, s * 0.5f);
    Path body;
    body.addRoundedRectangle(-s * 0.09f, -s * 0.06f, s * 0.18f, s * 0.44f, s * 0.05f);
    Path head;
    head.addRoundedRectangle(-s * 0.13f, -s * 0.36f, s * 0.26f, s * 0.32f, s * 0.1f);
    // Turned around the origin first and then moved to the centre, so the microphone pivots on the
    // middle of the frame.
    const auto t = AffineTransform::rotation(angle).translated(c);
    Path all(body);
    all.addPath(head);
    Path shadowShape(all);
    shadowShape.applyTransform(t);
    Materials::softShadow(g, shadowShape, s * 0.04f, s * 0.04f, 0.8f);
    // The transform is applied to the path and not to the gradient, so the light stays in place
    // while the microphone turns.
    g.setGradientFill(
        ColourGradient(Colour(70, 72, 78), c.x - s * 0.1f, c.y, Colour(20, 20, 22), c.x + s * 0.1f, c.y, false));
    g.fillPath(body, t);
    g.setGradientFill(ColourGradient(Colour(225, 226, 230), c.x - s * 0.14f, c.y - s * 0.2f, Colour(95, 96, 100),
                                     c.x + s * 0.14f, c.y, false));
    g.fillPath(head, t);
    // The mesh of the head.
    g.setColour(Colours::black.withAlpha(0.35f));
    for (int i = -5; i <= 5; ++i)
    {
        // Eleven lines reach 0.11 of the frame size to either side, just inside the head's half
        // width of 0.13.
        const float x = static_cast<float>(i) * s * 0.022f;
        Path l;
        l.startNewSubPath(x, -s * 0.34f);
        l.lineTo(x, -s * 0.06f);
        g.strokePath(l, PathStrokeType(s * 0.006f), t);
    }
    for (int i = 0; i < 7; ++i)
    {
        // Seven lines run from -0.33 to -0.09, within the head's extent of -0.36 to -0.04.
        const float y = -s * 0.33f + static_cast<float>(i) * s * 0.04f;
        Path l;
        l.startNewSubPath(-s * 0.12f, y);
        l.lineTo(s * 0.12f, y);
        g.strokePath(l, PathStrokeType(s * 0.006f), t);
    }
    g.setColour(Colours::black.withAlpha(0.6f));
    g.strokePath(head, PathStrokeType(s * 0.012f), t);
    // A ring at the joint and the steel-blue direction mark.
    Path ring;
    ring.addRectangle(-s * 0.1f, -s * 0.07f, s * 0.2f, s * 0.04f);
    g.setColour(Colour(150, 152, 158));
    g.fillPath(ring, t);
    Path mark;
    mark.addTriangle(0.0f, -s * 0.47f, -s * 0.05f, -s * 0.39f, s * 0.05f, -s * 0.39f);
    g.setColour(Colour(92, 146, 184));
    g.fillPath(mark, t);
    // An opaque boss at the centre of the frame.
    litDisc(g, c, s * 0.05f, Colour(120, 122, 128), 0.5f);
}
}

// Spreads the frames evenly over 270 degrees and returns radians for polar. With 111 frames, frame
// 0 gives -135 degrees, frame 55 points straight up and frame 110 gives 135. A single frame also
// points up, which avoids dividing by zero.
float knobAngle(int frame, int frames)
{
    const float t = frames > 1 ? static_cast<float>(frame) / static_cast<float>(frames - 1) : 0.5f;
    return (-135.0f + 270.0f * t) * pi / 180.0f;
}

// Draws one knob at any angle, independent of the strip's frame steps. The size is used for both
// width and height, so the frame has to be square.
void paintKnobFrame(Graphics& g, const String& style, float size, float angle)
{
    const auto look = lookOf(style);
    if (look.chickenHead)
        paintChickenHead(g, look, size, angle);
    else
        paintRoundKnob(g, look, size, angle);
}

// Returns a transparent strip with frame 0 at the top and the others below it. Knobs, the
// microphone, footswitches, pedal LEDs and round buttons are given only the frame's width, so
// their table entries need square frames.
Image paint(const Entry& entry)
{
    const int w = entry.frameWidth, h = entry.frameHeight;
    Image strip(Image::ARGB, w, entry.stripHeight(), true);
    const String style(entry.style);
    for (int f = 0; f < entry.frames; ++f)
    {
        // Each frame is drawn on an image of its own, so shadows and glows that reach the edge are
        // cut off there and cannot spill into the neighbouring frame.
        Image frame(Image::ARGB, w, h, true);
        {
            Graphics g(frame);
            const auto fw = static_cast<float>(w), fh = static_cast<float>(h);
            switch (entry.kind)
            {
                case Kind::Knob:
                    paintKnobFrame(g, style, fw, knobAngle(f, entry.frames));
                    break;
                case Kind::Microphone:
                    // The divisor 44 belongs to a strip of 45 frames: frame 0 is -45 degrees,
                    // frame 22 is 0 and frame 44 is 45. Another count in the table would need
                    // another divisor.
                    paintMicrophone(g, fw, (-45.0f + 90.0f * static_cast<float>(f) / 44.0f) * pi / 180.0f);
                    break;
                case Kind::ToggleSwitch:
                    // A frame that is taller than wide counts as vertical even without the style,
                    // so 64 x 96 does and 96 x 96 does not.
                    paintToggle(g, fw, fh, f == 1 ? 1 : 0, style == "vertical" || fh > fw);
                    break;
                case Kind::ThreeWaySwitch:
                    // Translates the strip's order of up, centre, down into paintToggle's codes:
                    // frame 0 becomes 1, frame 1 becomes 2 and frame 2 becomes 0.
                    paintToggle(g, fw, fh, f == 0 ? 1 : (f == 1 ? 2 : 0), true);
                    break;
                case Kind::PilotLamp:
                    paintJewel(g, std::min(fw, fh), lampColour(style), f == 1);
                    break;
                case Kind::Footswitch:
                    paintFootswitch(g, fw, f == 1);
                    break;
                case Kind::PedalLed:
                    paintPedalLed(g, fw, lampColour(style), f == 1);
                    break;
                case Kind::PushButton:
                    paintPushButton(g, fw, fh, f == 1);
                    break;
                case Kind::SlideSwitch:
                    paintSlideSwitch(g, fw, fh, f == 1);
                    break;
                case Kind::ModuleButton:
                    paintModuleButton(g, style, fw, fh, f == 1);
                    break;
                case Kind::RoundButton:
                    paintRoundButton(g, style, fw, f == 1);
                    break;
                case Kind::Icon:
                    paintIcon(g, style, fw, fh);
                    break;
                // Kinds drawn by PanelPainter are not handled here; such an entry would give a
                // fully transparent image.
                default:
                    break;
            }
        }
        // The frame's own Graphics has gone out of scope by now, so its drawing is finished before
        // the image is copied.
        Graphics sg(strip);
        sg.drawImageAt(frame, 0, f * h);
    }
    // Only strips with several frames are tagged, and only after the last frame has been copied
    // in, so the copying cannot draw over a tag.
    if (entry.frames > 1)
        for (int f = 0; f < entry.frames; ++f)
            FrameTag::write(strip, f, h);
    return strip;
}
}
