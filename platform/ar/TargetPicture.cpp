/*
 * Paints two kinds of picture from seeded random draws: a sharp-edged collage to be tracked, and a
 * softer backdrop to put behind it. Both paint in layers, so later shapes cover earlier ones and
 * the order of the loops shapes the result. Each picture has its own generator, and every draw
 * advances it: adding, removing or moving one changes all that is painted after it for the same
 * seed.
 */
#include "platform/ar/TargetPicture.h"

#include "platform/ar/OpenCVImage.h"

#include <opencv2/imgproc.hpp>

#include <random>

namespace ar {

namespace {

// Plain draws from the generator's own words: the standard library's
// distributions differ between implementations, these do not.
class Draws {
public:
    explicit Draws(uint32_t seed) : engine_(seed) {}
    // Gives 0 to bound - 1. The bound must be above zero, as it is the divisor.
    int below(int bound) { return int(engine_() % uint32_t(bound)); }
    // Both ends are included: between(3, 6) is 3 + below(4). High must not be less than low.
    int between(int low, int high) { return low + below(high - low + 1); }
    cv::Scalar colour() { return cv::Scalar(below(256), below(256), below(256)); }

private:
    std::mt19937 engine_;
};

}

Image makeTargetPicture(uint32_t seed, int width, int height) {
    Draws draw(seed);
    cv::Mat picture(height, width, CV_8UC3, cv::Scalar(235, 235, 235));
    // Shape sizes scale with the shorter side. At 480 x 360 it is 360, giving patches of 60 to 180
    // pixels and, in the next loop, shapes sized 8 to 40.
    const int side = std::min(width, height);
    // Large patches first, then ever smaller shapes over them.
    for (int i = 0; i < 12; ++i) {
        const cv::Point corner(draw.below(width), draw.below(height));
        const cv::Size size(draw.between(side / 6, side / 2), draw.between(side / 6, side / 2));
        // Patches may run over the right and bottom edges; OpenCV clips them.
        cv::rectangle(picture, cv::Rect(corner, size), draw.colour(), cv::FILLED);
    }
    for (int i = 0; i < 160; ++i) {
        const cv::Point centre(draw.below(width), draw.below(height));
        const int size = draw.between(side / 60 + 2, side / 9);
        const cv::Scalar colour = draw.colour();
        switch (draw.below(4)) {
        case 0: cv::circle(picture, centre, size, colour, cv::FILLED, cv::LINE_AA); break;
        case 1:
            cv::rectangle(picture, cv::Rect(centre, cv::Size(size, draw.between(2, size * 2))), colour, cv::FILLED);
            break;
        case 2: {
            const cv::Point corners[3] = {centre, centre + cv::Point(draw.between(-size, size), size),
                                          centre + cv::Point(size, draw.between(-size, size))};
            // Three points always form a convex outline, so the faster convex fill is enough.
            cv::fillConvexPoly(picture, corners, 3, colour, cv::LINE_AA);
            break;
        }
        default:
            // Bars reach up to three times as far sideways as up or down, so they tend to lie
            // flat.
            cv::line(picture, centre, centre + cv::Point(draw.between(-3 * size, 3 * size), draw.between(-size, size)),
                     colour, draw.between(2, 5), cv::LINE_AA);
            break;
        }
    }
    // Small black-and-white tiles: sharp corners at the finest scale.
    for (int i = 0; i < 40; ++i) {
        const int tile = draw.between(3, 6);
        // Keeps the whole 4 x 4 grid inside the picture. A tile of 6 needs 24 pixels, so both
        // sides must be more than 24 for the bound to stay positive.
        const cv::Point origin(draw.below(width - 4 * tile), draw.below(height - 4 * tile));
        // About half the cells are painted black; the others keep what lies beneath.
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                if (draw.below(2) == 1)
                    cv::rectangle(picture,
                                  cv::Rect(origin + cv::Point(column * tile, row * tile), cv::Size(tile, tile)),
                                  cv::Scalar(0, 0, 0), cv::FILLED);
    }
    // Painted last so that no shape breaks the border. The line is centred on the edge, so part of
    // its thickness (6 at 480 x 360) falls outside.
    cv::rectangle(picture, cv::Rect(0, 0, width, height), cv::Scalar(20, 20, 20), std::max(2, side / 60));
    return imageFromMat(picture);
}

Image makeBackgroundPicture(uint32_t seed, int width, int height) {
    Draws draw(seed);
    cv::Mat background(height, width, CV_8UC3, cv::Scalar(120, 130, 125));
    // Radii run from 10 to a sixth of the width (106 at 640), so the width must be at least 60.
    for (int i = 0; i < 60; ++i)
        cv::circle(background, cv::Point(draw.below(width), draw.below(height)), draw.between(10, width / 6),
                   cv::Scalar(draw.between(60, 200), draw.between(60, 200), draw.between(60, 200)), cv::FILLED);
    // With a zero size OpenCV derives the kernel from the sigma of 9. The blur comes before the
    // thin lines, which therefore stay sharp.
    cv::GaussianBlur(background, background, cv::Size(0, 0), 9);
    for (int i = 0; i < 25; ++i)
        cv::line(background, cv::Point(draw.below(width), draw.below(height)),
                 cv::Point(draw.below(width), draw.below(height)), draw.colour(), 1, cv::LINE_AA);
    return imageFromMat(background);
}

}
