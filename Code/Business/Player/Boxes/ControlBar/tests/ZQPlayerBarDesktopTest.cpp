// The control bar and the tools beside it as a user meets them under a window manager: every step is a
// real click or key through the X server, every check what the widget report or the log shows.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include <QImage>

#include "zqtest/DesktopUser.h"
#include "zqtest/ScreenGrab.h"

namespace {

using zqtest::DesktopUser;
using zqtest::PlayerSandbox;
using zqtest::ShownWidget;
using zqtest::WidgetReport;

// A moving picture with sound, made for the test.
std::filesystem::path makeClip(const PlayerSandbox& box, const std::string& name, int seconds,
                               const std::string& picture = "testsrc2=") {
  const auto clip = box.root() / name;
  const std::string command =
      "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i " + picture + "s=640x360:r=25:d=" + std::to_string(seconds) +
      " -f lavfi -i sine=frequency=440:duration=" + std::to_string(seconds) +
      " -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -shortest '" + clip.string() + "'";
  return std::system(command.c_str()) == 0 ? clip : std::filesystem::path();
}

// Whether anything bright is drawn in the place (over a black picture: a control is shown there).
bool brightIn(const QImage& screen, const zqtest::ScreenRect& place) {
  for (int y = place.y; y < place.y + place.height; ++y)
    for (int x = place.x; x < place.x + place.width; ++x)
      if (screen.rect().contains(x, y) && qGray(screen.pixel(x, y)) > 60) return true;
  return false;
}

// A player on one clip whose window has fitted itself to the picture.
struct Playing {
  PlayerSandbox box;
  DesktopUser user{box};
  zqtest::WindowRect window;

  bool start(const std::filesystem::path& clip, std::map<std::string, std::string> extra = {}) {
    extra.emplace("SDL_AUDIODRIVER", "dummy");
    if (user.start({clip.string()}, extra) <= 0) return false;
    if (!zqtest::waitFor([&] { return box.logHas("[EngineBox]onVideoHeader"); })) return false;
    return zqtest::waitFor([&] { return zqtest::fittedWindow(box, user.pid(), &window); });
  }

  // The bar shows while the pointer moves over the picture: the named control of it, once shown.
  std::optional<ShownWidget> barWidget(const std::string& name, const std::function<bool(const ShownWidget&)>& check = {}) {
    for (int attempt = 0; attempt < 2; ++attempt) {
      DesktopUser::moveTo(window.x + window.width / 2 + attempt * 7, window.y + window.height / 3);
      DesktopUser::moveTo(window.x + window.width / 2 + attempt * 7 + 3, window.y + window.height / 3 + 3);
      const auto shown = user.waitReport([&](const WidgetReport& r) {
        const ShownWidget* w = r.widget(name);
        return w && !w->has('h') && (!check || check(*w));
      });
      if (shown) return *shown->widget(name);
    }
    return std::nullopt;
  }

  ~Playing() {
    if (user.pid() > 0 && ::kill(user.pid(), 0) == 0) {
      ::kill(user.pid(), SIGTERM);
      int status = 0;
      if (!zqtest::waitExit(user.pid(), &status)) ::kill(user.pid(), SIGKILL);
    }
  }
};

}  // namespace

// After a stop the window is empty and its list keeps the clip: the bar's play button starts the list.
TEST(PlayerBarDesktop, ThePlayButtonOfAnEmptyWindowStartsTheList) {
  Playing p;
  const auto clip = makeClip(p.box, "list.mp4", 30);
  ASSERT_FALSE(clip.empty()) << "ffmpeg could not make the clip";
  ASSERT_TRUE(p.start(clip)) << p.box.log();

  const auto stop = p.barWidget("stopButton");
  ASSERT_TRUE(stop) << "no stop button on the bar";
  ASSERT_TRUE(DesktopUser::click(stop->rect));
  // The stopped window's new bar: its progress slider is off until a medium is prepared.
  ASSERT_TRUE(p.barWidget("progressBar", [](const ShownWidget& w) { return !w.has('e'); })) << p.box.log();
  const std::size_t headersBefore = zqtest::occurrences(p.box.log(), "[EngineBox]onVideoHeader");
  ASSERT_EQ(headersBefore, 1u) << p.box.log();

  const auto play = p.barWidget("playButton");
  ASSERT_TRUE(play) << "no play button on the bar of the empty window";
  ASSERT_TRUE(DesktopUser::click(play->rect));
  EXPECT_TRUE(zqtest::waitFor([&] { return zqtest::occurrences(p.box.log(), "[EngineBox]onVideoHeader") > headersBefore; }))
      << "the play button did not start the list\n" << p.box.log();
  p.user.shot("bar-play-after-stop");
}

