#pragma once
// The boxes of one player window: made by name from the fixed list, in list order, each
// registered on the bus under "ZQPlayerBoxProtocol/<window id>". The manager owns them.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZQPlayerBoxProtocol;

class ZQPlayerBoxManager : public std::enable_shared_from_this<ZQPlayerBoxManager> {
 public:
  // Creation order; a name without a class, or whose class is no box, is skipped.
  static const std::array<const char*, 35> boxClassNames;

  ZQPlayerBoxManager() = default;
  ~ZQPlayerBoxManager();
  ZQPlayerBoxManager(const ZQPlayerBoxManager&) = delete;
  ZQPlayerBoxManager& operator=(const ZQPlayerBoxManager&) = delete;

  // Creates the boxes of the window; call once, right after make_shared.
  void init(const std::string& windowId);

  const std::optional<std::string>& id() const { return id_; }
  const std::vector<std::shared_ptr<ZQPlayerBoxProtocol>>& boxArray() const { return boxArray_; }

 private:
  std::vector<std::shared_ptr<ZQPlayerBoxProtocol>> boxArray_;
  std::optional<std::string> id_;
};
