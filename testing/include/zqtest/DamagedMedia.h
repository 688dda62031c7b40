#pragma once
// Damaged copies of real media (cut short, or with bytes flipped), and a child-process runner that
// tells how a program ended and how much CPU time it used.
#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace zqtest {

enum class Damage { Head5K, FirstHalf, FlippedBytes, BrokenMoov, ChunksPastEnd, UndecodablePayload };

// Its name in file names and test names: "head5k", "half", "flipped", "brokenmoov", "chunkspastend", "undecodable".
const char* damageName(Damage damage);

// Writes the damaged copy of source to target; false when the source cannot be read or the copy written.
// FlippedBytes inverts one byte in every two thousand past the first twentieth of the file (at least eight),
// at places fixed by a seed, so every run damages the same bytes. The last two are for MP4 sources, whose
// header then still reads: BrokenMoov fills every sample-size table with bytes of 0xFF (no sample can be read),
// ChunksPastEnd points every chunk offset past the end of the file, UndecodablePayload fills the media data
// (every mdat box) with bytes of 0xFF: every packet reads, none decodes.
bool writeDamagedCopy(const std::string& source, const std::string& target, Damage damage);

struct ChildRun {
  bool started = false;
  bool exited = false;      // ended by itself with an exit status
  int exitCode = -1;
  int signal = 0;           // the signal that ended it, when it did not exit
  bool stopped = false;     // still running when the guard ran out: it was killed
  double cpuSeconds = 0;    // user + system time of the child and what it waited for
  std::string out, err;     // what it wrote to standard output and standard error
};

// Runs argv (no shell) with extra environment variables, stdin from /dev/null, and kills it when it is still
// running after the guard (a hang guard, not a time limit the test asserts).
ChildRun runChild(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env = {},
                  std::chrono::seconds guard = std::chrono::seconds(120));

}  // namespace zqtest
