/*
 * Fills image areas with textures computed from seeded noise and draws finishing details such as
 * shadows, screws, bevels and text. The texture functions first build noise tables sized from the
 * requested area, then hand shadePixels a lambda that works out one pixel's colour from them.
 * Lighting and path clipping work on pixels that are already there, so they belong after the
 * texture. The typefaces and one mutex are the only state kept between calls, and both font
 * creation and text drawing go through that mutex.
 */
#include "Materials.h"

#include "app/fonts/EmbeddedFonts.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace Artwork::Materials
{
namespace
{
juce::Typeface::Ptr typefaceOf(const Pyrix::EmbeddedFonts::FontData& data)
{
    return juce::Typeface::createSystemTypefaceFor(data.data, data.size);
}

// Held wherever a typeface is made or a glyph is drawn.
std::mutex& textLock()
{
    // std::mutex cannot be locked twice by one thread, so code that holds this lock must not call
    // font() or drawText(), which take it themselves.
    static std::mutex lock;
    return lock;
}

// A field of noise smoothed by box blurs: returns values around 0.
std::vector<float> smoothNoise(int w, int h, uint32_t seed, int radius, int passes)
{
    // Each pass blurs the rows into tmp and then the columns back into field, using a running sum
    // so that the cost does not grow with the radius. Width and height must be at least 1, because
    // the edge clamps need a valid last index.
    Noise n(seed);
    std::vector<float> field(static_cast<size_t>(w) * h);
    for (auto& v : field)
        v = n.next() - 0.5f;
    std::vector<float> tmp(field.size());
    for (int p = 0; p < passes; ++p)
    {
        for (int y = 0; y < h; ++y)
        {
            float sum = 0.0f;
            // The window for x = 0 reaches left of the row, so the edge value is counted again for
            // each missing position. That keeps the divisor at 2 * radius + 1 everywhere.
            for (int x = -radius; x <= radius; ++x)
                sum += field[static_cast<size_t>(y) * w + std::clamp(x, 0, w - 1)];
            for (int x = 0; x < w; ++x)
            {
                tmp[static_cast<size_t>(y) * w + x] = sum / static_cast<float>(2 * radius + 1);
                // Slides the window one step: with radius 1 at x = 5 it adds column 7 and drops
                // column 4, leaving columns 5 to 7 for x = 6.
                sum += field[static_cast<size_t>(y) * w + std::min(x + radius + 1, w - 1)] -
                       field[static_cast<size_t>(y) * w + std::max(x - radius, 0)];
            }
        }
        for (int x = 0; x < w; ++x)
        {
            float sum = 0.0f;
            for (int y = -radius; y <= radius; ++y)
                sum += tmp[static_cast<size_t>(std::clamp(y, 0, h - 1)) * w + x];
            for (int y = 0; y < h; ++y)
            {
                field[static_cast<size_t>(y) * w + x] = sum / static_cast<float>(2 * radius + 1);
                sum += tmp[static_cast<size_t>(std::min(y + radius + 1, h - 1)) * w + x] -
                       tmp[static_cast<size_t>(std::max(y - radius, 0)) * w + x];
            }
        }
    }
    return field;
}

juce::uint8 toByte(float v)
{
    // Clamping comes first because converting an out-of-range float to a byte is undefined.
    // Fractions are cut off, not rounded.
    return static_cast<juce::uint8>(std::clamp(v, 0.0f, 255.0f));
}

// Calls shade row by row from the left, so a lambda that draws from a Noise gets its values in a
// fixed order. The coordinates count from the corner of the clipped area. Clipping can only shrink
// the area, so tables sized from the unclipped one still cover each index. Pixels are written
// opaque, replacing what was there.
template <typename Shade>
void shadePixels(juce::Image& image, juce::Rectangle<int> area, Shade shade)
{
    area = area.getIntersection(image.getBounds());
    juce::Image::BitmapData data(image, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                 juce::Image::BitmapData::readWrite);
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
        {
            float r = 0, g = 0, b = 0;
            shade(x, y, r, g, b);
            data.setPixelColour(x, y, juce::Colour(toByte(r), toByte(g), toByte(b)));
        }
}
}

juce::Font font(bool bold, float height)
{
    const std::lock_guard<std::mutex> hold(textLock());
    // Both faces are created on the first call, while the lock is held, and reused afterwards for
    // any height.
    static const juce::Typeface::Ptr regular = typefaceOf(Pyrix::EmbeddedFonts::interRegular());
    static const juce::Typeface::Ptr boldFace = typefaceOf(Pyrix::EmbeddedFonts::interBold());
    return juce::Font(bold ? boldFace : regular).withHeight(height);
}

void tolex(juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, uint32_t seed, float bump)
{
    const int w = area.getWidth(), h = area.getHeight();
    // Three noise sources with different seeds: a tight grain for the relief, a wide blur for slow
    // blotches and unblurred noise for single pixels.
    const auto grain = smoothNoise(w, h, seed, 1, 2);
    const auto blotch = smoothNoise(w, h, seed + 17, 12, 2);
    Noise fine(seed + 3);
    const float br = colour.getFloatRed() * 255.0f, bg = colour.getFloatGreen() * 255.0f,
                bb = colour.getFloatBlue() * 255.0f;
    shadePixels(image, area, [&](int x, int y, float& r, float& g, float& b) {
        const size_t i = static_cast<size_t>(y) * w + x;
        // The lower right neighbour, held at the last row and column so that the bottom right
        // pixel compares with itself and gets no relief.
        const size_t j = static_cast<size_t>(std::min(y + 1, h - 1)) * w + std::min(x + 1, w - 1);
        const float relief = (grain[i] - grain[j]) * 9.0f * bump;
        const float k = 1.0f + relief + blotch[i] * 1.2f + (fine.next() - 0.5f) * 0.06f;
        // Added equally to all channels, because scaling alone leaves black black. A relief of
        // 0.18 scales the colour by about 1.18 and adds 1.8.
        const float lift = 10.0f * std::max(0.0f, relief);
        r = br * k + lift;
        g = bg * k + lift;
        b = bb * k + lift;
    });
}

void tweed(juce::Image& image, juce::Rectangle<int> area, uint32_t seed)
{
    const int w = area.getWidth(), h = area.getHeight();
    const auto blotch = smoothNoise(w, h, seed, 10, 2);
    Noise fine(seed + 5);
    shadePixels(image, area, [&](int x, int y, float& r, float& g, float& b) {
        // 4000 is a multiple of both 8 and 4, so it shifts neither pattern; it keeps x - y from
        // going negative for heights up to 4000.
        const int d = (x + y + 4000) % 8;
        const int e = (x - y + 4000) % 4;
        // Diagonal bands, four pixels light and four dark, with the first pixel of each darkened
        // as an edge. Before noise, light 1.0 gives red 230 and light 0.62 about 200.
        float light = d < 4 ? 1.0f : 0.62f;
        if (d == 0 || d == 4)
            light *= 0.85f;
        light *= e == 0 ? 0.9f : 1.0f;
        const float n = 1.0f + blotch[static_cast<size_t>(y) * w + x] * 2.0f + (fine.next() - 0.5f) * 0.12f;
        // Yellowed lacquer over cream and brown threads.
        r = (150.0f + 80.0f * light) * n;
        g = (112.0f + 70.0f * light) * n;
        b = (62.0f + 42.0f * light) * n;
    });
}

void brushedMetal(juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, uint32_t seed)
{
    const int w = area.getWidth(), h = area.getHeight();
    Noise n(seed);
    std::vector<float> rows(static_cast<size_t>(h));
    for (auto& v : rows)
        v = n.next() - 0.5f;
    std::vector<float> streak(static_cast<size_t>(w) * 4);
    for (auto& v : streak)
        v = n.next() - 0.5f;
    const float br = colour.getFloatRed() * 255.0f, bg = colour.getFloatGreen() * 255.0f,
                bb = colour.getFloatBlue() * 255.0f;
    shadePixels(image, area, [&](int x, int y, float& r, float& g, float& b) {
        // Neighbouring pixels read neighbouring entries, and each row starts 131 entries further
        // on, wrapping at the table's end. With w = 100, row 4 starts at 524 % 400 = 124.
        const float s = streak[static_cast<size_t>((x + y * 131) % (w * 4))];
        const float k = 1.0f + rows[static_cast<size_t>(y)] * 0.10f + s * 0.05f +
                        0.05f * std::sin(static_cast<float>(x) * 0.004f + static_cast<float>(y) * 0.0007f);
        r = br * k;
        g = bg * k;
        b = bb * k;
    });
}

void grilleCloth(juce::Image& image, juce::Rectangle<int> area, juce::Colour base, juce::Colour thread, uint32_t seed)
{
    Noise n(seed);
    const int w = area.getWidth();
    std::vector<float> jitter(static_cast<size_t>(w + area.getHeight()) + 8);
    for (auto& v : jitter)
        v = n.next();
    shadePixels(image, area, [&](int x, int y, float& r, float& g, float& b) {
        // Basket weave of 3-pixel threads: horizontal and vertical threads
        // alternate over and under.
        const int cx = x / 3, cy = y / 3;
        const bool over = ((cx + cy) & 1) == 0;
        const int along = over ? x % 3 : y % 3;
        const float ridge = along == 1 ? 1.0f : 0.55f;
        // Cells of one parity look up their jitter by row, from entry w upwards, and the others by
        // column from 0, so the two never share an entry. With w = 300, pixel (30, 12) is in cell
        // (10, 4) and reads entry 304.
        const float j = 0.85f + 0.3f * jitter[static_cast<size_t>(over ? cy + w : cx)];
        // Above 1 the blend would overshoot the thread colour.
        const float t = std::clamp(ridge * j, 0.0f, 1.0f);
        const float gap = (x % 3 == 2 && y % 3 == 2) ? 0.5f : 1.0f;
        r = (base.getFloatRed() + (thread.getFloatRed() - base.getFloatRed()) * t) * 255.0f * gap;
        g = (base.getFloatGreen() + (thread.getFloatGreen() - base.getFloatGreen()) * t) * 255.0f * gap;
        b = (base.getFloatBlue() + (thread.getFloatBlue() - base.getFloatBlue()) * t) * 255.0f * gap;
    });
}

void flakePaint(juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, uint32_t seed)
{
    Noise n(seed);
    const float br = colour.getFloatRed() * 255.0f, bg = colour.getFloatGreen() * 255.0f,
                bb = colour.getFloatBlue() * 255.0f;
    shadePixels(image, area, [&](int, int, float& r, float& g, float& b) {
        const float f = n.next();
        // One noise value decides both whether the pixel is a flake and how bright it is. A flake
        // on a channel of 200 reaches 290, which toByte limits to 255.
        const float k = f > 0.985f ? 1.45f : 1.0f + (f - 0.5f) * 0.10f;
        r = br * k;
        g = bg * k;
        b = bb * k;
    });
}

void lightFromTopLeft(juce::Image& image, juce::Rectangle<int> area, float strength)
{
    area = area.getIntersection(image.getBounds());
    juce::Image::BitmapData data(image, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                 juce::Image::BitmapData::readWrite);
    const float w = static_cast<float>(area.getWidth()), h = static_cast<float>(area.getHeight());
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const float t = (static_cast<float>(x) / w * 0.4f + static_cast<float>(y) / h * 0.6f);
            // t runs from 0 at the top left to nearly 1 at the bottom right, so strength 0.4
            // scales from 1.2 down to about 0.8. Alpha is kept, unlike in shadePixels.
            const float k = 1.0f + strength * (0.5f - t);
            auto c = data.getPixelColour(x, y);
            data.setPixelColour(x, y,
                                juce::Colour::fromRGBA(toByte(c.getFloatRed() * 255.0f * k),
                                                       toByte(c.getFloatGreen() * 255.0f * k),
                                                       toByte(c.getFloatBlue() * 255.0f * k), c.getAlpha()));
        }
}

