// The whole program under the test's X server, driven with real keys and pointer: S saves the
// picture on show as a PNG equal to the ffmpeg command line's frame at the source's size; a GIF
// started from the tool row reads back at the height of its quality, and Ctrl+S starts the next
// once it has ended; and hovering over the progress bar shows a thumbnail of the pointed time,
// not of the time playing.
#include <gtest/gtest.h>
#include <signal.h>

#include <QImage>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <vector>

#include "zqtest/PlayerProcess.h"
#include "zqtest/ScreenGrab.h"

namespace fs = std::filesystem;

namespace {

using zqtest::PlayerSandbox;
using zqtest::WindowRect;

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr int kSeconds = 40;
constexpr int kRate = 25;

// A shell command's standard output, trimmed; none when it fails.
std::optional<std::string> run(const std::string& command) { return zqtest::runShell(command); }

// A detailed picture whose colours turn once round the hue circle over the clip: every time
// has its own look, and one picture differs from another a few seconds away.
fs::path makeClip(const PlayerSandbox& box) {
  const auto clip = box.root() / "turning.mp4";
  const std::string command = "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i 'testsrc2=s=" +
                              std::to_string(kWidth) + "x" + std::to_string(kHeight) + ":r=" + std::to_string(kRate) +
                              ":d=" + std::to_string(kSeconds) + ",hue=H=2*PI*t/" + std::to_string(kSeconds) +
                              "' -f lavfi -i sine=frequency=440:duration=" + std::to_string(kSeconds) +
                              " -c:v libx264 -preset ultrafast -g 25 -pix_fmt yuv420p -c:a aac -shortest '" +
                              clip.string() + "'";
  return std::system(command.c_str()) == 0 ? clip : fs::path();
}

// The clip's frame by its number, as the ffmpeg command line decodes it, at the given size (0: its own).
QImage cliFrame(const PlayerSandbox& box, const fs::path& clip, int index, int width = 0, int height = 0) {
  const auto out = box.root() / ("cli" + std::to_string(index) + "_" + std::to_string(width) + ".png");
  std::string filter = "select=eq(n\\," + std::to_string(index) + ")";
  if (width > 0) filter += ",scale=" + std::to_string(width) + ":" + std::to_string(height);
  const std::string command = "ffmpeg -hide_banner -loglevel error -nostdin -y -i '" + clip.string() + "' -vf '" +
                              filter + "' -vsync 0 -frames:v 1 '" + out.string() + "'";
  if (std::system(command.c_str()) != 0) return {};
  return QImage(QString::fromStdString(out.string())).convertToFormat(QImage::Format_RGB32);
}

// Mean absolute difference per channel of two pictures of one size.
double meanDifference(const QImage& a, const QImage& b) {
  if (a.isNull() || b.isNull() || a.size() != b.size()) return 1e9;
  double sum = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
    }
  }
  return sum / (3.0 * a.width() * a.height());
}

// The frame of the clip that looks most like the picture, found on small copies of every frame.
int closestFrame(const PlayerSandbox& box, const fs::path& clip, const QImage& picture) {
  const int w = 64, h = 36;
  const auto raw = box.root() / "small.rgb";
  const std::string command = "ffmpeg -hide_banner -loglevel error -nostdin -y -i '" + clip.string() +
                              "' -vf scale=" + std::to_string(w) + ":" + std::to_string(h) +
                              " -f rawvideo -pix_fmt rgb24 '" + raw.string() + "'";
  if (std::system(command.c_str()) != 0) return -1;
  std::ifstream in(raw, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const QImage small = picture.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  const size_t frameBytes = static_cast<size_t>(w) * h * 3;
  int best = -1;
  double bestScore = 1e18;
  for (size_t f = 0; (f + 1) * frameBytes <= bytes.size(); ++f) {
    double score = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const unsigned char* p = &bytes[f * frameBytes + (static_cast<size_t>(y) * w + x) * 3];
        const QRgb q = small.pixel(x, y);
        score += std::abs(p[0] - qRed(q)) + std::abs(p[1] - qGreen(q)) + std::abs(p[2] - qBlue(q));
      }
    }
    if (score < bestScore) {
      bestScore = score;
      best = static_cast<int>(f);
    }
  }
  return best;
}

