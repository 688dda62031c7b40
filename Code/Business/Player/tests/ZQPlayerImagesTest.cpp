// Every image name the application asks for resolves to a picture: the names written in the
// sources next to an image lookup, the names that tables hand out, and the preference pages'
// icons. A drawing renders at 1x and 2x with the same size in points and visible pixels.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "Business/Player/Boxes/PlayList/View/ZQPlayerPlayListView.h"
#include "Business/Player/Boxes/RightSideContainer/ZQPlayerRightSideRules.h"
#include "Business/Player/PlayList/Model/ZQPlayMode.h"
#include "Business/Player/UIManager/ZQPlayerImages.h"
#include "Platform/Resources/ResourceLookup.h"

namespace {

namespace fs = std::filesystem;

const fs::path kCode = fs::path(ZQ_SOURCE_DIR) / "Code";

std::string readAll(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Quoted words that share a line with an image lookup but are not image names.
const std::set<std::string> kNotImageNames = {"icon", "image", "png", "svg", "name", "mode", "video", "audio",
                                              "sub",  "bt",    "tiff", "psd", "jpg", "jpeg", "gif",  "bmp",
                                              "secondSub", "iconSelected", "localCoverImageData", "localCoverImageName",
                                              "toolRowIcon"};  // an object name tests find the button by

// Image names written in the application's sources: the argument of a lookup, the image pair of
// a control-bar button, and any quoted word on a line that speaks of an image or icon.
std::set<std::string> namesInSources() {
  std::set<std::string> names;
  const std::regex pair(R"re(make(?:Momentary|Toggle)\([^,]+,\s*"([a-zA-Z0-9_]+)",\s*"([a-zA-Z0-9_]+)")re");
  const std::regex word(R"re("([a-z][a-zA-Z0-9_]*)")re");
  const std::regex imageLine(R"re(image|icon)re", std::regex::icase);
  for (const auto& entry : fs::recursive_directory_iterator(kCode)) {
    const std::string path = entry.path().string();
    if (!entry.is_regular_file() || path.find("/tests/") != std::string::npos) continue;
    const auto ext = entry.path().extension();
    if (ext != ".cpp" && ext != ".h") continue;
    std::istringstream lines(readAll(entry.path()));
    for (std::string line; std::getline(lines, line);) {
      for (std::sregex_iterator it(line.begin(), line.end(), pair), end; it != end; ++it) {
        names.insert((*it)[1]);
        names.insert((*it)[2]);
      }
      if (!std::regex_search(line, imageLine)) continue;
      for (std::sregex_iterator it(line.begin(), line.end(), word), end; it != end; ++it) {
        if (!kNotImageNames.count((*it)[1])) names.insert((*it)[1]);
      }
    }
  }
  return names;
}

// Names that tables hand out at run time.
std::set<std::string> namesFromTables() {
  std::set<std::string> names;
  for (auto mode : {ZQPlayMode::singleOnce, ZQPlayMode::singleRepeat, ZQPlayMode::listOrder, ZQPlayMode::listRepeat,
                    ZQPlayMode::listRandom}) {
    names.insert(ZQPlayModeImageName(mode));
  }
  for (auto style : {ZQPlayListStyle::text, ZQPlayListStyle::image, ZQPlayListStyle::folder}) {
    names.insert(ZQPlayerPlayListView::styleImageName(style));
  }
  for (bool showing : {false, true}) {
    for (const std::optional<std::string>& current :
         {std::optional<std::string>(), std::optional<std::string>(ZQPlayerRightSideRules::kPlayListIdentifier),
          std::optional<std::string>("BTTaskList"), std::optional<std::string>("MediaSetting")}) {
      const auto images = ZQPlayerRightSideRules::entranceImages(showing, current);
      if (images.entrance) names.insert(*images.entrance);
      if (images.download) names.insert(*images.download);
    }
  }
  // The preference pages' icons.
  const std::regex icon(R"re("icon(?:Selected)?"\s*:\s*"([^"]+)")re");
  const std::string pages = readAll(kCode / "Resources/PreferenceData.json");
  for (std::sregex_iterator it(pages.begin(), pages.end(), icon), end; it != end; ++it) names.insert((*it)[1]);
  // The window surfaces whose boxes are being built beside these: the control bar's tool,
  // settings and full-screen buttons.
  for (const char* name : {"tool", "tool_selected", "settings", "settings_selected", "fullscreen",
                           "fullscreen_selected", "exitfullscreen", "exitfullscreen_selected", "tool_file_icon"}) {
    names.insert(name);
  }
  return names;
}

bool hasVisiblePixels(const QImage& image) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(image.pixel(x, y)) > 0) return true;
    }
  }
  return false;
}

class PlayerImages : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { zq::platform::setResourceDirectory(kCode / "Resources"); }
  static void TearDownTestSuite() { zq::platform::setResourceDirectory({}); }
};

TEST_F(PlayerImages, EveryNameTheCodeAsksForResolves) {
  std::set<std::string> names = namesInSources();
  for (const auto& name : namesFromTables()) names.insert(name);
  // The scan must see the surfaces it guards, else it proves nothing.
  for (const char* known : {"open", "player_top", "player_button_bg", "trash", "play_loading_bg", "stay_top_enable",
                            "in_private_disable", "control_header_bg", "playlist_style_folder", "list_random"}) {
    EXPECT_TRUE(names.count(known)) << known << " was not found by the scan";
  }
  for (const auto& name : names) {
    const QImage image = zqPlayerImageNamed(name.c_str(), 1.0);
    EXPECT_FALSE(image.isNull()) << "no image resolves the name \"" << name << "\"";
  }
  EXPECT_TRUE(zqPlayerMissingImageNames().empty());
}

TEST_F(PlayerImages, DrawingsRenderCrispAtOneAndTwoTimes) {
  int drawings = 0;
  for (const auto& entry : fs::directory_iterator(kCode / "Resources/Images")) {
    if (entry.path().extension() != ".svg") continue;
    ++drawings;
    const std::string name = entry.path().stem().string();
    const QImage one = zqPlayerImageNamed(name.c_str(), 1.0);
    const QImage two = zqPlayerImageNamed(name.c_str(), 2.0);
    ASSERT_FALSE(one.isNull()) << name;
    ASSERT_FALSE(two.isNull()) << name;
    EXPECT_EQ(one.deviceIndependentSize(), two.deviceIndependentSize()) << name;
    EXPECT_EQ(two.size(), one.size() * 2) << name << " is drawn for the denser screen, not scaled up";
    EXPECT_TRUE(hasVisiblePixels(one)) << name << " draws nothing";
  }
  EXPECT_GT(drawings, 0);
}

TEST_F(PlayerImages, AMissingNameIsReportedNotInvented) {
  EXPECT_TRUE(zqPlayerImageNamed("no_such_image_here", 1.0).isNull());
  EXPECT_TRUE(zqPlayerMissingImageNames().count("no_such_image_here"));
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
