#pragma once
// Named images of the player, shipped in the resource folder's "Images" as PNG files.
#include <QImage>

// The image, or a null image when the resource is missing.
QImage zqPlayerImageNamed(const char* name);
