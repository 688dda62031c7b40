#pragma once
// The media-settings box of one player window, under "ZQPlayerMediaSettingBoxInterface/<window id>":
// boxes hand it the tabs of the settings panel, and tabs ask it for the width to lay out at.
#include <optional>
#include <string>

#include <QPointer>
#include <QWidget>

#include "Foundation/Util/EventBus/ZQDelegateManager.h"

// One tab of the panel. The priority orders the tabs (ascending) and is the tab's identity.
struct ZQPlayerMediaSettingItem {
  std::optional<std::string> name;  // already localised; none shows as an empty title
  QPointer<QWidget> contentView;    // none (or deleted): the tab can be selected but shows nothing new
  int priority = 0;
};

class ZQPlayerMediaSettingBoxInterface {
 public:
  static constexpr const char* key = "ZQPlayerMediaSettingBoxInterface";
  virtual ~ZQPlayerMediaSettingBoxInterface() = default;

  // Adds the tab, or replaces the one of the same priority whatever its title. The panel takes
  // the view: it becomes a child of the panel and the view it replaces is deleted. A caller keeps
  // a QPointer at most and may delete its view at any time (the tab then shows nothing).
  virtual void addItem(const std::optional<std::string>& name, QWidget* view, int priority) = 0;
  // The width every tab lays itself out at: the widest of three localised titles plus 260, at
  // least 300. Independent of the box's state.
  virtual double panelWidth() const = 0;

  // The answer of the last media-settings box of the window, or the fall-back when it has none.
  static double panelWidthOf(const std::optional<std::string>& windowId, double fallback) {
    auto boxes = ZQDelegateManager::delegates<ZQPlayerMediaSettingBoxInterface>(windowId);
    if (!boxes || boxes->empty()) return fallback;
    return boxes->back()->panelWidth();
  }
  // Sends the tab to every media-settings box of the window.
  static void addItemTo(const std::optional<std::string>& windowId, const std::optional<std::string>& name,
                        QWidget* view, int priority) {
    ZQDelegateManager::notify<ZQPlayerMediaSettingBoxInterface>(
        windowId, [&](ZQPlayerMediaSettingBoxInterface& box) { box.addItem(name, view, priority); });
  }
};
