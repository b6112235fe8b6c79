/*
 * Draws the panel artwork as JUCE images: amplifier skins, lit indicators, guide thumbnails,
 * pedals, cabinets, the tuner panel, the background and an edge shadow. paint picks one painter
 * from the entry's kind, and for amplifiers reads a digit from its style. An amplifier skin takes
 * its measures and colours from ampLook, while its knob scales and captions come from
 * placements(), so the drawn marks follow the control positions. Painters work from back to front,
 * alternating between Materials functions that take the image itself and Graphics drawing on top.
 * Noise seeds are fixed or derived from the amplifier number or style, so repeated runs give the
 * same textures.
 */
#include "PanelPainter.h"

#include "ControlPainter.h"
#include "Materials.h"

#include <cmath>

using namespace juce;

namespace Artwork::PanelPainter
{
namespace
{
constexpr float pi = MathConstants<float>::pi;

// Everything that differs between the amplifier skins, so that paintAmpBody can stay one routine.
// Rectangles are x, y, width, height in the pixels of the 1600 by 900 skin. In every look the
// grille and the face lie inside the head and do not overlap, which the painting order relies on.
struct AmpLook
{
    Rectangle<int> head;
    Rectangle<int> grille;
    Rectangle<int> face;
    // Used only when tweed is false. Its brightness also sets the grain: above 0.5 paintAmpBody
    // lowers the bump to 0.3, so the cream (206, 196, 172), at about 0.81, gets a weaker relief
    // than the dark coverings.
    Colour tolex;
    bool tweed = false;
    Colour grilleBase, grilleThread;
    Colour faceColour;
    // Selects how the faceplate is filled: brushed metal, flake paint, or for Plexi a smooth
    // vertical gradient drawn directly in paintAmpBody. A look that sets nothing is Brushed.
    enum Face
    {
        Brushed,
        Painted,
        Plexi
    } faceKind = Brushed;
    Colour captionColour;
    // An alpha of zero means no coloured piping; the dark line around grille and faceplate is
    // drawn either way.
    Colour piping;
    String name;
    Colour nameColour;
    bool scriptName = false;
    // Channel lamps: position and caption (drawn to the right, or above for
    // the bass amplifier's inputs).
    struct Lamp
    {
        // Centre of the lamp or jack in skin pixels. The indicator image is laid over this same
        // point, so moving a lamp here means moving its indicator as well.
        int x, y;
        String caption;
    };
    std::vector<Lamp> lamps;
    // Turns the entries of lamps into jack sockets with captions above, and adds the common INPUT
    // caption, whose position is fixed in paintAmpBody to suit the one look that sets this.
    bool inputJacks = false;
};

// Returns the look by value. Every number outside 1 to 5 ends in the default case, including the 0
// that paint passes for a style without an amplifier prefix, so there is always a complete look to
// paint.
AmpLook ampLook(int amp)
{
    AmpLook a;
    switch (amp)
    {
        case 1:
            a.head = {240, 190, 1120, 510};
            a.grille = {266, 214, 1068, 290};
            a.face = {266, 522, 1068, 158};
            a.tolex = Colour(24, 24, 26);
            a.grilleBase = Colour(22, 22, 24);
            a.grilleThread = Colour(84, 86, 92);
            a.faceColour = Colour(62, 64, 70);
            a.captionColour = Colour(236, 236, 236);
            a.piping = Colour(0, 0, 0).withAlpha(0.0f);
            a.name = "HELLION";
            a.nameColour = Colour(205, 208, 214);
            break;
        case 2:
            a.head = {250, 180, 1100, 540};
            a.grille = {276, 204, 1048, 300};
            a.face = {276, 524, 1048, 172};
            a.tolex = Colour(20, 20, 21);
            a.grilleBase = Colour(30, 24, 20);
            a.grilleThread = Colour(78, 64, 48);
            a.faceColour = Colour(204, 168, 92);
            a.captionColour = Colour(28, 22, 12);
            a.piping = Colour(220, 220, 212);
            a.name = "WARLOCK";
            a.nameColour = Colour(214, 180, 104);
            a.lamps = {{1146, 575, "LEAD"}, {1146, 646, "CLEAN"}};
            break;
        case 3:
            a.head = {260, 180, 1080, 550};
            a.grille = {286, 204, 1028, 318};
            a.face = {286, 540, 1028, 166};
            a.tolex = Colour(74, 24, 28);
            a.grilleBase = Colour(70, 64, 56);
            a.grilleThread = Colour(168, 158, 138);
            a.faceColour = Colour(226, 186, 96);
            a.faceKind = AmpLook::Plexi;
            a.captionColour = Colour(20, 16, 10);
            a.piping = Colour(230, 222, 200);
            a.name = "SOVEREIGN";
            a.nameColour = Colour(236, 230, 214);
            a.lamps = {{1127, 590, "BRIGHT"}, {1127, 658, "NORMAL"}};
            break;
        case 4:
            a.head = {190, 230, 1220, 515};
            a.grille = {218, 494, 1164, 228};
            a.face = {218, 328, 1164, 156};
            a.tolex = Colour(206, 196, 172);
            a.grilleBase = Colour(88, 92, 102);
            a.grilleThread = Colour(186, 190, 200);
            a.faceColour = Colour(20, 20, 22);
            a.faceKind = AmpLook::Painted;
            a.captionColour = Colour(226, 226, 226);
            a.piping = Colour(30, 30, 30);
            a.name = "Reverbera";
            a.nameColour = Colour(222, 224, 228);
            a.scriptName = true;
            break;
        case 5:
            a.head = {230, 170, 1140, 575};
            a.grille = {262, 200, 1076, 388};
            a.face = {262, 596, 1076, 140};
            // The tweed covering brings its own colours, so this look leaves the tolex colour
            // unset.
            a.tweed = true;
            a.grilleBase = Colour(96, 60, 42);
            a.grilleThread = Colour(170, 124, 84);
            a.faceColour = Colour(196, 196, 200);
            a.captionColour = Colour(56, 38, 26);
            a.piping = Colour(60, 40, 24);
            a.name = "Tweedline";
            a.nameColour = Colour(240, 226, 196);
            a.scriptName = true;
            break;
        default:
            a.head = {140, 150, 1320, 575};
            a.grille = {166, 424, 1268, 278};
            a.face = {166, 174, 1268, 238};
            a.tolex = Colour(22, 22, 24);
            a.grilleBase = Colour(18, 20, 28);
            a.grilleThread = Colour(58, 64, 80);
            a.faceColour = Colour(196, 198, 202);
            a.captionColour = Colour(18, 18, 20);
            a.piping = Colour(200, 202, 206);
            a.name = "LOWBOY";
            a.nameColour = Colour(214, 216, 220);
            a.lamps = {{260, 340, "BRIGHT"}, {337, 340, "NORMAL"}};
            a.inputJacks = true;
            break;
    }
    return a;
}

// Fills the whole image with a vertical gradient and then roughens it pixel by pixel. It
// overwrites whatever was there, so it has to be the first step of a skin.
void backdrop(Image& image, uint32_t seed)
{
    // A dark stage: wall and floor.
    {
        // The Graphics lives only in this block, so its drawing has ended before BitmapData opens
        // the same pixels below.
        Graphics g(image);
        g.setGradientFill(ColourGradient(Colour(34, 34, 38), 800, 0, Colour(12, 12, 14), 800, 900, false));
        g.fillAll();
    }
    Materials::Noise n(seed);
    Image::BitmapData data(image, Image::BitmapData::readWrite);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            auto c = data.getPixelColour(x, y);
            // Noise in [0, 1) becomes a factor from 0.975 up to just under 1.025; a channel of 34
            // therefore lands between about 33.2 and 34.8. One value is drawn per pixel and shared
            // by the three channels, which varies the lightness but not the hue. The values are
            // used row by row, so another loop order would change the pattern.
            const float k = 1.0f + (n.next() - 0.5f) * 0.05f;
            data.setPixelColour(
                x, y, Colour::fromFloatRGBA(c.getFloatRed() * k, c.getFloatGreen() * k, c.getFloatBlue() * k, 1.0f));
        }
}

// Draws eleven ticks around a knob centre, starting at the given radius and pointing outwards. The
// first, middle and last are longer.
void knobScale(Graphics& g, Point<float> c, float radius, Colour colour)
{
    g.setColour(colour);
    for (int i = 0; i <= 10; ++i)
    {
        const float a = ControlPainter::knobAngle(i, 11);
        const float len = (i == 0 || i == 5 || i == 10) ? 7.0f : 4.5f;
        // The angle counts clockwise from straight up, hence sine for x and minus cosine for y, as
        // y grows downwards: angle 0 gives a tick directly above the centre.
        const Point<float> p0(c.x + radius * std::sin(a), c.y - radius * std::cos(a));
        const Point<float> p1(c.x + (radius + len) * std::sin(a), c.y - (radius + len) * std::cos(a));
        g.drawLine({p0, p1}, 1.6f);
    }
}

// Draws an unlit lamp: a metal ring 30 px across around a dark lens of 20 px. paintIndicator draws
// its lit lens and highlight with the same size and offsets, so that it covers this one exactly;
// change both together.
void lampBezel(Graphics& g, Point<float> c)
{
    Path ring;
    ring.addEllipse(c.x - 15, c.y - 15, 30, 30);
    Materials::softShadow(g, ring, 2.0f, 3.0f, 0.6f);
    g.setGradientFill(
        ColourGradient(Colour(240, 240, 244), c.x - 15, c.y - 15, Colour(80, 80, 86), c.x + 15, c.y + 15, false));
    g.fillPath(ring);
    g.setGradientFill(ColourGradient(Colour(70, 18, 14), c.x - 6, c.y - 6, Colour(24, 6, 5), c.x + 9, c.y + 9, true));
    g.fillEllipse(c.x - 10, c.y - 10, 20, 20);
    g.setColour(Colours::white.withAlpha(0.25f));
    g.fillEllipse(c.x - 6, c.y - 7, 6, 4);
}

void inputJack(Graphics& g, Point<float> c)
{
    Path nut;
    // The start angle of 30 degrees turns the hexagon so that it has flat edges at the top and
    // bottom. Its corners reach 19 px from the centre, which keeps the nut inside the lit ring of
    // paintIndicator, whose inner edge is at 23 - 1.5 = 21.5 px.
    nut.addPolygon(c, 6, 19.0f, pi / 6.0f);
    Materials::softShadow(g, nut, 2.0f, 3.0f, 0.6f);
    g.setGradientFill(
        ColourGradient(Colour(240, 240, 240), c.x - 16, c.y - 16, Colour(90, 90, 94), c.x + 16, c.y + 16, false));
    g.fillPath(nut);
    g.setColour(Colour(10, 10, 10));
    g.fillEllipse(c.x - 8, c.y - 8, 16, 16);
    g.setColour(Colour(120, 120, 124));
    g.drawEllipse(c.x - 8, c.y - 8, 16, 16, 1.5f);
}

// Draws the name twice: a dark copy shifted to the bottom right, then the name itself in a
// gradient from light to dark. The 700 px box only gives the centred text room and sets the
// gradient's height; it is not drawn and may reach past the grille.
void nameBadge(Graphics& g, const AmpLook& look, Point<float> centre, float height)
{
    const auto f = Materials::font(true, height)
                       .withStyle(look.scriptName ? Font::italic | Font::bold : Font::bold)
                       .withExtraKerningFactor(look.scriptName ? 0.0f : 0.12f);
    g.setFont(f);
    const auto box = Rectangle<float>(700.0f, height * 1.3f).withCentre(centre);
    g.setColour(Colours::black.withAlpha(0.6f));
    Materials::drawText(g, look.name, box.translated(2.0f, 3.0f), Justification::centred);
    g.setGradientFill(ColourGradient(look.nameColour.brighter(0.5f), box.getX(), box.getY(),
                                     look.nameColour.darker(0.4f), box.getX(), box.getBottom(), false));
    Materials::drawText(g, look.name, box, Justification::centred);
}

// Paints the complete amplifier over the whole image. The order matters: backdrop, shadow and
// handle first, then the covering that hides their inner parts, then grille and faceplate, one
// common light, and last the edges, hardware and texts, which must stay on top.
void paintAmpBody(Image& image, int amp)
{
    const auto look = ampLook(amp);
    backdrop(image, 100u + static_cast<uint32_t>(amp));
    const auto head = look.head.toFloat();
    {
        Graphics g(image);
        // The amp's shadow on the floor and the feet.
        Path shadow;
        // Narrower than the head by 10 px on each side but moved 18 px down, so the shadow shows
        // mainly below the cabinet.
        shadow.addRoundedRectangle(head.reduced(10.0f, 0.0f).translated(0.0f, 18.0f), 20.0f);
        Materials::softShadow(g, shadow, 10.0f, 26.0f, 0.9f);
        // The handle on top.
        const auto handle = Rectangle<float>(260.0f, 26.0f).withCentre({head.getCentreX(), head.getY() - 8.0f});
        // The handle reaches from 21 px above the head's top edge to 5 px below it. The covering
        // is painted later and hides the lower part, which makes the handle look fixed behind the
        // edge.
        g.setColour(Colour(10, 10, 10));
        g.fillRoundedRectangle(handle, 12.0f);
        g.setGradientFill(ColourGradient(Colour(70, 60, 50), handle.getX(), handle.getY(), Colour(20, 16, 14),
                                         handle.getX(), handle.getBottom(), false));
        g.fillRoundedRectangle(handle.reduced(3.0f), 10.0f);
        // The two mounts are 32 px wide and stick out 10 px beyond each end of the handle: the
        // right one starts 22 px before the end, and 32 - 22 = 10.
        for (float x : {handle.getX() - 10.0f, handle.getRight() - 22.0f})
        {
            g.setGradientFill(ColourGradient(Colour(230, 230, 230), x, handle.getY(), Colour(90, 90, 96), x + 32.0f,
                                             handle.getBottom() + 8.0f, false));
            g.fillRoundedRectangle(x, handle.getY() + 4.0f, 32.0f, 26.0f, 5.0f);
        }
    }
    // The covering.
    if (look.tweed)
        Materials::tweed(image, look.head, 7u);
    else
        Materials::tolex(image, look.head, look.tolex, 11u + static_cast<uint32_t>(amp),
                         look.tolex.getBrightness() > 0.5f ? 0.3f : 1.0f);
    // The amplifier number is added to a different base for each material, so two amplifiers with
    // the same material still get different patterns.
    Materials::grilleCloth(image, look.grille, look.grilleBase, look.grilleThread, 21u + static_cast<uint32_t>(amp));
    if (look.faceKind == AmpLook::Brushed)
        Materials::brushedMetal(image, look.face, look.faceColour, 31u + static_cast<uint32_t>(amp));
    else if (look.faceKind == AmpLook::Painted)
        Materials::flakePaint(image, look.face, look.faceColour, 41u);
    else
    {
        Graphics g(image);
        const auto f = look.face.toFloat();
        ColourGradient gold(look.faceColour.brighter(0.5f), f.getX(), f.getY(), look.faceColour.darker(0.5f), f.getX(),
                            f.getBottom(), false);
        // A bright band at 35 % of the height gives the plate its sheen. With the face at y 540
        // and 166 px high, the band lies near y 598 and the plain face colour returns near y 631.
        gold.addColour(0.35, look.faceColour.brighter(0.9f));
        gold.addColour(0.55, look.faceColour);
        g.setGradientFill(gold);
        g.fillRect(f);
    }
    // Applied once to the whole head after covering, grille and faceplate are in place, so that
    // all three share one light. The metal parts and texts come later because they carry their own
    // shading.
    Materials::lightFromTopLeft(image, look.head, 0.35f);

    Graphics g(image);
    // Rounded corners of the cabinet: cut with the backdrop colour.
    Path outside;
    outside.addRectangle(head.expanded(4.0f));
    outside.addRoundedRectangle(head, 16.0f);
    // With the even-odd rule the rounded head becomes a hole in the larger rectangle. Only the
    // four cut corners and a 4 px strip around the head are painted, and the head itself stays
    // untouched.
    outside.setUsingNonZeroWinding(false);
    g.setColour(Colour(22, 22, 25));
    g.fillPath(outside);
    g.setColour(Colours::black.withAlpha(0.7f));
    g.drawRoundedRectangle(head, 16.0f, 2.5f);
    Materials::bevel(g, head.reduced(2.0f), 15.0f, 3.0f);

    // Piping around grille and faceplate.
    for (const auto& r : {look.grille.toFloat(), look.face.toFloat()})
    {
        // The dark line covers 1 to 5 px outside the edge and the coloured piping about 0.4 to 2.6
        // px, so the piping must be drawn second; what remains of the dark line looks like its
        // shadow.
        g.setColour(Colours::black.withAlpha(0.55f));
        g.drawRoundedRectangle(r.expanded(3.0f), 6.0f, 4.0f);
        if (look.piping.getAlpha() > 0)
        {
            g.setColour(look.piping);
            g.drawRoundedRectangle(r.expanded(1.5f), 5.0f, 2.2f);
        }
    }
    // Inner shadow under the faceplate's top edge and the grille's frame.
    g.setGradientFill(ColourGradient(Colours::black.withAlpha(0.35f), 0.0f, static_cast<float>(look.face.getY()),
                                     Colours::black.withAlpha(0.0f), 0.0f, static_cast<float>(look.face.getY()) + 18.0f,
                                     false));
    // The filled height equals the length of the gradient, so the shadow has faded to nothing
    // where the rectangle ends and leaves no visible edge.
    g.fillRect(look.face.withHeight(18));
    g.setGradientFill(ColourGradient(Colours::black.withAlpha(0.5f), 0.0f, static_cast<float>(look.grille.getY()),
                                     Colours::black.withAlpha(0.0f), 0.0f,
                                     static_cast<float>(look.grille.getY()) + 30.0f, false));
    g.fillRect(look.grille.withHeight(30));

    // Metal corner protectors on the head.
    for (int i = 0; i < 4; ++i)
    {
        // i % 2 selects left or right and i / 2 top or bottom, so 0 to 3 run top left, top right,
        // bottom left, bottom right. The 46 px size appears again in the protector rectangles of
        // the faceplate screws below and must stay equal to them.
        const float x = (i % 2 == 0) ? head.getX() : head.getRight() - 46.0f;
        const float y = (i / 2 == 0) ? head.getY() : head.getBottom() - 46.0f;
        Path corner;
        corner.addRoundedRectangle(x, y, 46.0f, 46.0f, 12.0f);
        g.setGradientFill(
            ColourGradient(Colour(236, 236, 238), x, y, Colour(96, 96, 102), x + 46.0f, y + 46.0f, false));
        g.fillPath(corner);
        g.setColour(Colours::black.withAlpha(0.45f));
        g.strokePath(corner, PathStrokeType(1.5f));
        Materials::screw(g, {x + 23.0f, y + 23.0f}, 5.0f, 0.6f + static_cast<float>(i));
    }
    // Screws holding the faceplate, near its corners: outside the captions
    // along its top edge, and, for a pair that a corner protector of the head
    // would cover, further in (both screws of a pair alike).
    const auto face = look.face.toFloat();
    for (const bool top : {true, false})
    {
        const float y = top ? face.getY() + 16.0f : face.getBottom() - 16.0f;
        const float protectorY = top ? head.getY() : head.getBottom() - 46.0f;
        const Rectangle<float> leftProtector(head.getX(), protectorY, 46.0f, 46.0f);
        const Rectangle<float> rightProtector(head.getRight() - 46.0f, protectorY, 46.0f, 46.0f);
        float inset = 22.0f;
        // The 8 px margin leaves room for the screw's own radius of 5.5. For amplifier 1 the lower
        // left screw would sit at (288, 664), inside the widened protector from (232, 646) to
        // (294, 708), so the lower pair moves in to 52 px; the upper pair at y 538 keeps 22. Both
        // sides are tested because contains includes the left edge but not the right: for
        // amplifier 5, x 284 just misses on the left while x 1316 counts on the right.
        if (leftProtector.expanded(8.0f).contains(face.getX() + inset, y) ||
            rightProtector.expanded(8.0f).contains(face.getRight() - inset, y))
            inset = 52.0f;
        for (const float x : {face.getX() + inset, face.getRight() - inset})
            Materials::screw(g, {x, y}, 5.5f, x * 0.01f + y * 0.02f);
    }

    // The name on the grille.
    const auto grille = look.grille.toFloat();
    // Both cases measure from the grille's top edge: amplifiers 4 and 6 place the badge's centre
    // at 56 px and the others at 58.
    const bool nameTop = amp != 4 && amp != 6;
    nameBadge(g, look, {grille.getX() + 220.0f, nameTop ? grille.getY() + 58.0f : grille.getY() + 56.0f},
              amp == 6 ? 64.0f : 54.0f);
    g.setFont(Materials::font(true, 13.0f).withExtraKerningFactor(0.3f));
    g.setColour(look.nameColour.withAlpha(0.8f));
    Materials::drawText(
        g, "VARDECK",
        Rectangle<float>(200.0f, 16.0f).withCentre({grille.getRight() - 130.0f, grille.getBottom() - 24.0f}),
        Justification::centred);

    // Captions and scales around the controls.
    const auto captionFont = Materials::font(true, 14.0f).withExtraKerningFactor(0.08f);
    // engravedText gets the opposite as its edge flag: a light caption such as (236, 236, 236)
    // asks for the dark edge, while a dark caption on a light plate does not.
    const bool darkCaption = look.captionColour.getBrightness() < 0.5f;
    for (const auto& p : placements())
    {
        // placements() covers more than one archive; only those named "Amp " plus this number
        // belong to this skin.
        if (p.archive != "Amp " + std::to_string(amp))
            continue;
        const auto* strip = findEntry(p.archive, p.strip);
        // Without an entry the frame size and kind are unknown, so the placement is left out
        // altogether, caption included.
        if (strip == nullptr)
            continue;
        const Point<float> c(static_cast<float>(p.x), static_cast<float>(p.y));
        if (strip->kind == Kind::Knob)
        {
            // The frame width times the placement's scale is the size on the panel, and the scale
            // starts just outside 44 % of it. A 100 px frame at scale 0.5 would give 50 * 0.44 + 2
            // = 24 px. Rescaling a control therefore moves its ticks too.
            const float visible = static_cast<float>(strip->frameWidth) * p.scale;
            knobScale(g, c, visible * 0.44f + 2.0f, look.captionColour.withAlpha(0.85f));
        }
        if (!p.caption.empty())
            Materials::engravedText(g, p.caption,
                                    c.translated(static_cast<float>(p.captionDx), static_cast<float>(p.captionDy)),
                                    captionFont, look.captionColour, !darkCaption);
    }
    // Channel lamps or inputs.
    for (const auto& lamp : look.lamps)
    {
        const Point<float> c(static_cast<float>(lamp.x), static_cast<float>(lamp.y));
        if (look.inputJacks)
        {
            inputJack(g, c);
            Materials::engravedText(g, lamp.caption, c.translated(0.0f, -36.0f), captionFont, look.captionColour,
                                    !darkCaption);
        }
        else
        {
            lampBezel(g, c);
            g.setFont(captionFont);
            g.setColour(look.captionColour);
            Materials::drawText(g, lamp.caption, Rectangle<float>(c.x + 24.0f, c.y - 10.0f, 120.0f, 20.0f),
                                Justification::centredLeft);
        }
    }
    // Centred between the two jacks at x 260 and 337 and 48 px below them. Moving the jacks in
    // ampLook does not move this caption.
    if (look.inputJacks)
        Materials::engravedText(g, "INPUT", {298.0f, 388.0f}, captionFont, look.captionColour, !darkCaption);
}

// The skin is RGB without alpha because the backdrop covers every pixel.
Image paintSkin(int amp)
{
    Image image(Image::RGB, 1600, 900, true);
    paintAmpBody(image, amp);
    return image;
}

// Draws only the lit state, on a transparent image with the lamp at its centre. The style decides
// between lens and jack ring; the frame size comes from the entry.
Image paintIndicator(const Entry& entry)
{
    // "ampN:x:y": a lit lamp (or a lit ring around an input jack) whose
    // glow fills the image; the panel lays it over its lamp at (x, y).
    const auto parts = StringArray::fromTokens(String(entry.style), ":", "");
    // Only the first part of the style is read here. For "amp6:260:340" it is "amp6", which
    // selects the blue ring; any other value gives the red lamp.
    const bool jack = parts[0] == "amp6";
    Image image(Image::ARGB, entry.frameWidth, entry.frameHeight, true);
    Graphics g(image);
    const float x = 0.5f * static_cast<float>(entry.frameWidth), y = 0.5f * static_cast<float>(entry.frameHeight);
    const auto colour = jack ? Colour(90, 170, 255) : Colour(255, 40, 24);
    // The glow has a fixed radius of 42 px, whatever the frame size, so a frame smaller than 84 px
    // in either direction would cut it off.
    g.setGradientFill(ColourGradient(colour.withAlpha(0.55f), x, y, colour.withAlpha(0.0f), x + 42.0f, y, true));
    g.fillEllipse(x - 42.0f, y - 42.0f, 84.0f, 84.0f);
    if (jack)
    {
        g.setColour(colour.brighter(0.6f));
        g.drawEllipse(x - 23.0f, y - 23.0f, 46.0f, 46.0f, 3.0f);
    }
    else
    {
        g.setGradientFill(
            ColourGradient(Colour(255, 220, 200), x - 3.0f, y - 4.0f, colour, x + 10.0f, y + 10.0f, true));
        g.fillEllipse(x - 10.0f, y - 10.0f, 20.0f, 20.0f);
        g.setColour(Colours::white.withAlpha(0.7f));
        g.fillEllipse(x - 6.0f, y - 7.0f, 6.0f, 4.0f);
    }
    return image;
}

// Makes a small framed picture of the amplifier by painting its full skin again and scaling down a
// part of it, so the thumbnail follows every change of the skin.
Image paintGuide(int amp)
{
    const auto skin = paintSkin(amp);
    const auto look = ampLook(amp);
    Image image(Image::ARGB, 300, 152, true);
    Graphics g(image);
    const auto area = Rectangle<float>(300.0f, 152.0f).reduced(4.0f);
    Path frame;
    frame.addRoundedRectangle(area, 10.0f);
    g.setColour(Colour(16, 16, 18));
    g.fillPath(frame);
    g.saveState();
    g.reduceClipRegion(frame);
    // The margin keeps the handle and some of the shadow in view. For amplifier 1 the crop is 1180
    // by 590 px; fitted into 280 by 132 with its proportions kept, the height decides and the
    // picture becomes 264 by 132, centred.
    const auto source = look.head.expanded(30, 40);
    const auto crop = skin.getClippedImage(source);
    g.fillAll(Colour(16, 16, 18));
    g.drawImage(crop, area.reduced(6.0f), RectanglePlacement::centred);
    // The clip ends before the frame is stroked, as the outer half of the 2 px line lies outside
    // the clip path and would be lost.
    g.restoreState();
    g.setColour(Colour(60, 67, 72));
    g.strokePath(frame, PathStrokeType(2.0f));
    return image;
}

// Draws the backdrop of the whole panel: a metal strip down to y 96, another from y 758, and a
// plain gradient between them. The dark and light lines are laid on afterwards, because the metal
// would cover them.
Image paintBackground()
{
    Image image(Image::RGB, 1600, 900, true);
    {
        Graphics g(image);
        g.setGradientFill(ColourGradient(Colour(30, 31, 34), 0, 100, Colour(18, 18, 20), 0, 760, false));
        g.fillAll();
    }
    Materials::brushedMetal(image, {0, 0, 1600, 96}, Colour(26, 27, 30), 3u);
    Materials::brushedMetal(image, {0, 758, 1600, 142}, Colour(30, 31, 34), 5u);
    Graphics g(image);
    g.setColour(Colour(8, 8, 9));
    g.fillRect(0, 96, 1600, 2);
    g.setColour(Colour(92, 146, 184).withAlpha(0.55f));
    g.fillRect(0, 98, 1600, 1);
    g.setColour(Colour(8, 8, 9));
    g.fillRect(0, 756, 1600, 2);
    g.setColour(Colours::white.withAlpha(0.08f));
    g.fillRect(0, 758, 1600, 1);
    // Recessed wells behind the footer's groups.
    const int wells[][2] = {{22, 276}, {290, 410}, {440, 1320}, {1340, 1578}};
    for (const auto& w : wells)
    {
        const auto r = Rectangle<float>(static_cast<float>(w[0]), 772.0f, static_cast<float>(w[1] - w[0]), 118.0f);
        g.setColour(Colours::black.withAlpha(0.28f));
        g.fillRoundedRectangle(r, 10.0f);
        // An outline that runs from dark at the top to light at the bottom makes the field look
        // sunk in.
        g.setGradientFill(ColourGradient(Colours::black.withAlpha(0.6f), r.getX(), r.getY(),
                                         Colours::white.withAlpha(0.12f), r.getX(), r.getBottom(), false));
        g.drawRoundedRectangle(r, 10.0f, 1.5f);
    }
    return image;
}

// Makes a black layer that is clear in the middle and darkens towards the edges, to be laid over
// other pictures.
Image paintShadow()
{
    Image image(Image::ARGB, 1600, 900, true);
    // Write-only access is enough because the loops set every pixel.
    Image::BitmapData data(image, Image::BitmapData::writeOnly);
    for (int y = 0; y < 900; ++y)
        for (int x = 0; x < 1600; ++x)
        {
            const float dx = (static_cast<float>(x) - 800.0f) / 800.0f;
            const float dy = (static_cast<float>(y) - 450.0f) / 450.0f;
            // Distance from the centre with both half sizes scaled to 1; the factor 0.8 makes the
            // sides darken less than the top and bottom.
            const float d = std::sqrt(dx * dx * 0.8f + dy * dy);
            // Below a distance of 0.55 nothing is darkened, and squaring makes the start soft. The
            // middle of the left edge has d 0.894, which gives 0.459 and an alpha of about 0.13;
            // the middle of the top edge reaches about 0.22, and the corners are clamped to the
            // full 0.62.
            float a = std::clamp((d - 0.55f) / 0.75f, 0.0f, 1.0f);
            a = a * a * 0.62f;
            data.setPixelColour(x, y, Colours::black.withAlpha(a));
        }
    return image;
}

// Draws a pedal without its movable controls. Styles other than "screamer" and "delay" give the
// reverb pedal, both here and in the archive chosen further down.
Image paintPedal(const String& style)
{
    Colour paint;
    String name, kind;
    if (style == "screamer")
        paint = Colour(58, 138, 74), name = "GREEN DRIVE", kind = "OVERDRIVE";
    else if (style == "delay")
        paint = Colour(58, 96, 140), name = "ECHO LINE", kind = "ANALOG-STYLE DELAY";
    else
        paint = Colour(92, 58, 128), name = "PLATE HALL", kind = "REVERB";

    Image image(Image::ARGB, 650, 650, true);
    const Rectangle<int> box(130, 36, 390, 580);
    // The body gets its own transparent image because clipToPath clears everything outside the
    // shape. On the final image that would also erase the soft shadow.
    Image body(Image::ARGB, 650, 650, true);
    // The seed is the hash of the style text, so each style has its own flakes, and renaming a
    // style changes its pattern.
    Materials::flakePaint(body, box, paint, static_cast<uint32_t>(style.hashCode()));
    Materials::lightFromTopLeft(body, box, 0.45f);
    Path shape;
    shape.addRoundedRectangle(box.toFloat(), 30.0f);
    Materials::clipToPath(body, shape);
    Graphics g(image);
    Materials::softShadow(g, shape, 10.0f, 18.0f, 0.9f);
    // Images are drawn with the opacity of the current fill, so it is set back to full after the
    // translucent shadow.
    g.setOpacity(1.0f);
    g.drawImageAt(body, 0, 0);
    Materials::bevel(g, box.toFloat(), 30.0f, 5.0f);
    g.setColour(Colours::black.withAlpha(0.5f));
    g.drawRoundedRectangle(box.toFloat(), 30.0f, 2.0f);
    // Jacks on the sides.
    for (float x : {122.0f, 518.0f})
    {
        // Each jack is 10 px wide and overlaps the body by 2 px, so 8 px stick out: the left one
        // covers x 122 to 132 and the body starts at 130.
        g.setGradientFill(
            ColourGradient(Colour(230, 230, 232), x, 170.0f, Colour(90, 90, 96), x + 10.0f, 214.0f, false));
        g.fillRoundedRectangle(x, 168.0f, 10.0f, 44.0f, 3.0f);
    }
    // Screws of the bottom plate.
    for (float x : {150.0f, 500.0f})
        for (float y : {56.0f, 596.0f})
            Materials::screw(g, {x, y}, 6.0f, x * 0.02f + y * 0.01f);
    // Footswitch plate: a darker field under the switch.
    const auto field = Rectangle<float>(164.0f, 452.0f, 322.0f, 146.0f);
    // Filled before the texts, since the name and the lower part of the kind caption lie on this
    // field.
    g.setColour(Colours::black.withAlpha(0.18f));
    g.fillRoundedRectangle(field, 14.0f);
    // Name and kind between the LED and the footswitch, and at the bottom.
    g.setFont(Materials::font(true, 30.0f).withExtraKerningFactor(0.08f));
    g.setColour(Colours::black.withAlpha(0.45f));
    Materials::drawText(g, name, Rectangle<float>(130.0f, 566.0f, 390.0f, 36.0f).translated(1.5f, 2.0f),
                        Justification::centred);
    g.setColour(Colour(245, 245, 240));
    Materials::drawText(g, name, Rectangle<float>(130.0f, 566.0f, 390.0f, 36.0f), Justification::centred);
    g.setFont(Materials::font(true, 12.0f).withExtraKerningFactor(0.25f));
    g.setColour(Colour(245, 245, 240).withAlpha(0.85f));
    Materials::drawText(g, kind, Rectangle<float>(130.0f, 446.0f, 390.0f, 16.0f).translated(0.0f, -0.0f),
                        Justification::centred);
    Materials::drawText(g, "VARDECK", Rectangle<float>(130.0f, 46.0f, 390.0f, 16.0f), Justification::centred);

    const auto captionFont = Materials::font(true, 15.0f).withExtraKerningFactor(0.1f);
    const std::string archive = style == "screamer" ? "Screamer" : (style == "delay" ? "Delay" : "Reverb");
    for (const auto& p : placements())
    {
        // A placement without a caption is skipped entirely, so its knob gets no scale either; in
        // paintAmpBody the scale does not depend on the caption.
        if (p.archive != archive || p.caption.empty())
            continue;
        const Point<float> c(static_cast<float>(p.x), static_cast<float>(p.y));
        // The frame width is the constant 140 here instead of being looked up, so it has to follow
        // the strip if that changes. At scale 1 the ticks start at 140 * 0.44 + 3 = 64.6 px.
        if (p.strip == "KnobXQPedals.png")
            knobScale(g, c, 140.0f * p.scale * 0.44f + 3.0f, Colour(245, 245, 240).withAlpha(0.85f));
        Materials::engravedText(
            g, p.caption, c.translated(static_cast<float>(p.captionDx), static_cast<float>(p.captionDy)),
            p.strip == "ButtonPrePost.png" ? Materials::font(true, 11.0f) : captionFont, Colour(245, 245, 240), true);
    }
    return image;
}

// Draws one cabinet on a transparent layer of full panel size, so it can be laid over the panel
// without an offset. The two boxes span x 372 to 792 and 808 to 1228, mirrored about the centre at
// 800. Different seeds keep their grain and cloth from being identical.
Image paintCabinet(bool left)
{
    Image image(Image::ARGB, 1600, 900, true);
    const int cx = left ? 582 : 1018;
    const Rectangle<int> box(cx - 210, 250, 420, 452);
    Image body(Image::ARGB, 1600, 900, true);
    Materials::tolex(body, box, Colour(22, 22, 24), left ? 71u : 73u);
    // The extra 70 px at the top leave a strip of covering for the logo plate: the cloth starts at
    // y 342 and the plate ends at 307.
    const auto grilleArea = box.reduced(22).withTrimmedTop(70);
    Materials::grilleCloth(body, grilleArea, Colour(52, 46, 38), Colour(150, 136, 112), left ? 81u : 83u);
    Materials::lightFromTopLeft(body, box, 0.35f);
    Path shape;
    shape.addRoundedRectangle(box.toFloat(), 14.0f);
    Materials::clipToPath(body, shape);

    Graphics g(image);
    Materials::softShadow(g, shape, 10.0f, 22.0f, 0.9f);
    g.setOpacity(1.0f);
    g.drawImageAt(body, 0, 0);
    // The speaker behind the cloth: basket, surround, cone and dust cap,
    // seen through the weave.
    const Point<float> c(static_cast<float>(cx), 506.0f);
    g.saveState();
    // The largest disc has a radius of 168 px and starts at y 338, just above the cloth; the clip
    // keeps it off the covering. It is lifted again before the piping, which lies outside the
    // cloth.
    g.reduceClipRegion(grilleArea);
    const float r = 160.0f;
    // The speaker is painted over the finished cloth in translucent black and white, so the weave
    // stays visible through it.
    g.setColour(Colours::black.withAlpha(0.45f));
    g.fillEllipse(c.x - r - 8, c.y - r - 8, 2 * r + 16, 2 * r + 16);
    g.setGradientFill(ColourGradient(Colours::white.withAlpha(0.10f), c.x - r, c.y - r, Colours::black.withAlpha(0.35f),
                                     c.x + r, c.y + r, false));
    g.fillEllipse(c.x - r, c.y - r, 2 * r, 2 * r);
    for (float rr : {r * 0.92f, r * 0.8f, r * 0.62f, r * 0.45f})
    {
        // Each ring is a dark circle and a faint light one shifted 2 px to the bottom right, which
        // reads as a groove under light from the top left.
        g.setColour(Colours::black.withAlpha(0.28f));
        g.drawEllipse(c.x - rr, c.y - rr, 2 * rr, 2 * rr, 3.0f);
        g.setColour(Colours::white.withAlpha(0.06f));
        g.drawEllipse(c.x - rr + 2, c.y - rr + 2, 2 * rr, 2 * rr, 1.5f);
    }
    g.setGradientFill(ColourGradient(Colours::white.withAlpha(0.25f), c.x - 30, c.y - 30,
                                     Colours::black.withAlpha(0.4f), c.x + 30, c.y + 30, false));
    g.fillEllipse(c.x - 40, c.y - 40, 80, 80);
    g.restoreState();
    // Piping around the cloth, the logo plate and corners.
    g.setColour(Colours::black.withAlpha(0.6f));
    g.drawRoundedRectangle(grilleArea.toFloat().expanded(3.0f), 6.0f, 4.0f);
    g.setColour(Colour(210, 204, 190));
    g.drawRoundedRectangle(grilleArea.toFloat().expanded(1.5f), 5.0f, 2.0f);
    const auto plate = Rectangle<float>(180.0f, 34.0f).withCentre({c.x, 290.0f});
    g.setGradientFill(ColourGradient(Colour(240, 240, 242), plate.getX(), plate.getY(), Colour(110, 110, 116),
                                     plate.getX(), plate.getBottom(), false));
    g.fillRoundedRectangle(plate, 6.0f);
    g.setColour(Colour(24, 24, 26));
    g.setFont(Materials::font(true, 17.0f).withExtraKerningFactor(0.3f));
    Materials::drawText(g, "VARDECK", plate, Justification::centred);
    g.setColour(Colours::black.withAlpha(0.7f));
    g.drawRoundedRectangle(box.toFloat(), 14.0f, 2.5f);
    Materials::bevel(g, box.toFloat().reduced(2.0f), 13.0f, 3.0f);
    for (int i = 0; i < 4; ++i)
    {
        const float x = (i % 2 == 0) ? static_cast<float>(box.getX()) : static_cast<float>(box.getRight()) - 40.0f;
        const float y = (i / 2 == 0) ? static_cast<float>(box.getY()) : static_cast<float>(box.getBottom()) - 40.0f;
        g.setGradientFill(
            ColourGradient(Colour(236, 236, 238), x, y, Colour(96, 96, 102), x + 40.0f, y + 40.0f, false));
        g.fillRoundedRectangle(x, y, 40.0f, 40.0f, 10.0f);
        Materials::screw(g, {x + 20.0f, y + 20.0f}, 4.5f, static_cast<float>(i));
    }
    return image;
}

// Draws the fixed parts of the tuner: frame, title strip, meter window with its scale, and dark
// fields for the displays and buttons. No reading is drawn here.
Image paintTunerPanel()
{
    Image image(Image::ARGB, 1000, 331, true);
    Graphics g(image);
    const auto area = Rectangle<float>(1000.0f, 331.0f);
    g.setGradientFill(ColourGradient(Colour(34, 35, 38), 0, 0, Colour(18, 18, 20), 0, 331, false));
    g.fillRoundedRectangle(area, 12.0f);
    g.setColour(Colour(60, 67, 72));
    g.drawRoundedRectangle(area.reduced(1.0f), 12.0f, 2.0f);
    g.setColour(Colours::black.withAlpha(0.3f));
    g.fillRoundedRectangle(Rectangle<float>(8.0f, 6.0f, 984.0f, 38.0f), 8.0f);
    // The meter window and its scale.
    const auto meter = Rectangle<float>(880.0f, 45.0f).withCentre({500.0f, 121.0f});
    g.setColour(Colour(10, 10, 11));
    g.fillRoundedRectangle(meter.expanded(6.0f), 8.0f);
    Materials::bevel(g, meter.expanded(6.0f), 8.0f, 2.0f);
    // Gives 21 ticks from -50 to 50, longest at multiples of 25, medium at the other multiples of
    // 10. The test for 25 comes first so that -50, 0 and 50 get the longest.
    for (int i = -50; i <= 50; i += 5)
    {
        // Maps -50 to 50 onto the meter's width less 4 px at each end: -50 falls on x 64, 0 on
        // 500, 25 on 718 and 50 on 936. A pointer drawn over this panel has to use the same
        // mapping to meet the ticks.
        const float x = meter.getCentreX() + static_cast<float>(i) / 50.0f * (meter.getWidth() * 0.5f - 4.0f);
        const float len = i % 25 == 0 ? 14.0f : (i % 10 == 0 ? 10.0f : 6.0f);
        g.setColour(i == 0 ? Colour(92, 146, 184) : Colour(150, 152, 158));
        g.fillRect(x - 1.0f, meter.getY() - 10.0f - len, 2.0f, len);
        g.fillRect(x - 1.0f, meter.getBottom() + 10.0f, 2.0f, len * 0.6f);
    }
    // Recessed windows of the note display, the reference field and the
    // mute button.
    for (const auto& r : {Rectangle<float>(180.0f, 112.0f).withCentre({500.0f, 248.0f}),
                          Rectangle<float>(132.0f, 68.0f).withCentre({882.0f, 244.0f})})
    {
        g.setColour(Colour(8, 10, 12));
        g.fillRoundedRectangle(r, 8.0f);
        Materials::bevel(g, r, 8.0f, 2.0f);
    }
    g.setColour(Colours::black.withAlpha(0.35f));
    g.fillEllipse(Rectangle<float>(84.0f, 84.0f).withCentre({120.0f, 244.0f}));
    g.fillEllipse(Rectangle<float>(96.0f, 96.0f).withCentre({306.0f, 244.0f}));
    return image;
}
}

// The only function here that can be called from outside. It makes a new image on each call and
// keeps nothing between calls.
Image paint(const Entry& entry)
{
    const String style(entry.style);
    // Reads just the one character after "amp": "amp3" gives 3 and "amp6:260:340" gives 6, while a
    // number of two digits would lose its second. Styles without the prefix give 0, which the
    // kinds that are not amplifiers ignore.
    const int amp = style.startsWith("amp") ? style.substring(3, 4).getIntValue() : 0;
    switch (entry.kind)
    {
        case Kind::Background:
            return paintBackground();
        case Kind::Shadow:
            return paintShadow();
        case Kind::AmpSkin:
            return paintSkin(amp);
        case Kind::Indicator:
            return paintIndicator(entry);
        case Kind::Guide:
            return paintGuide(amp);
        case Kind::PedalBody:
            return paintPedal(style);
        case Kind::CabinetLeft:
            return paintCabinet(true);
        case Kind::CabinetRight:
            return paintCabinet(false);
        case Kind::TunerPanel:
            return paintTunerPanel();
        default:
            // Kinds without a painter here give a null image, so the caller has to check isValid
            // before using the result.
            return {};
    }
}
}
