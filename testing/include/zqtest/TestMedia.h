#pragma once
#include <string>

namespace zqtest {

// Folder of the media generated for this build tree (ZQ_TEST_MEDIA_DIR in the environment wins).
std::string mediaDir();
// Full path of one generated file, e.g. mediaPath("h264_aac.mp4").
std::string mediaPath(const std::string& name);

}  // namespace zqtest
