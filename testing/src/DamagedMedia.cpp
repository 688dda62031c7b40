#include "zqtest/DamagedMedia.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace zqtest {

const char* damageName(Damage damage) {
  switch (damage) {
    case Damage::Head5K: return "head5k";
    case Damage::FirstHalf: return "half";
    case Damage::FlippedBytes: return "flipped";
    case Damage::BrokenMoov: return "brokenmoov";
    case Damage::ChunksPastEnd: return "chunkspastend";
    case Damage::UndecodablePayload: return "undecodable";
  }
  return "?";
}

namespace {

uint32_t readBe32(const std::string& b, size_t at) {
  return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
         uint32_t(uint8_t(b[at + 3]));
}

void writeBe32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (24 - 8 * i));
}

// Every box of the given type inside the MP4 boxes between from and to (descending into containers).
void findBoxes(const std::string& b, size_t from, size_t to, const char* type, std::vector<size_t>& found) {
  static const char* containers[] = {"moov", "trak", "mdia", "minf", "stbl", "edts", "dinf"};
  size_t at = from;
  while (at + 8 <= to) {
    uint64_t size = readBe32(b, at);
    size_t header = 8;
    if (size == 1 && at + 16 <= to) {
      size = uint64_t(readBe32(b, at + 8)) << 32 | readBe32(b, at + 12);
      header = 16;
    } else if (size == 0) {
      size = to - at;
    }
    if (size < header || at + size > to) return;
    const std::string name = b.substr(at + 4, 4);
    if (name == type) found.push_back(at);
    for (const char* c : containers)
      if (name == c) findBoxes(b, at + header, size_t(at + size), type, found);
    at += size_t(size);
  }
}

// The chunk-offset or sample-size tables of an MP4, or its media data; false when it has none.
bool damageTables(std::string& bytes, Damage damage) {
  std::vector<size_t> boxes;
  if (damage == Damage::UndecodablePayload) {
    findBoxes(bytes, 0, bytes.size(), "mdat", boxes);
    for (size_t box : boxes) {
      const size_t end = std::min<size_t>(bytes.size(), box + readBe32(bytes, box));
      for (size_t at = box + 8; at < end; ++at) bytes[at] = char(0xFF);
    }
    return !boxes.empty();
  }
  if (damage == Damage::BrokenMoov) {
    findBoxes(bytes, 0, bytes.size(), "stsz", boxes);
    // version/flags, sample size, count, then one size per sample: a fixed size and every entry all ones.
    for (size_t box : boxes) {
      const size_t end = box + readBe32(bytes, box);
      for (size_t at = box + 12; at + 4 <= end; at += 4)
        if (at != box + 16) writeBe32(bytes, at, 0xFFFFFFFFu);
    }
    return !boxes.empty();
  }
  const uint32_t past = uint32_t(std::min<size_t>(bytes.size() + (1u << 20), 0xF0000000u));
  findBoxes(bytes, 0, bytes.size(), "stco", boxes);
  for (size_t box : boxes) {
    const uint32_t count = readBe32(bytes, box + 12);
    for (uint32_t i = 0; i < count && box + 16 + 4 * (i + 1) <= bytes.size(); ++i)
      writeBe32(bytes, box + 16 + 4 * i, past + i * 4096);
  }
  std::vector<size_t> wide;
  findBoxes(bytes, 0, bytes.size(), "co64", wide);
  for (size_t box : wide) {
    const uint32_t count = readBe32(bytes, box + 12);
    for (uint32_t i = 0; i < count && box + 16 + 8 * (i + 1) <= bytes.size(); ++i) {
      writeBe32(bytes, box + 16 + 8 * i, 0);
      writeBe32(bytes, box + 20 + 8 * i, past + i * 4096);
    }
  }
  return !boxes.empty() || !wide.empty();
}

}  // namespace

bool writeDamagedCopy(const std::string& source, const std::string& target, Damage damage) {
  std::ifstream in(source, std::ios::binary);
  if (!in) return false;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) return false;
  switch (damage) {
    case Damage::Head5K:
      bytes.resize(std::min<size_t>(bytes.size(), 5000));
      break;
    case Damage::FirstHalf:
      bytes.resize(bytes.size() / 2);
      break;
    case Damage::FlippedBytes: {
      const size_t from = bytes.size() / 20;
      const size_t span = bytes.size() - from;
      const size_t count = std::max<size_t>(8, bytes.size() / 2000);
      uint64_t state = 0x9E3779B97F4A7C15ull;
      for (size_t i = 0; i < count && span > 0; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        bytes[from + (state >> 17) % span] ^= char(0xFF);
      }
      break;
    }
    case Damage::BrokenMoov:
    case Damage::ChunksPastEnd:
    case Damage::UndecodablePayload:
      if (!damageTables(bytes, damage)) return false;
      break;
  }
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  return bool(out);
}

namespace {

// An anonymous file: opened, then unlinked at once, so nothing is left behind whatever happens.
int anonymousFile() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zqtest-child-XXXXXX").string();
  const int fd = ::mkstemp(pattern.data());
  if (fd >= 0) ::unlink(pattern.c_str());
  return fd;
}

std::string readAll(int fd) {
  std::string text;
  if (fd < 0 || ::lseek(fd, 0, SEEK_SET) < 0) return text;
  char buffer[8192];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
  return text;
}

}  // namespace

ChildRun runChild(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                  std::chrono::seconds guard) {
  ChildRun run;
  if (argv.empty()) return run;
  const int out = anonymousFile();
  const int err = anonymousFile();
  if (out < 0 || err < 0) {
    if (out >= 0) ::close(out);
    if (err >= 0) ::close(err);
    return run;
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
    const int null = ::open("/dev/null", O_RDONLY);
    if (null >= 0) ::dup2(null, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  if (pid < 0) {
    ::close(out);
    ::close(err);
    return run;
  }
  run.started = true;
  int status = 0;
  struct rusage usage {};
  const auto end = std::chrono::steady_clock::now() + guard;
  pid_t done = 0;
  while ((done = ::wait4(pid, &status, WNOHANG, &usage)) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      run.stopped = true;
      ::kill(pid, SIGKILL);
      done = ::wait4(pid, &status, 0, &usage);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (done == pid) {
    run.exited = WIFEXITED(status);
    run.exitCode = run.exited ? WEXITSTATUS(status) : -1;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    run.cpuSeconds = double(usage.ru_utime.tv_sec) + usage.ru_utime.tv_usec / 1e6 + double(usage.ru_stime.tv_sec) +
                     usage.ru_stime.tv_usec / 1e6;
  }
  run.out = readAll(out);
  run.err = readAll(err);
  ::close(out);
  ::close(err);
  return run;
}

}  // namespace zqtest
