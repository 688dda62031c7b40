// The preferences module and its two actions, with real bus listeners, the shipped resources
// and a fake xdg-mime on PATH that records how it was called.
#include <sys/stat.h>

#include <QCoreApplication>

#include <filesystem>
#include <sstream>

#include "Business/Preference/Actions/ZQPreferenceDefaultAppLogic.h"
#include "Business/Preference/Actions/ZQPreferenceDefaultHandler.h"
#include "Business/Preference/Model/ZQPreferenceParser.h"
#include "Business/Preference/Model/ZQPreferenceReview.h"
#include "Business/Preference/Module/ZQPreferenceAppDelegate.h"
#include "Business/Preference/Module/ZQPreferenceDefaults.h"
#include "Business/Preference/Module/ZQPreferenceEvent.h"
#include "Business/Protocols/ZQUpdateServiceInterface.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "PreferenceTestSupport.h"

namespace {

struct EventListener : ZQPreferenceEvent {
  void onUpdateEndWithEnable(bool enable) override { received.push_back(enable); }
  std::vector<bool> received;
};

struct FakeUpdateService : ZQUpdateServiceInterface {
  void checkUpdateIfNeeded() override { calls.push_back("ifNeeded"); }
  void checkForUpdatesInBackground() override { calls.push_back("background"); }
  void checkForUpdates() override { calls.push_back("user"); }
  std::vector<std::string> calls;
};

struct FakePreferenceWindowOwner : ZQPreferenceInterface {
  void closePreferenceWindow() override { ++closed; }
  int closed = 0;
};

class ModuleTest : public PreferenceStoreTest {
 protected:
  void SetUp() override {
    PreferenceStoreTest::SetUp();
    folders = std::make_unique<ScopedUserFolders>(dir);
    // A fake xdg-mime first on PATH: it writes each argument on a line of its record.
    record = dir / "xdg-mime.args";
    const std::string script = dir.write("bin/xdg-mime", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                                                         record + "'\nexit 0\n");
    ::chmod(script.c_str(), 0755);
    const char* path = std::getenv("PATH");
    oldPath = path ? path : "";
    ::setenv("PATH", (dir.str() + "/bin:" + oldPath).c_str(), 1);
  }
  void TearDown() override {
    ::setenv("PATH", oldPath.c_str(), 1);
    folders.reset();
    PreferenceStoreTest::TearDown();
  }

