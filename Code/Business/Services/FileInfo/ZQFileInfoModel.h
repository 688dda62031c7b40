#pragma once
// One row of the media-information window, shared by the row builder, the table and the
// click closures.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

enum class ZQFileInfoModelType { fileName, title, normal };

class ZQFileInfoModel {
 public:
  // fileName: the name; title: the section title's text key; normal: the value text.
  std::optional<std::string> value;
  // normal: the label's text key.
  std::optional<std::string> key;
  // A row without type is not drawn.
  std::optional<ZQFileInfoModelType> type;
  // When set, the value is a link that runs this with the row.
  std::function<void(const std::shared_ptr<ZQFileInfoModel>&)> valueClicked;

  static std::shared_ptr<ZQFileInfoModel> make(ZQFileInfoModelType type, std::optional<std::string> value,
                                               std::optional<std::string> key = std::nullopt) {
    auto row = std::make_shared<ZQFileInfoModel>();
    row->type = type;
    row->value = std::move(value);
    row->key = std::move(key);
    return row;
  }
};

using ZQFileInfoModelPtr = std::shared_ptr<ZQFileInfoModel>;
using ZQFileInfoRowList = std::vector<ZQFileInfoModelPtr>;
