// Key events to stored codes and back, display names with and without a keyboard layout, and
// the reserved combinations.
#include <gtest/gtest.h>

#include <cstdlib>

#include <QGuiApplication>
#include <QKeyEvent>

#include "Foundation/Util/KeyCode/ZQKeyCodeTable.h"
#include "Foundation/Util/KeyCode/ZQKeyCodeUtil.h"

namespace {

using Codes = ZQKeyCodeUtil::KeyCodes;

class GuiEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "key_code_test";
    static char* argv[] = {name, nullptr};
    app_ = new QGuiApplication(argc, argv);
  }
  QGuiApplication* app_ = nullptr;
};
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

QKeyEvent press(std::uint16_t keyCode, Qt::KeyboardModifiers modifiers = {}) {
  auto scan = ZQKeyCodeTable::nativeScanCode(keyCode);
  EXPECT_TRUE(scan) << keyCode;
  return QKeyEvent(QEvent::KeyPress, Qt::Key_unknown, modifiers, scan.value_or(0), 0, 0);
}

std::string shown(const Codes& codes) {
  std::string text;
  for (auto code : codes) text += ZQKeyCodeUtil::keyName(code);
  return text;
}

// The 47 keys that type a letter, digit or punctuation mark on a US layout.
std::vector<std::uint16_t> printableKeys() {
  std::vector<std::uint16_t> keys;
  for (const auto& [code, name] : ZQKeyCodeUtil::keyNames()) {
    if (name.shifted) keys.push_back(code);
  }
  return keys;
}

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace

TEST(KeyCodes, EveryKnownKeyRoundTripsThroughItsScanCode) {
  auto known = ZQKeyCodeTable::knownKeyCodes();
  for (auto code : printableKeys()) {
    EXPECT_NE(std::find(known.begin(), known.end(), code), known.end()) << "printable key " << code << " unmapped";
  }
  for (const auto& [code, name] : ZQKeyCodeUtil::keyNames()) {
    EXPECT_NE(std::find(known.begin(), known.end(), code), known.end()) << "named key " << code << " unmapped";
  }
  for (auto code : known) {
    auto scan = ZQKeyCodeTable::nativeScanCode(code);
    ASSERT_TRUE(scan) << code;
    EXPECT_EQ(ZQKeyCodeTable::keyCode(*scan), code) << "two stored codes share scan code " << *scan;
    EXPECT_EQ(ZQKeyCodeUtil::keyCodes(press(code)), Codes{code});
  }
}

TEST(KeyCodes, ModifiersComeInTheStoredOrder) {
  struct Case {
    Qt::KeyboardModifiers modifiers;
    std::uint16_t key;
    Codes expected;
  };
  const std::vector<Case> cases = {
      {Qt::ShiftModifier | Qt::ControlModifier, 0, {56, 55, 0}},
      {Qt::ControlModifier | Qt::ShiftModifier, 0, {56, 55, 0}},
      {Qt::MetaModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::ControlModifier, 122, {59, 58, 56, 55, 122}},
      {Qt::ControlModifier, 126, {55, 126}},
      {Qt::AltModifier | Qt::KeypadModifier, 82, {58, 82}},
      {{}, 49, {49}},
  };
  for (const auto& c : cases) EXPECT_EQ(ZQKeyCodeUtil::keyCodes(press(c.key, c.modifiers)), c.expected);
  // Every printable key with every set of modifiers.
  for (auto key : printableKeys()) {
    for (int bits = 0; bits < 16; ++bits) {
      Qt::KeyboardModifiers modifiers;
      Codes expected;
      if (bits & 1) modifiers |= Qt::MetaModifier, expected.push_back(59);
      if (bits & 2) modifiers |= Qt::AltModifier, expected.push_back(58);
      if (bits & 4) modifiers |= Qt::ShiftModifier, expected.push_back(56);
      if (bits & 8) modifiers |= Qt::ControlModifier, expected.push_back(55);
      expected.push_back(key);
      EXPECT_EQ(ZQKeyCodeUtil::keyCodes(press(key, modifiers)), expected) << key << " bits " << bits;
    }
  }
}

TEST(KeyCodes, PhysicalModifierKeysMapToTheirStoredCodes) {
  // Ctrl stands for command, Alt for option, Super for control.
  struct Case {
    std::uint32_t evdev;
    std::uint16_t expected;
  };
  for (const auto& c : {Case{29, 55}, Case{56, 58}, Case{42, 56}, Case{125, 59}, Case{97, 54}, Case{100, 61}}) {
    EXPECT_EQ(ZQKeyCodeTable::keyCode(c.evdev + 8), c.expected) << c.evdev;
  }
}

