#pragma once
// The bus listener a playlist row owns: it hands the window's thumbnail answers to its row.
#include <functional>
#include <memory>
#include <string>

#include "Business/Protocols/ZQPlayerEngineBoxEvent.h"

class ZQPlayerBoxManager;

class ZQPlayerPlayListThumbnailListener : public ZQPlayerEngineBoxEvent {
 public:
  using Handler = std::function<void(const std::string&, int64_t, const Corvex::CXImagePtr&)>;
  // Registered under the window of the box manager; none without one.
  static std::shared_ptr<ZQPlayerPlayListThumbnailListener> make(const std::shared_ptr<ZQPlayerBoxManager>& manager,
                                                                 Handler handler);
  explicit ZQPlayerPlayListThumbnailListener(Handler handler) : handler_(std::move(handler)) {}
  void onPlaylistThumbnailResponse(const std::string& path, int64_t duration, const Corvex::CXImagePtr& image) override {
    if (handler_) handler_(path, duration, image);
  }

 private:
  Handler handler_;
};