void clipToPath(juce::Image& image, const juce::Path& keep)
{
    // Starts fully transparent, so whatever lies outside the path stays that way. The result has
    // an alpha channel even if the input had none.
    juce::Image clipped(juce::Image::ARGB, image.getWidth(), image.getHeight(), true);
    {
        juce::Graphics g(clipped);
        g.reduceClipRegion(keep);
        g.drawImageAt(image, 0, 0);
    }
    // Repoints the caller's handle to new pixels; other juce::Image handles to the old ones keep
    // the unclipped picture. The Graphics is already destroyed here, so its drawing is finished.
    image = clipped;
}

void softShadow(juce::Graphics& g, const juce::Path& path, float offset, float radius, float opacity)
{
    // Stacked, growing copies approximate a blur without a convolution.
    const int steps = 8;
    for (int i = steps; i >= 1; --i)
    {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        const float grow = radius * t;
        const auto bounds = path.getBounds();
        // A path without width or height casts no shadow, and the divisions below would fail on
        // it.
        if (bounds.isEmpty())
            return;
        // Scales about the centre so the bounds gain grow on each side: a width of 20 with grow 2
        // gives 24 / 20 = 1.2.
        const float sx = (bounds.getWidth() + 2.0f * grow) / bounds.getWidth();
        const float sy = (bounds.getHeight() + 2.0f * grow) / bounds.getHeight();
        auto transform = juce::AffineTransform::scale(sx, sy, bounds.getCentreX(), bounds.getCentreY())
                             .translated(offset, offset * 1.2f);
        // Larger copies are fainter. With opacity 0.5 the alphas run from 0.05 to about 0.09 and
        // build up to roughly 0.45 where all eight overlap.
        g.setColour(juce::Colours::black.withAlpha(opacity / static_cast<float>(steps) * 1.6f * (1.0f - t * 0.5f)));
        g.fillPath(path, transform);
    }
}

