#pragma once
// One running instance per user: the first launch listens on a local socket named from the
// bundle identifier and the user id; later launches hand it their files or a reopen request.
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QLocalServer;

namespace zq::platform::detail {

class SingleInstance {
 public:
  enum class Outcome { primary, forwarded, forwardFailed };

  explicit SingleInstance(QString socketPath);
  ~SingleInstance();

  // "$XDG_RUNTIME_DIR/<bundle id>-<uid>.sock", else the same name in privateFolderIn(temp folder);
  // empty when no safe place exists (the launch then runs on its own).
  static QString defaultSocketPath();
  // "<base>/<bundle id>-<uid>", made with mode 0700 when missing; empty unless it is a real folder
  // owned by this user (a link, or a folder another user made, is refused).
  static QString privateFolderIn(const QString& base);

  // Forwards the files (none: a reopen request) to a running instance, or starts listening.
  Outcome claimOrForward(const QStringList& files);

  // Requests from later launches, on the main thread.
  std::function<void(const QStringList& files)> onOpenFiles;
  std::function<void()> onReopen;

  void close();

 private:
  void accept();

  QString path_;
  std::unique_ptr<QLocalServer> server_;
};

}  // namespace zq::platform::detail
