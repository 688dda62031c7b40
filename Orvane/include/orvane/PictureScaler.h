// Scales a decoded picture to another size on the CPU, for a host that shows pictures without a GPU:
// scaling on the CPU's vector units costs far less than shading every pixel in a software rasteriser.
// The host turns the scaled samples into RGB with the picture's own colour description.
#pragma once
#include <stdint.h>

#include "ZQPixelBuffer.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct OrvanePictureScaler OrvanePictureScaler;

// Scales picture bilinearly into out, whose format (I420, I422, I444 or BGRA), size and planes the caller
// sets: out may describe memory of the caller's, such as a rectangle of a larger image. Samples of more
// than 8 bits become 8-bit ones at the same levels; chroma is read where the picture sites it and
// written centred on its samples. *scaler keeps what one pair of formats and sizes
// needs from call to call: start it at null and free it with FreePictureScaler. 0 on success, negative
// when a format or a size cannot be scaled.
int ScalePicture(OrvanePictureScaler** scaler, const ZQPixelBuffer* picture, ZQPixelBuffer* out);
void FreePictureScaler(OrvanePictureScaler* scaler);

typedef int (*ScalePictureFn)(OrvanePictureScaler** scaler, const ZQPixelBuffer* picture, ZQPixelBuffer* out);
typedef void (*FreePictureScalerFn)(OrvanePictureScaler* scaler);

#ifdef __cplusplus
}
#endif
