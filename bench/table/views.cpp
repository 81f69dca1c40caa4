// The benchmark table: the full-resolution GSHHG coastlines (Debian
// gmt-gshhg-full), dumped once by `gmt coast` and converted by
// globrix-mapconv into the three map formats, drawn by the real viewer,
// headless, in six views, each beside `gmt pscoast` drawing the same lines
// over the same region into PostScript and beside the floor (bench_floor:
// read in large blocks, window test, projection, plot, in one pass), the
// viewer and the floor taking turns; then a list of 200 small maps drawn
// from a crowded and from a sparse directory, and the start-up of an empty
// run and of each tool's --version beside /bin/true. Every figure is the
// median of --runs runs (at least 21 for the cases of a few milliseconds,
// the commands compared taking turns).
//
//   bench_views [--data DIR] [--runs N] [--viewer PATH] [--no-gmt] [--only VIEW]
//
// DIR (default: bench-data in the build directory) keeps the converted maps
// between invocations; PATH measures another build of the viewer; --no-gmt
// leaves GMT out (its column shows 0) and --only measures one view.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Run {
  double Seconds = 0;  // wall clock
  long PeakKb = 0;     // largest resident set
  int Status = -1;     // wait status
};

double Now() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Runs argv in dir, standard output to outPath (or /dev/null).
Run Spawn(const std::vector<std::string>& args, const std::string& dir,
          const std::string& outPath = "/dev/null") {
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  Run run;
  pid_t pid = 0;
  const double start = Now();
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    struct rusage usage = {};
    wait4(pid, &run.Status, 0, &usage);
    run.PeakKb = usage.ru_maxrss;
  }
  run.Seconds = Now() - start;
  posix_spawn_file_actions_destroy(&actions);
  return run;
}

struct Command {
  std::vector<std::string> Args;
  std::string Dir;
};

// The median time of runs runs of each command, and the largest peak. The
// commands take turns, so that the machine's drift during the runs touches
// each of them alike.
std::vector<Run> Medians(int runs, const std::vector<Command>& commands) {
  std::vector<std::vector<double>> times(commands.size());
  std::vector<Run> results(commands.size());
  for (int i = 0; i < runs; ++i) {
    for (size_t c = 0; c < commands.size(); ++c) {
      const Command& command = commands[c];
      Run r = Spawn(command.Args, command.Dir);
      if (r.Status != 0) {
        std::fprintf(stderr, "bench_views: '%s' in %s failed (status %d)\n", command.Args[0].c_str(),
                     command.Dir.c_str(), r.Status);
        std::exit(1);
      }
      times[c].push_back(r.Seconds);
      results[c].PeakKb = std::max(results[c].PeakKb, r.PeakKb);
    }
  }
  for (size_t c = 0; c < commands.size(); ++c) {
    std::sort(times[c].begin(), times[c].end());
    results[c].Seconds = times[c][times[c].size() / 2];
    results[c].Status = 0;
  }
  return results;
}

Run Median(int runs, const std::vector<std::string>& args, const std::string& dir) {
  return Medians(runs, {{args, dir}})[0];
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

long FileBytes(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? long(st.st_size) : 0;
}

void WriteText(const std::string& path, const std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr || std::fwrite(text.data(), 1, text.size(), f) != text.size()) {
    std::fprintf(stderr, "bench_views: cannot write %s\n", path.c_str());
    std::exit(1);
  }
  std::fclose(f);
}

void Shell(const std::string& command) {
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "bench_views: failed: %s\n", command.c_str());
    std::exit(1);
  }
}

struct View {
  const char* Name;      // as the table shows it
  const char* Commands;  // the viewer's window and projection
  const char* Gmt;       // region and projection for gmt pscoast
  const char* Floor;     // the same view for bench_floor
};

const View Views[] = {
    {"N", "Z -90 -180 90 180\r\nP N", "-R-180/180/-90/90 -JX16c/8c", "N"},
    {"M", "Z -85 -180 85 180\r\nP M", "-R-180/180/-85/85 -JM16c", "M"},
    {"O", "Z -90 -180 90 180\r\nP O 40 10", "-Rg -JG10/40/16c", "O"},
    {"L", "Z 10 -180 85 180\r\nP L 45 0", "-R-180/180/10/85 -JL0/45/45/45/16c", "L"},
    {"A north", "Z 0 -180 90 180\r\nP A", "-R-180/180/0/90 -JA0/90/16c", "AN"},
    {"A south", "Z -90 -180 0 180\r\nP A", "-R-180/180/-90/0 -JA0/-90/16c", "AS"},
};

struct Format {
  const char* Name;  // MP3, MP0, MP1
  int RecordBytes;   // 0 for text
  int HeaderRecords;
};

const Format Formats[] = {{"MP3", 25, 1}, {"MP0", 4, 2}, {"MP1", 0, 0}};

long CountLines(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return 0;
  long points = 0;
  char line[512];
  while (std::fgets(line, sizeof line, f) != nullptr)
    if (line[0] != '\r' && line[0] != '\n') ++points;
  std::fclose(f);
  return points;
}