namespace {

// The number of a speed title such as "1.25x"; -1 when it is none.
double speedOf(const std::string& title) {
  if (title.empty() || title.back() != 'x') return -1;
  try {
    return std::stod(title.substr(0, title.size() - 1));
  } catch (...) {
    return -1;
  }
}

}  // namespace

// A speed set with the keys stays when the popover opens; a click on the slider's track and on a label
// moves the speed there.
TEST(PlayerBarDesktop, TheSpeedPopoverKeepsTheSpeedAndTakesClicks) {
  Playing p;
  const auto clip = makeClip(p.box, "speed.mp4", 120);
  ASSERT_FALSE(clip.empty()) << "ffmpeg could not make the clip";
  p.box.writeDefaults(R"({"multipleSizeRangeKey": "0.1", "videoSpeedTypeKey": 0})");
  ASSERT_TRUE(p.start(clip)) << p.box.log();
  const auto first = p.user.report();
  ASSERT_TRUE(first && !first->windows.empty());
  ASSERT_TRUE(DesktopUser::activate(first->windows.front().id));

  ASSERT_TRUE(p.barWidget("speedButton", [](const ShownWidget& w) { return w.text == "1.0x"; })) << "no 1.0x button";
  ASSERT_TRUE(DesktopUser::key("ctrl+Up"));
  ASSERT_TRUE(DesktopUser::key("ctrl+Up"));
  const auto button = p.barWidget("speedButton", [](const ShownWidget& w) { return w.text == "1.2x"; });
  ASSERT_TRUE(button) << "the speed keys did not reach 1.2x";

  ASSERT_TRUE(DesktopUser::click(button->rect));
  const auto slider = p.user.waitWidget("speedSlider");
  ASSERT_TRUE(slider) << "the popover did not open";
  auto title = [&] {
    const auto r = p.user.report();
    const ShownWidget* w = r ? r->widget("speedButton") : nullptr;
    return w ? w->text : std::string();
  };
  EXPECT_EQ(title(), "1.2x") << "opening the popover changed the speed";
  p.user.shot("bar-speed-popover");

  // A click on the "2.0x" label beside the slider.
  const auto report = p.user.report();
  ASSERT_TRUE(report);
  const ShownWidget* label = report->widget("speedLabel2");
  ASSERT_TRUE(label && label->text == "2.0x") << "no 2.0x label";
  ASSERT_TRUE(DesktopUser::click(label->rect));
  EXPECT_TRUE(zqtest::waitFor([&] { return title() == "2.0x"; }))
      << "a click on the 2.0x label at " << label->rect.x << "," << label->rect.y << " " << label->rect.width << "x"
      << label->rect.height << " gave " << title();
  p.user.shot("bar-speed-label");

  // Near the top of the track, far above the knob: the speed goes up there, not by a page step.
  ASSERT_TRUE(DesktopUser::click(slider->rect.centerX(), slider->rect.y + slider->rect.height / 20));
  EXPECT_TRUE(zqtest::waitFor([&] { return speedOf(title()) >= 4.5; })) << "a click on the track gave " << title();

  p.user.shot("bar-speed-track");
}

