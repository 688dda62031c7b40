// The picture adjustments of one engine: colour (hue, saturation, value), display aspect,
// rotation and mirroring. The screen and the captured files use the same definitions here, so a
// picture file shows what the user sees.
#pragma once
#include <cstdint>

#include "Corvex/CXTypes.h"

namespace Corvex {

struct PictureAdjust {
    int32_t hue = 50;         // 0 to 100, 50 neutral: a turn of -180 to +180 degrees around grey
    int32_t saturation = 50;  // 0 grey, 50 neutral, 100 twice as saturated
    int32_t value = 50;       // 0 black, 50 neutral, 100 twice as bright
    int32_t aspectNum = 0;    // display aspect; 0 and 0: the video's own
    int32_t aspectDen = 0;
    int32_t rotation = 0;     // clockwise: 0, 90, 180 or 270
    bool mirrorHorizontal = false;  // left and right swapped
    bool mirrorVertical = false;    // top and bottom swapped

    bool neutralColour() const { return hue == 50 && saturation == 50 && value == 50; }
    bool neutralGeometry() const { return rotation == 0 && !mirrorHorizontal && !mirrorVertical; }
    bool swapsSides() const { return rotation == 90 || rotation == 270; }
    // Applies one rotate(degrees, axis) call: axis 3 rotates; 180 on axis 1 (horizontal) or 2
    // (vertical) mirrors, 0 undoes. Other values are ignored; false then.
    bool applyRotate(int32_t degrees, int32_t axis);
};

// The colour change as a 3x3 matrix on RGB in 0..1, row-major: out = m * in. luma holds the
// weights of R, G and B in the picture's grey (its matrix's), null for BT.709's.
void colourMatrix(const PictureAdjust& adjust, float m[9], const float* luma = nullptr);

// The shown picture's share of a view's width and height (1 and 1 when it fills the view), centred: its
// aspect is the chosen display aspect, else the picture's own, turned with the rotation.
void letterBox(const PictureAdjust& adjust, int pictureWidth, int pictureHeight, int viewWidth, int viewHeight,
               double& sx, double& sy);

// For a point (u, v) of the shown picture (0..1, v down), the point of the source picture it
// shows, after the mirroring and the rotation.
void sourcePoint(const PictureAdjust& adjust, float u, float v, float& s, float& t);

// The picture as shown: colour matrix, mirroring and rotation applied (width and height swap
// for 90 and 270). The display aspect, when set, stretches the width at the kept height.
CXImage adjustImage(const CXImage& source, const PictureAdjust& adjust, const float* luma = nullptr);

}  // namespace Corvex
