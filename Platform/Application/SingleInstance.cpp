// The single-instance socket: a lock file serialises the check-then-listen of two launches
// starting at once; both ends check the peer is the same user.
#include "Platform/Application/SingleInstance.h"

#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <algorithm>

#include "Platform/BundleInfo.h"

namespace zq::platform::detail {

namespace {

constexpr int kConnectMs = 2000;
// A running instance answers as soon as its loop turns; one that does not within this time is busy or hung.
constexpr int kReplyMs = 5000;
// A launch's request is a list of paths, written at once: a connection that has not sent all of it in
// this time, or sends more than this, is dropped.
constexpr int kRequestMs = 5000;
constexpr qsizetype kMaxRequestBytes = 1024 * 1024;
// Connections held at once; one more drops the oldest, so that a launch always gets through.
constexpr int kMaxConnections = 8;

bool peerIsSameUser(qintptr descriptor) {
  struct ucred credentials {};
  socklen_t length = sizeof credentials;
  if (::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
  return credentials.uid == ::getuid();
}

// Held while deciding who listens, so two launches at once cannot both take the socket. The running
// instance removes the file when it ends; a lock taken on a file that was removed meanwhile is taken again.
class LaunchLock {
 public:
  explicit LaunchLock(const QString& path) : path_(QFile::encodeName(path)) {
    for (int attempt = 0; attempt < 16; ++attempt) {
      fd_ = ::open(path_.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
      if (fd_ < 0) return;
      while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
      struct stat held {}, named {};
      if (::fstat(fd_, &held) == 0 && ::stat(path_.constData(), &named) == 0 && held.st_dev == named.st_dev &&
          held.st_ino == named.st_ino) {
        return;
      }
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~LaunchLock() { release(); }
  // Removes the file while still holding it, so that no launch can be left holding a lock nobody sees.
  void removeFile() {
    if (fd_ >= 0) ::unlink(path_.constData());
  }
  void release() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    fd_ = -1;
  }

 private:
  QByteArray path_;
  int fd_ = -1;
};

}  // namespace

SingleInstance::SingleInstance(QString socketPath) : path_(std::move(socketPath)) {}

SingleInstance::~SingleInstance() { close(); }

QString SingleInstance::defaultSocketPath() {
  const QString name = QString::fromUtf8(kBundleIdentifier) + "-" + QString::number(::getuid()) + ".sock";
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && QDir(runtime).exists()) return runtime + "/" + name;
  const QString folder = privateFolderIn(QDir::tempPath());
  return folder.isEmpty() ? QString() : folder + "/" + name;
}

QString SingleInstance::privateFolderIn(const QString& base) {
  const QString folder = base + "/" + QString::fromUtf8(kBundleIdentifier) + "-" + QString::number(::getuid());
  const QByteArray path = QFile::encodeName(folder);
  if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
    qWarning("single instance: cannot make %s: %s", path.constData(), std::strerror(errno));
    return {};
  }
  // Opened without following a link, then judged by what was opened, so nothing can be swapped in between.
  const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    qWarning("single instance: %s is not a folder of ours; running on our own", path.constData());
    return {};
  }
  struct stat status {};
  const bool statted = ::fstat(fd, &status) == 0;
  bool ours = statted && S_ISDIR(status.st_mode) && status.st_uid == ::getuid();
  // Our own folder with wider rights is narrowed; another user's is never used.
  if (ours && (status.st_mode & 077) != 0) ours = ::fchmod(fd, 0700) == 0;
  ::close(fd);
  if (!ours) {
    qWarning("single instance: %s belongs to another user or is open to others; running on our own",
             path.constData());
    return {};
  }
  return folder;
}

SingleInstance::Outcome SingleInstance::claimOrForward(const QStringList& files) {
  // No safe place for the socket: this launch runs on its own.
  if (path_.isEmpty()) return Outcome::primary;
  LaunchLock lock(path_ + ".lock");

  QLocalSocket socket;
  socket.connectToServer(path_);
  if (socket.waitForConnected(kConnectMs)) {
    // Someone listens: the lock has done its part, and other launches need not wait for this one's answer.
    lock.release();
    if (!peerIsSameUser(socket.socketDescriptor())) {
      qWarning("single instance: %s belongs to another user; running on our own", qPrintable(path_));
      return Outcome::primary;
    }
    QJsonObject request;
    if (files.isEmpty()) {
      request["reopen"] = true;
    } else {
      request["open"] = QJsonArray::fromStringList(files);
    }
    socket.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + "\n");
    // Once written, the request waits in the socket for the running instance, even after this launch ends.
    bool written = true;
    while (written && socket.bytesToWrite() > 0) written = socket.waitForBytesWritten(kReplyMs);
    QByteArray reply;
    while (written && !reply.contains('\n')) {
      if (!socket.waitForReadyRead(kReplyMs)) break;
      reply += socket.readAll();
    }
    if (reply.startsWith("ok\n")) return Outcome::forwarded;
    qWarning("single instance: the running instance did not answer");
    return written ? Outcome::notAnswered : Outcome::forwardFailed;
  }
  // The socket is there but its listener takes no more connections: it runs, but does not answer.
  const QLocalSocket::LocalSocketError error = socket.error();
  if (error != QLocalSocket::ServerNotFoundError && error != QLocalSocket::ConnectionRefusedError) {
    qWarning("single instance: cannot reach the running instance: %s", qPrintable(socket.errorString()));
    return Outcome::forwardFailed;
  }

  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  // Nobody answered, so a socket file left there is stale.
  QLocalServer::removeServer(path_);
  if (!server_->listen(path_)) {
    qWarning("single instance: cannot listen on %s: %s", qPrintable(path_), qPrintable(server_->errorString()));
    server_.reset();
    return Outcome::primary;
  }
  QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] { accept(); });
  listening_ = true;
  return Outcome::primary;
}