// An audio-only medium carries the stored speed, and its bar shows it.
TEST(PlayerBarDesktop, AnAudioOnlyMediumShowsItsSpeed) {
  Playing p;
  const auto song = p.box.root() / "song.m4a";
  const std::string make = "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i sine=frequency=330:duration=40 -c:a aac '" +
                           song.string() + "'";
  ASSERT_EQ(std::system(make.c_str()), 0) << "ffmpeg could not make the song";
  // 0.3x, below what the preference window's slider offers but chosen in the popover.
  p.box.writeDefaults(R"({"defaultMultipleSizeKey": 3})");
  ASSERT_TRUE(p.user.start({song.string()}, {{"SDL_AUDIODRIVER", "dummy"}}) > 0);
  ASSERT_TRUE(zqtest::waitFor([&] { return p.box.logHas("onPlayerPrepared"); })) << p.box.log();
  ASSERT_TRUE(zqtest::waitFor([&] { return zqtest::findWindow(p.user.pid(), &p.window); }));
  EXPECT_TRUE(p.barWidget("speedButton", [](const ShownWidget& w) { return w.text == "0.3x"; }))
      << "no 0.3x speed button on the bar of the song";
  p.user.shot("bar-speed-audio");
}

namespace {

}  // namespace

// The loop key pressed while the controls are hidden sets A where its time lies on the progress bar, not
// where the knob was last drawn before the controls hid.
TEST(PlayerBarDesktop, ALoopMarkSetWhileTheControlsAreHiddenStandsAtItsTime) {
  Playing p;
  constexpr int kLength = 60;
  // A black picture: the controls drawn over it are all that is bright on the screen.
  const auto clip = makeClip(p.box, "loop.mp4", kLength, "color=c=black:");
  ASSERT_FALSE(clip.empty()) << "ffmpeg could not make the clip";
  ASSERT_TRUE(p.start(clip)) << p.box.log();
  const auto first = p.user.report();
  ASSERT_TRUE(first && !first->windows.empty());
  ASSERT_TRUE(DesktopUser::activate(first->windows.front().id));
  // The first press of the loop key switches the loop mode on.
  ASSERT_TRUE(DesktopUser::key("grave"));

  const auto timeText = p.barWidget("playbackTimeText");
  ASSERT_TRUE(timeText) << "no time text on the bar";
  // The pointer rests outside the window and the controls fade out: nothing bright is left where the
  // time text was.
  DesktopUser::moveTo(2, 2);
  zqtest::ScreenGrab screen(p.box);
  ASSERT_TRUE(zqtest::waitFor([&] {
    const QImage now = screen.grab();
    return !now.isNull() && !brightIn(now, timeText->rect);
  })) << "the controls did not hide";
  // Playback goes on well past the knob's last drawn place.
  std::this_thread::sleep_for(std::chrono::seconds(8));
  ASSERT_TRUE(DesktopUser::key("grave"));

  const auto mark = p.barWidget("loopBeginMark");
  ASSERT_TRUE(mark) << "the A mark is not shown";
  const auto report = p.user.report();
  ASSERT_TRUE(report);
  const ShownWidget* bar = report->widget("progressBar");
  const ShownWidget* time = report->widget("playbackTimeText");
  ASSERT_TRUE(bar && time);
  const ShownWidget* shownMark = report->widget("loopBeginMark");
  ASSERT_TRUE(shownMark);
  p.user.shot("bar-loop-mark");
  const int now = zqtest::clockSeconds(time->text);
  ASSERT_GT(now, 5) << time->text;
  // The knob's centre at a time: the bar's ends less half a 13-point knob and the track's inset of 2.
  auto knobCentre = [&](double seconds) { return bar->rect.x + 2 + 6.5 + (bar->rect.width - 17) * seconds / kLength; };
  const int centre = shownMark->rect.centerX();
  // A was set a moment before the time shown now.
  EXPECT_GE(centre, knobCentre(now - 4) - 8) << "A at x " << centre << ", the time now " << time->text;
  EXPECT_LE(centre, knobCentre(now + 1) + 8) << "A at x " << centre << ", the time now " << time->text;
}

