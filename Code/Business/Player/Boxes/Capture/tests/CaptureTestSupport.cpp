#include "Business/Player/Boxes/Capture/tests/CaptureTestSupport.h"

#include <QDesktopServices>
#include <fstream>

FolderOpenCatcher::FolderOpenCatcher() { QDesktopServices::setUrlHandler("file", this, "open"); }

FolderOpenCatcher::~FolderOpenCatcher() { QDesktopServices::unsetUrlHandler("file"); }

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}