void SingleInstance::accept() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    if (!peerIsSameUser(socket->socketDescriptor())) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    // The oldest held connection makes room: a launch that sends its request at once always gets through.
    while (held_.size() >= static_cast<std::size_t>(kMaxConnections)) {
      QLocalSocket* oldest = held_.front();
      held_.pop_front();
      oldest->abort();
      oldest->deleteLater();
    }
    held_.push_back(socket);
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QObject::destroyed, server_.get(), [this, socket] { forget(socket); });
    // A connection that has not delivered its request in time is dropped.
    auto* deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, socket, [this, socket] {
      forget(socket);
      socket->abort();
      socket->deleteLater();
    });
    deadline->start(kRequestMs);
    auto buffer = std::make_shared<QByteArray>();
    auto answered = std::make_shared<bool>(false);
    const auto read = [this, socket, buffer, answered, deadline] {
      if (*answered) return;
      const qsizetype room = kMaxRequestBytes + 1 - buffer->size();
      *buffer += socket->read(std::min<qint64>(socket->bytesAvailable(), room));
      const qsizetype end = buffer->indexOf('\n');
      if (end < 0) {
        if (buffer->size() > kMaxRequestBytes) {
          forget(socket);
          socket->abort();
          socket->deleteLater();
        }
        return;
      }
      const QJsonObject request = QJsonDocument::fromJson(buffer->left(end)).object();
      buffer->clear();
      *answered = true;
      deadline->stop();
      forget(socket);
      socket->write("ok\n");
      socket->flush();
      socket->disconnectFromServer();
      if (request.contains("open")) {
        QStringList files;
        for (const auto& item : request.value("open").toArray()) {
          if (item.isString()) files << item.toString();
        }
        if (!files.isEmpty() && onOpenFiles) onOpenFiles(files);
      } else if (request.value("reopen").toBool() && onReopen) {
        onReopen();
      }
    };
    QObject::connect(socket, &QLocalSocket::readyRead, socket, read);
    // A request that came in before the connection was taken (a launch that wrote and left) is read now.
    if (socket->bytesAvailable() > 0) QMetaObject::invokeMethod(socket, read, Qt::QueuedConnection);
  }
}

void SingleInstance::forget(QLocalSocket* socket) {
  const auto it = std::find(held_.begin(), held_.end(), socket);
  if (it != held_.end()) held_.erase(it);
}

std::size_t SingleInstance::heldConnections() const { return held_.size(); }

void SingleInstance::close() {
  if (!server_) return;
  if (listening_) {
    // Under the launch lock, so that a launch starting now finds either a listener or nothing at all.
    LaunchLock lock(path_ + ".lock");
    server_->close();  // also removes the socket file
    lock.removeFile();
  } else {
    server_->close();
  }
  for (QLocalSocket* socket : held_) QObject::disconnect(socket, nullptr, server_.get(), nullptr);
  held_.clear();
  server_.reset();
  listening_ = false;
}

}  // namespace zq::platform::detail