  std::vector<std::string> recordedArguments() const {
    std::vector<std::string> lines;
    std::istringstream in(PreferenceTempDir::read(record));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  std::unique_ptr<ScopedUserFolders> folders;
  std::string record;
  std::string oldPath;
};

}  // namespace

TEST_F(ModuleTest, LaunchRegistersDefaultsAndTellsEventListenersOnceWithTheReviewFlagOn) {
  ZQPreferenceReview::setReviewEnabled(false);
  auto module = std::make_shared<ZQPreferenceAppDelegate>();
  module->init();
  auto listener = std::make_shared<EventListener>();
  // Registration goes through the module's bus role, as the update module does it.
  ZQDelegateManager::notify<ZQPreferenceInterface>([&](ZQPreferenceInterface& m) { m.addEventObserver(listener); });
  auto service = std::make_shared<FakeUpdateService>();
  ZQDelegateManager::registerListener<ZQUpdateServiceInterface>(service);

  module->applicationDidFinishLaunching();

  EXPECT_EQ(listener->received, std::vector<bool>{true});
  EXPECT_TRUE(ZQPreferenceReview::reviewEnabled());
  EXPECT_EQ(service->calls, (std::vector<std::string>{"ifNeeded", "background"}));
  EXPECT_EQ(store->integerForKey("seekDurationKey"), 5);  // from the shipped description
  EXPECT_TRUE(preferenceDefaultAppLogic && preferenceCheckUpdateLogic);
  EXPECT_FALSE(module->preferenceController());

  // Showing twice shows one window; after a close the next show builds a new one.
  module->showPreferenceWindow();
  const auto first = module->preferenceController();
  ASSERT_TRUE(first);
  module->showPreferenceWindow();
  EXPECT_EQ(module->preferenceController(), first);
  module->closePreferenceWindow();
  EXPECT_FALSE(module->preferenceController());
  module->showPreferenceWindow();
  ASSERT_TRUE(module->preferenceController());
  EXPECT_NE(module->preferenceController(), first);
  module->closePreferenceWindow();
  EXPECT_FALSE(module->preferenceController());
}

TEST_F(ModuleTest, AChangeOfTheCheckUpdateKeyChecksAndClosesThePreferenceWindow) {
  zqSetupPreferenceDefaults(ZQPreferenceData::decode(R"({"items":[]})"));
  auto service = std::make_shared<FakeUpdateService>();
  ZQDelegateManager::registerListener<ZQUpdateServiceInterface>(service);
  auto owner = std::make_shared<FakePreferenceWindowOwner>();
  ZQDelegateManager::registerListener<ZQPreferenceInterface>(owner);

  store->set("kPrefCheckUpdate", std::string("1"));  // any writer counts, not only the button
  drainMainQueue();

  EXPECT_EQ(service->calls, std::vector<std::string>{"user"});
  EXPECT_EQ(owner->closed, 1);
}

TEST_F(ModuleTest, SetAsDefaultInstallsTheEntryAndCallsXdgMimeWithAnArgumentList) {
  zqSetupPreferenceDefaults(ZQPreferenceParser::parse(shippedResource("PreferenceData.json"), ZQPreferenceFilterContext{}));
  ASSERT_TRUE(preferenceDefaultAppLogic);
  std::vector<std::string> questions;
  preferenceDefaultAppLogic->confirm = [&](const std::string& title, const std::string&, const std::function<void(bool)>& done) {
    questions.push_back(title);
    done(true);
  };

  ZQPreference::setValue(std::string("1"), "kPrefSetDefaultApp");
  drainMainQueue();

  ASSERT_EQ(questions.size(), 1u);
  const std::string installed = folders->home + "/.local/share/applications/" + ZQPreferenceDefaultHandler::kDesktopFileName;
  const std::string shipped = PreferenceTempDir::read(shippedResource(ZQPreferenceDefaultHandler::kDesktopFileName));
  const std::string written = PreferenceTempDir::read(installed);
  // Everything but the Exec line is the shipped entry; Exec names this very program.
  EXPECT_EQ(written, ZQPreferenceDefaultHandler::withExecutable(QByteArray::fromStdString(shipped),
                                                                QCoreApplication::applicationFilePath())
                         .toStdString());
  EXPECT_NE(written.find("Exec=\"" + QCoreApplication::applicationFilePath().toStdString() + "\" %F"),
            std::string::npos);

  std::vector<std::string> expected = {"default", ZQPreferenceDefaultHandler::kDesktopFileName};
  for (const auto& type : ZQPreferenceDefaultHandler::mimeTypes(shipped)) {
    if (type.rfind("video/", 0) == 0) expected.push_back(type);
  }
  EXPECT_GT(expected.size(), 5u);
  EXPECT_EQ(recordedArguments(), expected);
}

TEST(DesktopEntryExec, ReservedCharactersAreEscapedForTheDesktop) {
  struct Case { const char* path; const char* exec; };
  const Case cases[] = {
      {"/opt/player/QuorvelPlayerForMac", R"(Exec="/opt/player/QuorvelPlayerForMac" %F)"},
      {"/home/a b/p", R"(Exec="/home/a b/p" %F)"},
      {"/x/$HOME/p", R"(Exec="/x/\\$HOME/p" %F)"},
      {"/x/100%/p", R"(Exec="/x/100%%/p" %F)"},
      {"/x/q\"/p", R"(Exec="/x/q\\"/p" %F)"},
  };
  for (const auto& c : cases) {
    QByteArray entry = "[Desktop Entry]\nName=P\nExec=QuorvelPlayerForMac %F\nMimeType=video/mp4;\n";
    QByteArray out = ZQPreferenceDefaultHandler::withExecutable(entry, QString::fromUtf8(c.path));
    EXPECT_NE(out.indexOf(QByteArray(c.exec) + "\n"), -1) << c.path << "\n" << out.toStdString();
    EXPECT_NE(out.indexOf("MimeType=video/mp4;"), -1);
  }
}

TEST_F(ModuleTest, CancellingTheQuestionLeavesTheDefaultsAlone) {
  zqSetupPreferenceDefaults(ZQPreferenceData::decode(R"({"items":[]})"));
  int asked = 0;
  preferenceDefaultAppLogic->confirm = [&](const std::string&, const std::string&, const std::function<void(bool)>& done) {
    ++asked;
    done(false);
  };

  ZQPreference::setValue(std::string("1"), "kPrefSetDefaultApp");
  drainMainQueue();
  ZQPreference::setValue(std::string("2"), "kPrefSetDefaultApp");
  drainMainQueue();

  EXPECT_EQ(asked, 2);  // every press asks again
  EXPECT_FALSE(std::filesystem::exists(record));
  EXPECT_FALSE(std::filesystem::exists(folders->home + "/.local/share/applications"));
}

TEST(DefaultHandlerEntry, OnlyTheMainGroupsVideoTypesBecomeDefaults) {
  const std::string entry =
      "[Desktop Entry]\nName=x\nMimeType=video/mp4;audio/mpeg;;video/webm\r\n[Desktop Action new]\nMimeType=video/ogg;\n";
  const auto types = ZQPreferenceDefaultHandler::mimeTypes(entry);
  EXPECT_EQ(types, (std::vector<std::string>{"video/mp4", "audio/mpeg", "video/webm"}));
  EXPECT_EQ(ZQPreferenceDefaultHandler::defaultTypes(types), (std::vector<std::string>{"video/mp4", "video/webm"}));
  EXPECT_TRUE(ZQPreferenceDefaultHandler::defaultTypes({"audio/flac"}).empty());
}