long PointsOf(const std::string& dir, const Format& format) {
  const std::string path = dir + "/COAST." + format.Name;
  if (format.RecordBytes == 0) return CountLines(path);
  return FileBytes(path) / format.RecordBytes - format.HeaderRecords;
}

// The coastlines in the three formats, made once.
void SetUpCoast(const std::string& dir) {
  Shell("mkdir -p '" + dir + "'");
  const std::string coast = dir + "/coast.txt";
  if (!Exists(coast)) {
    std::fprintf(stderr, "bench_views: dumping the GSHHG full coastlines (gmt coast -Df)...\n");
    // gmt leaves its history file in the current directory.
    Shell("cd '" + dir +
          "' && gmt coast -R-180/180/-90/90 -Df -W -M > coast.part && mv coast.part coast.txt");
  }
  for (const Format& format : Formats) {
    const std::string map = dir + "/COAST." + format.Name;
    if (Exists(map)) continue;
    std::fprintf(stderr, "bench_views: converting to %s...\n", format.Name);
    Shell("'" GLOBRIX_MAPCONV "' -q '" + coast + "' -o '" + map + "'");
  }
  Shell("cp '" GLOBRIX_BUILD_DIR "/TRIG3.BIN' '" + dir + "/'");
  for (const Format& format : Formats) {
    WriteText(dir + "/COAST" + std::string(format.Name).substr(2) + ".LST",
              "COAST." + std::string(format.Name) + " 11\r\n");
  }
}

// 200 small maps, drawn by one list, in a directory of 200 entries or of
// 20 200 (20 000 other files beside them). The maps' host names are in
// lower case, so every lookup needs the directory's names.
void SetUpCrowded(const std::string& dir, int others) {
  if (Exists(dir + "/ready-out")) return;
  Shell("rm -rf '" + dir + "' && mkdir -p '" + dir + "'");
  std::string list;
  for (int i = 0; i < 200; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "m%03d", i);
    std::string text;
    for (int j = 0; j < 50; ++j) {
      char line[64];
      std::snprintf(line, sizeof line, "%.2f %.2f\r\n", -60.0 + 0.5 * i, -170.0 + 6.0 * j);
      text += line;
    }
    WriteText(dir + "/" + name + ".mp1", text);
    list += std::string(name) + " 11\r\n";  // no extension: .MP3 and .MP0 are looked for first
  }
  WriteText(dir + "/SMALL.LST", list);
  WriteText(dir + "/SMALL.CMD", "Z -90 -180 90 180\r\nP N\r\nL SMALL\r\nD\r\nQ\r\n");
  // The 200 and the first 100 of them in a window that none reaches:
  // every map is found, opened, read and its points tested, none drawn,
  // and the difference is what 100 map files cost alone.
  WriteText(dir + "/HALF.LST", list.substr(0, list.size() / 2));
  WriteText(dir + "/ALLOUT.CMD", "Z 80 -180 90 180\r\nP N\r\nL SMALL\r\nD\r\nQ\r\n");
  WriteText(dir + "/HALFOUT.CMD", "Z 80 -180 90 180\r\nP N\r\nL HALF\r\nD\r\nQ\r\n");
  Shell("cp '" GLOBRIX_BUILD_DIR "/TRIG3.BIN' '" + dir + "/'");
  if (others > 0)
    Shell("cd '" + dir + "' && seq -f 'other%05g.dat' 0 " + std::to_string(others - 1) + " | xargs touch");
  WriteText(dir + "/ready-out", "");
}

void SetUpEmpty(const std::string& dir, int others) {
  if (Exists(dir + "/ready")) return;
  Shell("rm -rf '" + dir + "' && mkdir -p '" + dir + "'");
  if (others > 0)
    Shell("cd '" + dir + "' && seq -f 'other%05g.dat' 0 " + std::to_string(others - 1) + " | xargs touch");
  WriteText(dir + "/ready", "");
}

}  // namespace

