#pragma once
// A size kept for fitting a picture by its width-to-height ratio; made only from a size.
#include <QSizeF>
#include <optional>

class Aspect {
 public:
  explicit Aspect(QSizeF size) : size(size) {}
  Aspect() = delete;

  std::optional<QSizeF> size;
};