// A GIF recording keeps its bar, with its countdown and its stop button, on screen while the controls fade
// out; the stop button then ends it. In English and in Chinese, whose stop text must fit too.
TEST(PlayerBarDesktop, TheGifRecordingBarStaysWhileTheControlsHide) {
  for (const char* lang : {"en_US.UTF-8", "zh_CN.UTF-8"}) {
    SCOPED_TRACE(lang);
    Playing p;
    const auto clip = makeClip(p.box, "gif.mp4", 60, "color=c=black:");
    ASSERT_FALSE(clip.empty()) << "ffmpeg could not make the clip";
    const auto gifs = p.box.root() / "gifs";
    p.box.writeDefaults(R"({"GIFSavedPath": ")" + gifs.string() + R"(", "gifTime": "20"})");
    ASSERT_TRUE(p.start(clip, {{"LANG", lang}, {"LANGUAGE", ""}, {"LC_ALL", ""}})) << p.box.log();
    const auto first = p.user.report();
    ASSERT_TRUE(first && !first->windows.empty());
    ASSERT_TRUE(DesktopUser::activate(first->windows.front().id));
    const auto timeText = p.barWidget("playbackTimeText");
    ASSERT_TRUE(timeText) << "no time text on the bar";

    ASSERT_TRUE(DesktopUser::key("ctrl+s"));
    const auto stop = p.user.waitWidget("gifStopButton");
    ASSERT_TRUE(stop) << "no recording bar";
    EXPECT_FALSE(stop->has('c')) << "the stop text \"" << stop->text << "\" is cut";
    const auto started = p.user.waitWidget("gifTimeText");
    ASSERT_TRUE(started);

    // The pointer rests outside the window: the controls fade out, the recording bar stays.
    DesktopUser::moveTo(2, 2);
    zqtest::ScreenGrab screen(p.box);
    QImage hidden;
    ASSERT_TRUE(zqtest::waitFor([&] {
      hidden = screen.grab();
      return !hidden.isNull() && !brightIn(hidden, timeText->rect);
    })) << "the controls did not hide";
    p.user.shot(std::string("bar-gif-") + lang);
    EXPECT_TRUE(brightIn(hidden, stop->rect)) << "the stop button went with the controls";
    const auto counting = p.user.waitWidget("gifTimeText", [&](const ShownWidget& w) { return w.text != started->text; });
    ASSERT_TRUE(counting) << "the countdown does not run";
    EXPECT_TRUE(brightIn(screen.grab(), counting->rect)) << "the countdown went with the controls";

    // Its stop button, clicked while the controls are hidden, ends the recording.
    ASSERT_TRUE(DesktopUser::click(stop->rect));
    EXPECT_TRUE(p.user.waitReport([](const WidgetReport& r) { return r.widget("gifStopButton") == nullptr; }))
        << "the recording bar stays after its stop";
  }
}

// A clip stopped at about 6 s, whose keyframes lie 10 s apart, plays on from there when started again,
// not from the keyframe at 0 before it.
TEST(PlayerBarDesktop, AStoppedClipResumesWhereItStopped) {
  Playing p;
  const auto clip = p.box.root() / "resume.mp4";
  const std::string make =
      "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i testsrc2=s=640x360:r=25:d=40 "
      "-f lavfi -i sine=frequency=440:duration=40 -c:v libx264 -preset ultrafast -g 250 -keyint_min 250 "
      "-sc_threshold 0 -pix_fmt yuv420p -c:a aac -shortest '" + clip.string() + "'";
  ASSERT_EQ(std::system(make.c_str()), 0) << "ffmpeg could not make the clip";
  ASSERT_TRUE(p.start(clip)) << p.box.log();

  ASSERT_TRUE(p.barWidget("playbackTimeText", [](const ShownWidget& w) { return zqtest::clockSeconds(w.text) >= 6; }))
      << "the clip did not play to 6 s";
  const auto stop = p.barWidget("stopButton");
  ASSERT_TRUE(stop);
  ASSERT_TRUE(DesktopUser::click(stop->rect));
  ASSERT_TRUE(p.barWidget("progressBar", [](const ShownWidget& w) { return !w.has('e'); })) << "the clip did not stop";

  const auto play = p.barWidget("playButton");
  ASSERT_TRUE(play);
  ASSERT_TRUE(DesktopUser::click(play->rect));
  // The first time the clip shows after the start is the stored one, not the start of its first keyframe.
  const auto resumed = p.barWidget("playbackTimeText", [](const ShownWidget& w) { return zqtest::clockSeconds(w.text) >= 1; });
  ASSERT_TRUE(resumed) << "the clip did not start again";
  EXPECT_GE(zqtest::clockSeconds(resumed->text), 5) << "resumed at " << resumed->text;
  p.user.shot("bar-resume");
}
