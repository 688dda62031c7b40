// Key characters from the XKB keymap, cached per layout settings.
#include "Foundation/Util/KeyCode/ZQKeyboardLayout.h"

#include <xkbcommon/xkbcommon.h>

#include <cstdlib>
#include <memory>
#include <mutex>

namespace {

struct Keymap {
  std::string settings;
  xkb_context* context = nullptr;
  xkb_keymap* keymap = nullptr;
  ~Keymap() {
    if (keymap) xkb_keymap_unref(keymap);
    if (context) xkb_context_unref(context);
  }
};

std::string environmentSettings() {
  std::string settings;
  for (const char* name : {"XKB_CONFIG_ROOT", "XKB_DEFAULT_RULES", "XKB_DEFAULT_MODEL", "XKB_DEFAULT_LAYOUT",
                           "XKB_DEFAULT_VARIANT", "XKB_DEFAULT_OPTIONS"}) {
    const char* value = std::getenv(name);
    settings += std::string(name) + "=" + (value ? value : "") + ";";
  }
  return settings;
}

std::unique_ptr<Keymap> compile(const std::string& settings) {
  auto made = std::make_unique<Keymap>();
  made->settings = settings;
  made->context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  if (made->context) {
    xkb_context_set_log_level(made->context, XKB_LOG_LEVEL_CRITICAL);
    // Null names: rules, model, layout, variant and options from the environment, else defaults.
    made->keymap = xkb_keymap_new_from_names(made->context, nullptr, XKB_KEYMAP_COMPILE_NO_FLAGS);
  }
  return made;
}

std::mutex gMutex;
std::unique_ptr<Keymap> gKeymap;

}  // namespace

std::optional<std::string> ZQKeyboardLayout::character(std::uint32_t nativeScanCode) {
  std::lock_guard lock(gMutex);
  std::string settings = environmentSettings();
  if (!gKeymap || gKeymap->settings != settings) gKeymap = compile(settings);
  if (!gKeymap->keymap) return std::nullopt;
  xkb_keycode_t key = nativeScanCode;
  if (key < xkb_keymap_min_keycode(gKeymap->keymap) || key > xkb_keymap_max_keycode(gKeymap->keymap)) {
    return std::nullopt;
  }
  const xkb_keysym_t* syms = nullptr;
  int count = xkb_keymap_key_get_syms_by_level(gKeymap->keymap, key, 0, 0, &syms);
  if (count <= 0) return std::nullopt;
  char buffer[64] = {};
  int written = xkb_keysym_to_utf8(syms[0], buffer, sizeof buffer);
  if (written <= 0) return std::string();
  std::string text(buffer);
  // Control characters (Return, Tab, Escape...) show as nothing, as a key that types nothing.
  if (text.size() == 1 && (static_cast<unsigned char>(text[0]) < 0x20 || text[0] == 0x7f)) return std::string();
  return text;
}
