// The reader on 10 MB of ASCII, of UTF-8 without mark and of LF-only text
// against 10 MB of CR LF Windows-1252 text, two ways:
//   reader_ratios RUNS   the fastest of RUNS reads of each file by the clock,
//                        the files taken in turn, so that a busy moment of a
//                        shared machine falls on all of them alike;
//   under valgrind --tool=callgrind --instr-atstart=no: the instructions of one
//                        read of each file, which other work on the machine
//                        does not change. Each read is dumped on its own, in
//                        the order of the rows (see scripts/bench.sh).
#include <malloc.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
// Without valgrind's headers the reads are only timed.
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#define CALLGRIND_DUMP_STATS_AT(name)
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/disk_files.h"
#include "bench/mail_file_generator.h"
#include "mailfile/mail_file.h"

namespace {

using reader_tools::TextKind;

constexpr std::size_t kSize = 10u << 20;

struct Row {
  TextKind kind;
  const char* name;
};
constexpr Row kRows[] = {{TextKind::Windows1252, "Windows-1252, CR LF"},
                         {TextKind::Ascii, "ASCII, CR LF"},
                         {TextKind::Utf8, "UTF-8 without mark, CR LF"},
                         {TextKind::LineFeeds, "Windows-1252, LF"}};

std::size_t handedOffBodyLength = 0;
platform::HandOff KeepBodyLength(const mailfile::MailFields& fields) {
  handedOffBodyLength = fields.body.size();
  return platform::HandOff::Completed;
}

}  // namespace

int main(int argc, char** argv) {
  // As in mail_file_bench: every large block fresh from the system, as in a
  // program that reads one file and ends.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
  char pattern[] = "/tmp/qz-ratios-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const std::filesystem::path folder = pattern;
  for (const Row& row : kRows) {
    reader_tools::WriteMailFile(folder / (std::to_string(static_cast<int>(row.kind)) + ".txt"), kSize, row.kind);
  }

  reader_tools::DiskFiles files;
  double fastest[std::size(kRows)] = {};
  for (int run = 0; run < runs; ++run) {
    for (std::size_t at = 0; at < std::size(kRows); ++at) {
      const std::u16string path = (folder / (std::to_string(static_cast<int>(kRows[at].kind)) + ".txt")).u16string();
      handedOffBodyLength = 0;
      CALLGRIND_START_INSTRUMENTATION;
      const auto start = std::chrono::steady_clock::now();
      mailfile::ReadMailFile(files, path, KeepBodyLength);
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
      CALLGRIND_STOP_INSTRUMENTATION;
      CALLGRIND_DUMP_STATS_AT(kRows[at].name);
      if (handedOffBodyLength == 0) {
        std::fprintf(stderr, "reader_ratios: no body read from %s\n", kRows[at].name);
        return 1;
      }
      if (run == 0 || took.count() < fastest[at]) fastest[at] = took.count();
    }
  }
  std::filesystem::remove_all(folder);

  std::printf("%-28s %10s %8s\n", "10 MB of", "reader ms", "x CR LF");
  for (std::size_t at = 0; at < std::size(kRows); ++at) {
    std::printf("%-28s %10.1f %8.2f\n", kRows[at].name, fastest[at] * 1000, fastest[at] / fastest[0]);
  }
  std::printf("fastest of %d reads of each, the files in turn (goal: x CR LF <= 1.15)\n", runs);
  return 0;
}
