#pragma once
// Who takes what is dropped on a player window (the window's open-file box).
class QMimeData;

class ZQPlayerFilpLayoutViewDelegate {
 public:
  // Drag operations, as a mask: none, copy.
  static constexpr int kDragOperationNone = 0;
  static constexpr int kDragOperationCopy = 1;

  virtual ~ZQPlayerFilpLayoutViewDelegate() = default;
  // The operation offered while the drag is over the window.
  virtual int draggingEntered(const QMimeData& data) = 0;
  // Takes the dropped items; true when they were accepted.
  virtual bool performDragOperation(const QMimeData& data) = 0;
};