std::vector<fs::path> filesIn(const fs::path& dir, const std::string& extension) {
  std::vector<fs::path> found;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(dir, error)) {
    if (entry.path().extension() == extension && entry.file_size() > 0) found.push_back(entry.path());
  }
  return found;
}

class CaptureProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    shots_ = box_.root() / "shots";
    gifs_ = box_.root() / "gifs";
    box_.writeDefaults(R"({"screenShotSavedPath": ")" + shots_.string() + R"(", "GIFSavedPath": ")" + gifs_.string() +
                       R"(", "gifQuality": "1", "gifTime": "3", "enableSpriteKey": true})");
    clip_ = makeClip(box_);
    ASSERT_FALSE(clip_.empty()) << "ffmpeg could not make the clip";
    player_ = zqtest::startPlayer(box_, {clip_.string()}, {{"SDL_AUDIODRIVER", "dummy"}});
    ASSERT_GT(player_, 0);
    ASSERT_TRUE(zqtest::waitFor([&] { return box_.logHas("[EngineBox]onVideoHeader"); })) << box_.log();
    ASSERT_TRUE(zqtest::waitFor([&] { return zqtest::fittedWindow(box_, player_, &window_); })) << "no player window";
    ASSERT_TRUE(focus());
  }
  void TearDown() override {
    if (player_ > 0) {
      ::kill(player_, SIGTERM);
      int status = 0;
      EXPECT_TRUE(zqtest::waitExit(player_, &status));
    }
    EXPECT_FALSE(box_.logHas("[EngineBox]onPlayFailed")) << box_.log();
  }
  // Gives the player's window the keyboard focus, as a window manager would.
  bool focus() {
    return zqtest::waitFor([&] {
      const auto ids = run("xdotool search --onlyvisible --pid " + std::to_string(player_) + " 2>/dev/null");
      if (!ids || ids->empty()) return false;
      const std::string id = ids->substr(0, ids->find('\n'));
      return run("timeout 5 xdotool windowfocus --sync " + id).has_value();
    });
  }
  QImage grab(const std::string& name) { return zqtest::screenImage(box_.root() / (name + ".png")); }

  PlayerSandbox box_;
  fs::path clip_, shots_, gifs_;
  pid_t player_ = -1;
  WindowRect window_;
};

TEST_F(CaptureProgram, TheSKeyWritesThePictureOnShowAsAPngEqualToTheCommandLinesFrame) {
  ASSERT_TRUE(zqtest::pointerTo(window_.x + window_.width / 2, window_.y + window_.height / 3, false));
  ASSERT_TRUE(zqtest::pressKey("s"));
  std::vector<fs::path> pngs;
  ASSERT_TRUE(zqtest::waitFor([&] {
    pngs = filesIn(shots_, ".png");
    return !pngs.empty() && box_.logHas("screenshot saved to");
  })) << box_.log();
  ASSERT_EQ(pngs.size(), 1u);
  EXPECT_EQ(pngs[0].filename().string().rfind("screenshot_", 0), 0u);
  const QImage shot = QImage(QString::fromStdString(pngs[0].string())).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(shot.size(), QSize(kWidth, kHeight)) << "the source's own size, not the window's";
  const int index = closestFrame(box_, clip_, shot);
  ASSERT_GE(index, 0);
  const double difference = meanDifference(shot, cliFrame(box_, clip_, index));
  EXPECT_LT(difference, 3.0) << "frame " << index << " differs by " << difference;
}

