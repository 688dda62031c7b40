#pragma once
// One running instance per user: the first launch listens on a local socket named from the
// bundle identifier and the user id; later launches hand it their files or a reopen request.
#include <QObject>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;

namespace zq::platform::detail {

class SingleInstance {
 public:
  // notAnswered: the request was left with a running instance that did not answer (busy or hung); it
  // reads it when it answers again. forwardFailed: nothing could be handed over.
  enum class Outcome { primary, forwarded, notAnswered, forwardFailed };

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

  // Stops listening; the socket and lock files go with it.
  void close();
  // Connections accepted whose request has not come in yet.
  std::size_t heldConnections() const;

 private:
  void accept();
  void forget(QLocalSocket* socket);

  QString path_;
  std::unique_ptr<QLocalServer> server_;
  std::deque<QLocalSocket*> held_;
  bool listening_ = false;
};

}  // namespace zq::platform::detail
