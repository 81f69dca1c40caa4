// Standalone driver of a fuzz target for the ordinary build: replays every
// file named on the command line (a folder stands for the files in it) and,
// with --mutate SECONDS, keeps mutating those inputs at random for that long
// as a poor man's fuzzer when libFuzzer is not at hand. The input being run
// is kept in fuzz-last-input beside the corpus, so that a crash leaves it.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "fuzz_kit.h"

namespace {

struct Input {
  std::string Name;
  std::vector<uint8_t> Bytes;
};

// Replaces whatever bytes held before. An empty file yields an empty vector and still true, so it
// is replayed as an input of size 0.
bool ReadInput(const std::string& path, std::vector<uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  bytes.clear();
  uint8_t chunk[4096];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  std::fclose(file);
  return true;
}

// Walks a path depth first and appends what it finds to inputs. A path that is missing or cannot
// be opened ends the whole run with status 2, so a mistyped name is not passed over.
void Collect(const std::string& path, std::vector<Input>& inputs) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    std::fprintf(stderr, "replay: %s does not exist\n", path.c_str());
    std::exit(2);
  }
  if (S_ISDIR(info.st_mode)) {
    // The names are gathered and the directory closed before the recursion, so a deep tree holds
    // one directory handle at a time.
    std::vector<std::string> names;
    if (DIR* dir = opendir(path.c_str())) {
      while (dirent* entry = readdir(dir)) {
        // Skipping names with a leading dot keeps "." and ".." out, which would otherwise recurse
        // without end.
        if (entry->d_name[0] != '.') names.push_back(entry->d_name);
      }
      closedir(dir);
    }
    // readdir gives no fixed order. The mutation loop picks inputs by index from a fixed seed, so
    // sorting keeps its picks the same from run to run.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) Collect(path + "/" + name, inputs);
    return;
  }
  Input input;
  input.Name = path;
  if (!ReadInput(path, input.Bytes)) {
    std::fprintf(stderr, "replay: cannot read %s\n", path.c_str());
    std::exit(2);
  }
  inputs.push_back(std::move(input));
}

// Called before the target runs. Closing the file hands its bytes to the system, so they survive
// if the target then kills the process. When the file cannot be opened, the run goes on without
// the copy.
void KeepLastInput(const std::string& where, const std::vector<uint8_t>& bytes) {
  std::FILE* file = std::fopen(where.c_str(), "wb");
  if (file == nullptr) return;
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

// One random edit: flip, set, insert, delete, duplicate a run, splice.
void Mutate(std::vector<uint8_t>& bytes, const std::vector<Input>& pool, std::mt19937& random) {
  static const char* const Interesting[] = {" ",  "\r\n", ":", "-",    ".",    "E", "9999",  "1e38", "-0",
                                            "\\", "{",    "}", "\x1a", "\xff", "0", "65535", "NaN"};
  // Gives an index from 0 to n - 1, or 0 for n = 0, which avoids a division by zero. Insertions
  // pass size + 1 so that the end is a possible place as well.
  auto pick = [&](size_t n) { return n == 0 ? size_t(0) : size_t(random() % n); };
  switch (random() % 7) {
    case 0:
      if (!bytes.empty()) bytes[pick(bytes.size())] ^= uint8_t(1u << (random() % 8));
      break;
    case 1:
      if (!bytes.empty()) bytes[pick(bytes.size())] = uint8_t(random());
      break;
    case 2: {
      const char* text = Interesting[pick(sizeof Interesting / sizeof *Interesting)];
      bytes.insert(bytes.begin() + long(pick(bytes.size() + 1)), text, text + std::strlen(text));
      break;
    }
    case 3:
      if (!bytes.empty()) {
        size_t at = pick(bytes.size());
        // The run is clipped to what follows at: with 12 bytes and at = 10, a drawn length of 16
        // becomes 2.
        size_t n = std::min(bytes.size() - at, size_t(1 + random() % 16));
        bytes.erase(bytes.begin() + long(at), bytes.begin() + long(at + n));
      }
      break;
    case 4:
      if (!bytes.empty() && bytes.size() < 60000) {
        size_t at = pick(bytes.size());
        size_t n = std::min(bytes.size() - at, size_t(1 + random() % 64));
        // The run is copied out first because a vector must not insert a range of its own elements
        // into itself.
        std::vector<uint8_t> run(bytes.begin() + long(at), bytes.begin() + long(at + n));
        bytes.insert(bytes.begin() + long(pick(bytes.size() + 1)), run.begin(), run.end());
      }
      break;
    case 5:
      if (!pool.empty()) {
        const std::vector<uint8_t>& other = pool[pick(pool.size())].Bytes;
        // Keeps the first cut bytes and appends the other input's tail: cut = 3 and from = 5 of 8
        // bytes give 3 + 3 = 6.
        size_t cut = pick(bytes.size() + 1);
        size_t from = pick(other.size() + 1);
        bytes.resize(cut);
        bytes.insert(bytes.end(), other.begin() + long(from), other.end());
      }
      break;
    default: bytes.push_back(uint8_t(random())); break;
  }
  if (bytes.size() > 65536) bytes.resize(65536);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<Input> inputs;
  double mutateSeconds = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--mutate") == 0 && i + 1 < argc) {
      mutateSeconds = std::atof(argv[++i]);
    } else {
      Collect(argv[i], inputs);
    }
  }
  if (inputs.empty()) {
    std::fprintf(stderr, "usage: %s [--mutate SECONDS] FILE|DIR...\n", argv[0]);
    return 2;
  }
  char cwd[4096];
  std::string last =
      getcwd(cwd, sizeof cwd) != nullptr ? std::string(cwd) + "/fuzz-last-input" : "fuzz-last-input";
  for (const Input& input : inputs) {
    KeepLastInput(last, input.Bytes);
    LLVMFuzzerTestOneInput(input.Bytes.data(), input.Bytes.size());
  }
  std::printf("replayed %zu inputs\n", inputs.size());
  if (mutateSeconds > 0) {
    // The fixed seed repeats the same sequence of mutated inputs for the same corpus; the time
    // limit decides how far it gets.
    std::mt19937 random(12345);
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(mutateSeconds);
    unsigned long runs = 0;
    while (std::chrono::steady_clock::now() < end) {
      // A copy, so the edits pile up on it while the pool stays as it was read.
      std::vector<uint8_t> bytes = inputs[random() % inputs.size()].Bytes;
      int edits = 1 + int(random() % 8);
      for (int e = 0; e < edits; ++e) Mutate(bytes, inputs, random);
      KeepLastInput(last, bytes);
      LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
      ++runs;
    }
    std::printf("mutated %lu inputs\n", runs);
  }
  // Reached only when no input ended the process, so a file left behind points to the input that
  // did.
  std::remove(last.c_str());
  return 0;
}