TEST_F(CaptureProgram, AGifRecordedFromTheToolRowReadsBackAtTheHeightOfItsQuality) {
  // The tool button stands second from the right end of the bar; its popover lists the
  // screenshot row first and the GIF row second, 30 points each.
  const int buttonX = window_.x + window_.width - 74;
  const int buttonY = window_.y + window_.height - 24;
  ASSERT_TRUE(zqtest::pointerTo(buttonX, buttonY, true));
  std::vector<WindowRect> windows;
  ASSERT_TRUE(zqtest::waitFor([&] {
    windows = zqtest::windowsOf(player_);
    return windows.size() >= 2 && box_.logHas("popover shown with");
  })) << box_.log();
  std::optional<WindowRect> popover;
  for (const auto& w : windows) {
    if (w.width < window_.width && (!popover || w.width * w.height < popover->width * popover->height)) popover = w;
  }
  ASSERT_TRUE(popover.has_value());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(zqtest::pointerTo(popover->x + popover->width / 3, popover->y + 45, true));
  ASSERT_TRUE(zqtest::waitFor([&] { return box_.logHas("at height 360"); })) << box_.log();
  // Three seconds of countdown and the final second, then the file is announced.
  std::vector<fs::path> gifs;
  ASSERT_TRUE(zqtest::waitFor([&] {
    gifs = filesIn(gifs_, ".gif");
    return !gifs.empty() && box_.logHas("GIF saved to");
  })) << box_.log();
  ASSERT_EQ(gifs.size(), 1u);
  const auto probe = run("ffprobe -v error -select_streams v:0 -show_entries stream=height,nb_frames -count_frames "
                         "-of default=noprint_wrappers=1 '" + gifs[0].string() + "'");
  ASSERT_TRUE(probe.has_value());
  EXPECT_NE(probe->find("height=360"), std::string::npos) << *probe;

  // The recording has ended, so Ctrl (the command key here) with S starts the next one.
  ASSERT_TRUE(focus());
  ASSERT_TRUE(zqtest::pressKey("ctrl+s"));
  ASSERT_TRUE(zqtest::waitFor([&] { return filesIn(gifs_, ".gif").size() == 2; })) << box_.log();
}

TEST_F(CaptureProgram, HoveringOverTheBarShowsThePictureOfThePointedTimeNotOfThePlayingOne) {
  // Three quarters along the bar: 30 s into the clip while it plays its first seconds.
  const double margin = 10;
  const double x = margin + (window_.width - 2 * margin) * 0.75;
  const int barY = window_.y + window_.height - 46;
  const int64_t pointed = static_cast<int64_t>(kSeconds * 1000 * (x - margin) / (window_.width - 2 * margin));
  // The first answer arms the preview, the next hover shows it.
  QImage screen;
  QRect preview;
  bool shown = false;
  for (int attempt = 0; attempt < 20 && !shown; ++attempt) {
    ASSERT_TRUE(zqtest::pointerTo(window_.x + static_cast<int>(x) + (attempt % 2), barY, false));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    screen = grab("hover" + std::to_string(attempt));
    // The preview is 188 x 106 with its bottom 70 above the window's bottom, centred on the pointer.
    preview = QRect(window_.x + static_cast<int>(x) + (attempt % 2) - 94, window_.y + window_.height - 70 - 106, 188, 106);
    if (screen.isNull()) continue;
    // Shown once its middle is no longer the video's own picture behind it.
    const QImage now = screen.copy(preview.adjusted(30, 10, -30, -30));
    const QImage pointedFrame = cliFrame(box_, clip_, static_cast<int>(pointed * kRate / 1000), 188, 106).copy(30, 10, 128, 66);
    shown = meanDifference(now, pointedFrame) < 25;
  }
  ASSERT_TRUE(shown) << "no preview of " << pointed << " ms showed";
  const QImage inner = screen.copy(preview.adjusted(30, 10, -30, -30));
  const double toPointed =
      meanDifference(inner, cliFrame(box_, clip_, static_cast<int>(pointed * kRate / 1000), 188, 106).copy(30, 10, 128, 66));
  // The clip plays its first seconds meanwhile: the picture of 3 s is far from what shows.
  const double toPlaying = meanDifference(inner, cliFrame(box_, clip_, 3 * kRate, 188, 106).copy(30, 10, 128, 66));
  EXPECT_LT(toPointed * 3, toPlaying) << "pointed " << toPointed << ", playing " << toPlaying;
}

}  // namespace