int main(int argc, char** argv) {
  std::string data = std::string(GLOBRIX_BUILD_DIR) + "/bench-data";
  int runs = 5;
  std::string viewer = GLOBRIX_BINARY;
  bool gmt = true;
  std::string only;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--data" && i + 1 < argc) {
      data = argv[++i];
    } else if (a == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--viewer" && i + 1 < argc) {
      viewer = argv[++i];
    } else if (a == "--no-gmt") {
      gmt = false;
    } else if (a == "--only" && i + 1 < argc) {
      only = argv[++i];
    } else {
      std::fprintf(stderr,
                   "usage: bench_views [--data DIR] [--runs N] [--viewer PATH] [--no-gmt] [--only VIEW]\n");
      return 2;
    }
  }
  SetUpCoast(data);
  SetUpCrowded(data + "/crowded", 20000);
  SetUpCrowded(data + "/sparse", 0);
  SetUpEmpty(data + "/empty-crowded", 20000);
  SetUpEmpty(data + "/empty", 0);

  std::printf("Cores: %ld online; median of %d runs\n\n", sysconf(_SC_NPROCESSORS_ONLN), runs);
  std::printf(
      "| view | format | points | seconds | Mpts/s | gmt coast s | ratio to GMT | floor s | ratio to floor | "
      "peak MB |\n");
  std::printf("|---|---|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  for (const View& view : Views) {
    if (!only.empty() && only != view.Floor) continue;
    Run reference;
    if (gmt) {
      const std::string command =
          std::string("cd '") + data + "' && gmt pscoast " + view.Gmt + " -Df -W0.25p > view.ps";
      reference = Median(runs, {"sh", "-c", command}, data);
    }
    for (const Format& format : Formats) {
      const std::string file = std::string("VIEW") + std::string(format.Name).substr(2) + ".CMD";
      WriteText(data + "/" + file, std::string(view.Commands) + "\r\nL COAST" +
                                       std::string(format.Name).substr(2) + "\r\nD\r\nQ\r\n");
      const std::vector<Run> pair = Medians(
          runs, {{{viewer, "--headless", file}, data},
                 {{GLOBRIX_FLOOR, format.Name, view.Floor, "COAST." + std::string(format.Name), "TRIG3.BIN"},
                  data}});
      const Run run = pair[0], floor = pair[1];
      const long points = PointsOf(data, format);
      std::printf("| %s | %s | %ld | %.3f | %.1f | %.2f | %.1fx | %.3f | %.2fx | %.1f |\n", view.Name,
                  format.Name, points, run.Seconds, double(points) / run.Seconds / 1e6, reference.Seconds,
                  reference.Seconds / run.Seconds, floor.Seconds, run.Seconds / floor.Seconds,
                  double(run.PeakKb) / 1024.0);
      std::fflush(stdout);
    }
  }
  // The short cases take milliseconds: more runs for a steadier median.
  const int shortRuns = std::max(runs, 21);
  const std::vector<Run> maps =
      Medians(shortRuns, {{{viewer, "--headless", "SMALL.CMD"}, data + "/crowded"},
                          {{viewer, "--headless", "SMALL.CMD"}, data + "/sparse"},
                          {{viewer, "--headless", "ALLOUT.CMD"}, data + "/sparse"},
                          {{viewer, "--headless", "HALFOUT.CMD"}, data + "/sparse"}});
  const Run crowded = maps[0], sparse = maps[1], all = maps[2], half = maps[3];
  std::printf("\n| case | seconds | peak MB |\n|---|---:|---:|\n");
  std::printf("| 200 small maps, 20 200-entry directory | %.4f | %.1f |\n", crowded.Seconds,
              double(crowded.PeakKb) / 1024.0);
  std::printf("| 200 small maps, 200-entry directory | %.4f | %.1f |\n", sparse.Seconds,
              double(sparse.PeakKb) / 1024.0);
  std::printf("| per map file, none of its points drawn (200 maps less 100, over 100) | %.2f us | |\n",
              (all.Seconds - half.Seconds) / 100 * 1e6);
  std::printf("| per directory entry, once per run (crowded less sparse, over 20 000) | %.3f us | |\n",
              (crowded.Seconds - sparse.Seconds) / 20000 * 1e6);
  const Run empty = Median(shortRuns, {viewer, "--headless", "--keys", "Qy"}, data + "/empty-crowded");
  std::printf("| empty run (--keys Qy), 20 000-entry directory | %.4f | %.1f |\n", empty.Seconds,
              double(empty.PeakKb) / 1024.0);

  // Start-up: each program started as /bin/true is, taking turns with it.
  const std::string bin = viewer.substr(0, viewer.rfind('/') + 1);
  std::vector<Command> starts = {{{"/bin/true"}, data + "/empty"},
                                 {{viewer, "--headless", "--keys", "Qy"}, data + "/empty"},
                                 {{viewer, "--version"}, data + "/empty"}};
  const char* const tools[] = {"globrix-mapconv", "globrix-trigtable", "globrix-demo", "globrix-pic2png",
                               "globrix-prn2png"};
  for (const char* tool : tools)
    if (Exists(bin + tool)) starts.push_back({{bin + tool, "--version"}, data + "/empty"});
  const std::vector<Run> started = Medians(shortRuns, starts);
  std::printf("\n| start-up | seconds | ratio to /bin/true | peak MB |\n|---|---:|---:|---:|\n");
  for (size_t i = 0; i < starts.size(); ++i) {
    std::string name = starts[i].Args[0].substr(starts[i].Args[0].rfind('/') + 1);
    for (size_t a = 1; a < starts[i].Args.size(); ++a) name += " " + starts[i].Args[a];
    std::printf("| %s | %.4f | %.2fx | %.1f |\n", name.c_str(), started[i].Seconds,
                started[i].Seconds / started[0].Seconds, double(started[i].PeakKb) / 1024.0);
  }
  return 0;
}
