#pragma once
// The user's home folder and the two ways preference paths meet it: a leading "~" expands to
// it, and a path inside it is shown shortened to "~".
#include <string>

class ZQUserHomePath {
 public:
  ZQUserHomePath() = delete;

  // $HOME when it is an absolute path, else the account's home; empty when neither is known.
  static std::string homePath();
  // "~" or "~/..." becomes the home path; a "~" anywhere else is an ordinary character.
  static std::string expandingTilde(const std::string& path, const std::string& home);
  static std::string expandingTilde(const std::string& path) { return expandingTilde(path, homePath()); }
};

// What a folder row shows for a stored path: the home folder itself or a path below it is
// written from "~"; a folder whose name merely begins like the home path is left alone.
class ZQUserHomePathValueTransformer {
 public:
  ZQUserHomePathValueTransformer() = delete;
  static std::string transformedValue(const std::string& path, const std::string& home);
  static std::string transformedValue(const std::string& path) { return transformedValue(path, ZQUserHomePath::homePath()); }
};