TEST(KeyCodes, UnknownScanCodesGiveNoCombination) {
  for (std::uint32_t scan : {0u, 7u, 8u + 240u, 100000u}) {
    QKeyEvent event(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, scan, 0, 0);
    EXPECT_TRUE(ZQKeyCodeUtil::keyCodes(event).empty()) << scan;
  }
}

TEST(KeyNames, TablesHaveTheirSizes) {
  EXPECT_EQ(ZQKeyCodeUtil::keySymbols().size(), 50u);
  EXPECT_EQ(ZQKeyCodeUtil::keyNames().size(), 100u);
  EXPECT_EQ(printableKeys().size(), 47u);
  EXPECT_EQ(ZQKeyCodeUtil::keyNames().at(18).shifted, "!");
  EXPECT_EQ(ZQKeyCodeUtil::keyNames().at(42).name, "\"\\\"");
}

TEST(KeyNames, ModifiersAndSymbolsNeedNoLayout) {
  ScopedEnv noData("XKB_CONFIG_ROOT", "/nonexistent-xkb");
  struct Case {
    std::uint16_t code;
    const char* text;
  };
  for (const auto& c : {Case{59, "⌃"}, Case{58, "⌥"}, Case{56, "⇧"}, Case{55, "⌘"}, Case{49, "␣"}, Case{36, "⏎"},
                        Case{76, "↩︎"}, Case{114, ""}, Case{122, "F1"}, Case{71, "Clear"}, Case{82, "0"}}) {
    EXPECT_EQ(ZQKeyCodeUtil::keyName(c.code), c.text) << c.code;
  }
  EXPECT_EQ(shown({59, 58, 56, 55, 122}), "⌃⌥⇧⌘F1");
  EXPECT_EQ(shown({55, 126}), "⌘↑");
}

TEST(KeyNames, UsLayoutShowsUpperCaseCharacters) {
  ScopedEnv layout("XKB_DEFAULT_LAYOUT", "us");
  for (auto code : printableKeys()) {
    std::string expected = QString::fromStdString(ZQKeyCodeUtil::keyNames().at(code).name).toUpper().toStdString();
    if (code == 42) expected = "\\";  // the stored fall-back name is not the key's character
    EXPECT_EQ(ZQKeyCodeUtil::keyName(code), expected) << code;
  }
  EXPECT_EQ(ZQKeyCodeUtil::keyName(0), "A");
  EXPECT_EQ(ZQKeyCodeUtil::keyName(115), "") << "Home types nothing";
}

TEST(KeyNames, OtherLayoutsNameTheSameKeysDifferently) {
  ScopedEnv layout("XKB_DEFAULT_LAYOUT", "de");
  EXPECT_EQ(ZQKeyCodeUtil::keyName(6), "Y") << "the Z position types y on a German layout";
  EXPECT_EQ(ZQKeyCodeUtil::keyName(16), "Z");
}

TEST(KeyNames, WithoutLayoutDataTheFallBackNamesShowAsStored) {
  ScopedEnv noData("XKB_CONFIG_ROOT", "/nonexistent-xkb");
  EXPECT_EQ(ZQKeyCodeUtil::keyName(0), "a");
  EXPECT_EQ(ZQKeyCodeUtil::keyName(115), "HOME");
  EXPECT_EQ(ZQKeyCodeUtil::keyName(90), "F20");
  EXPECT_EQ(ZQKeyCodeUtil::keyName(10), "") << "a code with no name";
}

TEST(ReservedKeyCodes, MatchElementByElement) {
  const auto& reserved = ZQKeyCodeUtil::reservedKeyCodes();
  ASSERT_EQ(reserved.size(), 16u);
  EXPECT_EQ(reserved.front(), (Codes{55, 43}));
  EXPECT_EQ(reserved.back(), (Codes{55, 46}));
  EXPECT_TRUE(ZQKeyCodeUtil::isReserved({55, 12}));
  EXPECT_FALSE(ZQKeyCodeUtil::isReserved({56, 55, 12}));
  EXPECT_FALSE(ZQKeyCodeUtil::isReserved({12}));
  // The reserved combinations that a keyboard here can type are recognised from key events.
  for (const auto& combination : reserved) {
    if (combination.front() == 61) continue;  // the right option key is never a held-modifier code
    Qt::KeyboardModifiers modifiers;
    for (size_t i = 0; i + 1 < combination.size(); ++i) {
      modifiers |= combination[i] == 55 ? Qt::ControlModifier : Qt::AltModifier;
    }
    EXPECT_TRUE(ZQKeyCodeUtil::isReserved(ZQKeyCodeUtil::keyCodes(press(combination.back(), modifiers))));
  }
}
