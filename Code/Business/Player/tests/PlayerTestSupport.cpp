// The player tests' shared process set-up and recording boxes.
#include "PlayerTestSupport.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Foundation/Util/Runtime/ZQClassRegistry.h"
#include "Platform/Resources/ResourceLookup.h"

void playerTestSetUpProcess(const char* name) {
  static bool done = false;
  if (done) return;
  done = true;
  // Private XDG folders: the tests never read or write the real user's settings, logs or data.
  std::string folder = (std::filesystem::temp_directory_path() / "zq-player-test-XXXXXX").string();
  const std::string root = ::mkdtemp(folder.data());
  // The private folders go when the process ends.
  static std::string removeAtExit;
  removeAtExit = root;
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(removeAtExit, ignored);
  });
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
    const std::string dir = root + "/" + name;
    std::filesystem::create_directories(dir);
    ::setenv(name, dir.c_str(), 1);
  }
  zq::platform::setResourceDirectory(ZQ_PLAYER_RESOURCES);
  static int argc = 1;
  static std::string program = name;
  static char* argv[] = {program.data(), nullptr};
  new QApplication(argc, argv);  // lives as long as the process
}

std::vector<std::string>& playerJournal() {
  static std::vector<std::string> journal;
  return journal;
}

void RecordingBox::init(const ZQPlayerBoxParameters& parameters) {
  ZQPlayerBaseBox::init(parameters);
  note("init");
}

void RecordingBox::note(const std::string& message) {
  playerJournal().push_back(name_ + "@" + id().value_or("-") + ":" + message);
}

void registerRecordingBoxes(const std::vector<std::string>& names) {
  for (const auto& name : names) {
    ZQClassRegistry::registerClass(ZQClassRegistry::qualifiedName(name), [name] {
      return std::static_pointer_cast<ZQObject>(std::make_shared<RecordingBox>(name));
    });
  }
}

std::vector<std::string> allBoxNames() {
  return {ZQPlayerBoxManager::boxClassNames.begin(), ZQPlayerBoxManager::boxClassNames.end()};
}

bool spinUntil(const std::function<bool()>& condition) {
  if (condition()) return true;
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (condition()) loop.quit();
  });
  poll.start(5);
  QTimer::singleShot(std::chrono::seconds(30), &loop, &QEventLoop::quit);
  loop.exec();
  return condition();
}