void screw(juce::Graphics& g, juce::Point<float> centre, float radius, float slotAngle)
{
    juce::Path head;
    head.addEllipse(centre.x - radius, centre.y - radius, 2 * radius, 2 * radius);
    softShadow(g, head, radius * 0.25f, radius * 0.3f, 0.5f);
    g.setGradientFill(juce::ColourGradient(juce::Colour(235, 235, 235), centre.x - radius, centre.y - radius,
                                           juce::Colour(90, 90, 95), centre.x + radius, centre.y + radius, false));
    g.fillPath(head);
    g.setColour(juce::Colour(60, 60, 60));
    g.drawEllipse(centre.x - radius, centre.y - radius, 2 * radius, 2 * radius, radius * 0.12f);
    juce::Path slot;
    // Built around the origin so that the rotation turns it about its own middle before it is
    // moved to the screw's centre.
    slot.addRectangle(-radius * 0.8f, -radius * 0.14f, radius * 1.6f, radius * 0.28f);
    g.setColour(juce::Colour(45, 45, 48));
    g.fillPath(slot, juce::AffineTransform::rotation(slotAngle).translated(centre));
}

void bevel(juce::Graphics& g, juce::Rectangle<float> area, float corner, float width)
{
    g.setGradientFill(juce::ColourGradient(juce::Colours::white.withAlpha(0.45f), area.getX(), area.getY(),
                                           juce::Colours::black.withAlpha(0.55f), area.getRight(), area.getBottom(),
                                           false));
    // The stroke straddles its outline, so insetting by half the width keeps it inside the area.
    g.drawRoundedRectangle(area.reduced(width * 0.5f), corner, width);
}

void engravedText(juce::Graphics& g, const juce::String& text, juce::Point<float> centre, const juce::Font& f,
                  juce::Colour colour, bool darkEdge)
{
    g.setFont(f);
    const auto box = juce::Rectangle<float>(400.0f, f.getHeight() * 1.4f).withCentre(centre);
    g.setColour(darkEdge ? juce::Colours::black.withAlpha(0.6f) : juce::Colours::white.withAlpha(0.35f));
    // The edge copy goes first, one unit lower, so that the text proper covers all but a thin rim.
    drawText(g, text, box.translated(0.0f, 1.0f), juce::Justification::centred);
    g.setColour(colour);
    drawText(g, text, box, juce::Justification::centred);
}

void drawText(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
              juce::Justification justification)
{
    // Font and colour must already be set on g; only the drawing itself is locked.
    const std::lock_guard<std::mutex> hold(textLock());
    g.drawText(text, area, justification, false);
}
}
