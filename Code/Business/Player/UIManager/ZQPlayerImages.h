#pragma once
// Named images of the player, shipped in the resource folder's "Images": a drawing "<name>.svg"
// (sized in points by its width and height) rendered for the screen's pixel ratio, or else a
// bitmap "<name>.png".
#include <QImage>
#include <set>
#include <string>

// The image at the pixel ratio of the densest screen (1 without a GUI application), or a null
// image when the resource is missing. A drawing's deviceIndependentSize() is its size in points.
QImage zqPlayerImageNamed(const char* name);
QImage zqPlayerImageNamed(const char* name, qreal devicePixelRatio);

// Every name asked for that no resource answered, since the start of the process.
std::set<std::string> zqPlayerMissingImageNames();
