#pragma once
// Pieces of the capture tests: a window with a real layer stack, an engine box that records what
// the capture boxes ask of it, a notice box that keeps its texts, and a catcher for the folders
// handed to the desktop's file manager.
#include <QObject>
#include <QUrl>
#include <functional>
#include <string>
#include <vector>

#include "Business/Protocols/ZQPlayerNoticeBoxInterface.h"
#include "Business/Player/tests/ZQEngineBoxInterfaceStub.h"

class FolderOpenCatcher : public QObject {
  Q_OBJECT
 public:
  FolderOpenCatcher();
  ~FolderOpenCatcher() override;
  std::vector<QUrl> opened;
 public slots:
  void open(const QUrl& url) { opened.push_back(url); }
};

class CaptureEngineBox : public ZQEngineBoxInterfaceStub {
 public:
  bool isRunning() const override { return running; }
  bool isPlaying() const override { return playing; }
  void takePicture(const std::string& path, PictureCompletion completion) override {
    calls.push_back("takePicture:" + path);
    pending.push_back(std::move(completion));
  }
  void startRecordGIF(const std::string& path, int32_t imageHeight) override {
    calls.push_back("startRecordGIF:" + path + ":" + std::to_string(imageHeight));
  }
  void requestSpriteThumbnail(int32_t position) override { calls.push_back("sprite:" + std::to_string(position)); }

  bool running = false;
  bool playing = false;
  std::vector<std::string> calls;
  std::vector<PictureCompletion> pending;
};

class CaptureNoticeBox : public ZQPlayerNoticeBoxInterface {
 public:
  void showNotice(const QString& text) override { notices.push_back(text.toStdString()); }
  std::vector<std::string> notices;
};

// Writes bytes (none: an empty file) to the path.
void writeFile(const std::string& path, const std::string& bytes);
