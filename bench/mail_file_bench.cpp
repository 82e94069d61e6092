// Throughput of the mail file reader against a plain read and decode of the
// same bytes, for files of 1, 10 and 100 MB, and its peak memory on the largest.
// Prints a summary with the ratio to the baseline and the growth of the time
// with the size, the time MailFileCheck's check takes on the 10 MB file
// against the reader's, and the reader's time on 10 MB of plain ASCII, of
// UTF-8 without mark and of LF-only text against the CR LF Windows-1252 file,
// with the peak memory of each; and the .eml writer on a message with a 10 MB
// attachment against a plain copy of the file, with its peak heap.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "bench/counting_heap.h"
#include "bench/disk_files.h"
#include "bench/mail_file_generator.h"
#include "check/mail_file_check.h"
#include "mailfile/mail_file.h"
#include "platform/windows1252.h"
#include "routes/eml_message.h"

namespace {

constexpr std::size_t kMegabyte = 1u << 20;

using reader_tools::DiskFile;
using reader_tools::DiskFiles;
using reader_tools::TextKind;

std::filesystem::path folder;
std::map<std::pair<TextKind, std::size_t>, std::filesystem::path> mailFiles;

const std::filesystem::path& MailFile(std::size_t size, TextKind kind = TextKind::Windows1252) {
  return mailFiles.at({kind, size});
}

std::size_t handedOffBodyLength = 0;
platform::HandOff KeepBodyLength(const mailfile::MailFields& fields) {
  handedOffBodyLength = fields.body.size();
  return platform::HandOff::Completed;
}

std::size_t FileSize(benchmark::State& state) { return static_cast<std::size_t>(state.range(0)) * kMegabyte; }

void Baseline(benchmark::State& state) {
  const std::size_t size = FileSize(state);
  for (auto _ : state) {
    std::string bytes(size, '\0');
    DiskFile file(MailFile(size));
    std::size_t got = 0;
    while (std::size_t count = file.Read(std::span<char>(bytes).subspan(got))) got += count;
    benchmark::DoNotOptimize(platform::DecodeWindows1252(std::string_view(bytes.data(), got)));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

TextKind KindOf(benchmark::State& state) { return static_cast<TextKind>(state.range(1)); }

void Reader(benchmark::State& state) {
  const std::size_t size = FileSize(state);
  DiskFiles files;
  const std::u16string path = MailFile(size, KindOf(state)).u16string();
  for (auto _ : state) mailfile::ReadMailFile(files, path, KeepBodyLength);
  if (handedOffBodyLength == 0) state.SkipWithError("the reader handed off no body");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

// The check as MailFileCheck runs it without Windows: nothing looked up, nothing written.
class CheckOnDisk final : public check::System {
 public:
  platform::MailFileAccess& Files() override { return files_; }
  bool SelectCodePage(unsigned) override { return false; }
  unsigned CodePage() override { return 1252; }
  platform::AttachmentLookup* Attachments() override { return nullptr; }
  std::u16string WhyNoFile(std::u16string_view) override { return u""; }
  std::u16string CurrentFolder() override { return u""; }
  void WriteOutput(std::u16string_view) override {}
  void WriteError(std::u16string_view) override {}

 private:
  DiskFiles files_;
};

void Check(benchmark::State& state) {
  const std::size_t size = FileSize(state);
  CheckOnDisk system;
  const std::u16string path = MailFile(size).u16string();
  for (auto _ : state) {
    const check::Outcome outcome = check::CheckMailFile(system, path);
    if (!outcome.fields || outcome.fields->body.empty()) state.SkipWithError("the check read no body");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

long long HighWaterRssBytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atoll(line.c_str() + 6) * 1024;
  }
  return -1;
}

// The peaks of work, run in a child process so that nothing of the benchmarks
// before it counts: the high-water mark of the resident set (reset through
// clear_refs) and the peak of heap bytes in use, against a file of size bytes.
template <class Work>
void MeasurePeaks(benchmark::State& state, std::size_t size, Work work) {
  long long peaks[2] = {-1, -1};  // resident set, heap
  for (auto _ : state) {
    int channel[2];
    if (pipe(channel) != 0) state.SkipWithError("pipe failed");
    const pid_t child = fork();
    if (child == 0) {
      std::ofstream("/proc/self/clear_refs") << "5";
      const long long rssBefore = HighWaterRssBytes();
      reader_tools::StartCountingHeap();
      work();
      const long long heapPeak = reader_tools::StopCountingHeap();
      const long long measured[2] = {HighWaterRssBytes() - rssBefore, heapPeak};
      const bool written = write(channel[1], measured, sizeof measured) == sizeof measured;
      _exit(written ? 0 : 1);
    }
    close(channel[1]);
    const bool complete = read(channel[0], peaks, sizeof peaks) == sizeof peaks;
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!complete || status != 0) state.SkipWithError("the measuring child failed");
  }
  state.counters["peak_rss_MB"] = static_cast<double>(peaks[0]) / kMegabyte;
  state.counters["peak_rss_x_file"] = static_cast<double>(peaks[0]) / static_cast<double>(size);
  state.counters["peak_heap_MB"] = static_cast<double>(peaks[1]) / kMegabyte;
  state.counters["peak_heap_x_file"] = static_cast<double>(peaks[1]) / static_cast<double>(size);
}

void PeakMemory(benchmark::State& state) {
  const std::size_t size = FileSize(state);
  DiskFiles files;
  const std::u16string path = MailFile(size, KindOf(state)).u16string();
  MeasurePeaks(state, size, [&] { mailfile::ReadMailFile(files, path, KeepBodyLength); });
}

// The pieces the .eml writer reads an attachment in.
constexpr std::size_t kCopyPiece = 862 * 57;

// The yardstick of the .eml writer: a plain copy of the file it attaches.
void CopyFile(benchmark::State& state) {
  const std::size_t size = FileSize(state);
  std::vector<char> piece(kCopyPiece);
  for (auto _ : state) {
    DiskFile from(MailFile(size));
    reader_tools::DiskOutputFile to(folder / "copy.bin");
    while (const std::size_t count = from.Read(piece)) to.Write(std::string_view(piece.data(), count));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

routes::EmlMessage MessageAttaching(const std::filesystem::path& attachment) {
  return {.to = {{u"Purchasing", u"purchasing@example.com"}},
          .subject = u"Order confirmed",
          .body = u"Hello,\r\rthe order has been confirmed.\r",
          .attachments = {{attachment.u16string(), u"order.txt"}}};
}

void WriteEml(benchmark::State& state) {
  const std::size_t size = FileSize(state);
  DiskFiles files;
  const routes::EmlMessage message = MessageAttaching(MailFile(size));
  for (auto _ : state) {
    reader_tools::DiskOutputFile out(folder / "message.eml");
    routes::WriteEml(message, files, out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void WriteEmlPeakMemory(benchmark::State& state) {
  const std::size_t size = FileSize(state);
  DiskFiles files;
  const routes::EmlMessage message = MessageAttaching(MailFile(size));
  MeasurePeaks(state, size, [&] {
    reader_tools::DiskOutputFile out(folder / "message.eml");
    routes::WriteEml(message, files, out);
  });
}

double Fastest(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

// Timed in milliseconds of real time, the fastest of five runs reported.
void FastestOfFive(benchmark::internal::Benchmark* timing) {
  timing->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Repetitions(5)
      ->ComputeStatistics("fastest", Fastest)
      ->ReportAggregatesOnly(true);
}

// Repeated, and summed up by the fastest repetition as well as the median:
// the machine is shared, and what other work takes from a run only ever makes
// it slower, so the fastest is the steadiest figure of what the code costs.
BENCHMARK(Baseline)->Arg(1)->Arg(10)->Arg(100)->Apply(FastestOfFive);
// The second argument is the TextKind.
BENCHMARK(Reader)->Args({1, 0})->Args({10, 0})->Args({100, 0})->Args({10, 1})->Args({10, 2})->Args({10, 3})->Apply(
    FastestOfFive);
BENCHMARK(Check)->Arg(10)->Apply(FastestOfFive);
BENCHMARK(PeakMemory)
    ->Args({100, 0})
    ->Args({10, 0})
    ->Args({10, 1})
    ->Args({10, 2})
    ->Args({10, 3})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK(CopyFile)->Arg(10)->Apply(FastestOfFive);
BENCHMARK(WriteEml)->Arg(10)->Apply(FastestOfFive);
BENCHMARK(WriteEmlPeakMemory)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps the fastest time per iteration of every benchmark, by name and size
// ("Reader/100"), for the summary.
class SummaryReporter final : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> secondsPerRun;
  // The counters of the peak measures, by name and arguments ("PeakMemory/100/0").
  std::map<std::string, std::map<std::string, double>> memory;

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "fastest" && run.iterations > 0) {
        secondsPerRun[run.run_name.function_name + "/" + run.run_name.args] = run.real_accumulated_time /
                                                                              static_cast<double>(run.iterations);
      }
      if (run.counters.contains("peak_heap_MB") && !run.error_occurred) {
        for (const auto& [name, counter] : run.counters) {
          memory[run.run_name.function_name + "/" + run.run_name.args][name] = counter.value;
        }
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

void PrintSummary(const std::map<std::string, double>& seconds,
                  const std::map<std::string, std::map<std::string, double>>& memories) {
  std::printf("\n%8s %14s %14s %8s %10s\n", "file", "reader MB/s", "baseline MB/s", "ratio", "x time");
  double previous = 0;
  for (const std::size_t megabytes : {1u, 10u, 100u}) {
    const std::string arg = std::to_string(megabytes);
    const auto reader = seconds.find("Reader/" + arg + "/0");
    const auto baseline = seconds.find("Baseline/" + arg);
    if (reader == seconds.end() || baseline == seconds.end()) continue;
    const double readerRate = megabytes / reader->second;
    const double baselineRate = megabytes / baseline->second;
    std::printf("%6zuMB %14.1f %14.1f %8.2f", megabytes, readerRate, baselineRate, readerRate / baselineRate);
    if (previous > 0) std::printf(" %10.2f", reader->second / previous);
    std::printf("\n");
    previous = reader->second;
  }
  std::printf(
      "fastest of 5 repetitions; MB = 2^20 bytes\n"
      "ratio: reader / baseline throughput (goal >= 0.5); "
      "x time: reader time against the size 10 times smaller (goal <= 11)\n");
  if (seconds.contains("Check/10") && seconds.contains("Reader/10/0")) {
    std::printf("MailFileCheck on 10 MB: %.1f ms, the reader %.1f ms: %.2f x the reader's time (goal <= 2)\n",
                seconds.at("Check/10") * 1000, seconds.at("Reader/10/0") * 1000,
                seconds.at("Check/10") / seconds.at("Reader/10/0"));
  }
  if (seconds.contains("Reader/10/0")) {
    std::printf("\n%-28s %10s %8s %14s\n", "10 MB of", "reader ms", "x CR LF", "peak x file");
    constexpr const char* kKinds[] = {"Windows-1252, CR LF", "ASCII, CR LF", "UTF-8 without mark, CR LF",
                                      "Windows-1252, LF"};
    for (int kind = 0; kind < 4; ++kind) {
      const auto reader = seconds.find("Reader/10/" + std::to_string(kind));
      if (reader == seconds.end()) continue;
      std::printf("%-28s %10.1f %8.2f", kKinds[kind], reader->second * 1000,
                  reader->second / seconds.at("Reader/10/0"));
      const auto memory = memories.find("PeakMemory/10/" + std::to_string(kind));
      if (memory != memories.end()) std::printf(" %14.2f", memory->second.at("peak_heap_x_file"));
      std::printf("\n");
    }
    std::printf(
        "x CR LF: against the first row, the reader on the CR LF Windows-1252 file (goal <= 1.15); "
        "peak x file: heap in use at the peak (goal <= 2)\n");
  }
  const auto largest = memories.find("PeakMemory/100/0");
  if (largest != memories.end()) {
    const std::map<std::string, double>& memory = largest->second;
    std::printf(
        "peak memory reading 100 MB (goal <= 3 x file): resident %.0f MB = %.2f x file; "
        "heap in use %.0f MB = %.2f x file\n",
        memory.at("peak_rss_MB"), memory.at("peak_rss_x_file"), memory.at("peak_heap_MB"),
        memory.at("peak_heap_x_file"));
  }
  if (seconds.contains("WriteEml/10") && seconds.contains("CopyFile/10")) {
    std::printf(
        "\n.eml of a message with a 10 MB attachment: written in %.1f ms, a plain copy of the file %.1f ms: "
        "%.2f x the copy's time (goal <= 3)\n",
        seconds.at("WriteEml/10") * 1000, seconds.at("CopyFile/10") * 1000,
        seconds.at("WriteEml/10") / seconds.at("CopyFile/10"));
  }
  const auto writing = memories.find("WriteEmlPeakMemory/10");
  const auto reading = memories.find("PeakMemory/10/0");
  if (writing != memories.end() && reading != memories.end()) {
    const double written = writing->second.at("peak_heap_MB");
    const double read = reading->second.at("peak_heap_MB");
    std::printf("peak heap writing it %.3f MB, reading the 10 MB mail file %.1f MB: %+.1f MB (goal <= +1 MB)\n",
                written, read, written - read);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Every block of 128 KiB or more comes fresh from the system and goes back
  // when freed, as in a program that reads one file and ends. Left to itself,
  // glibc raises this threshold after the first large blocks are freed, and
  // the figures would then depend on which benchmark ran before.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  char pattern[] = "/tmp/qz-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  folder = pattern;
  for (const std::size_t megabytes : {1u, 10u, 100u}) {
    const std::size_t size = megabytes * kMegabyte;
    const std::filesystem::path& path = mailFiles[{TextKind::Windows1252, size}] =
        folder / ("mail-" + std::to_string(megabytes) + "MB.txt");
    reader_tools::WriteMailFile(path, size);
  }
  for (const TextKind kind : {TextKind::Ascii, TextKind::Utf8, TextKind::LineFeeds}) {
    const std::filesystem::path& path = mailFiles[{kind, 10 * kMegabyte}] =
        folder / ("mail-10MB-" + std::to_string(static_cast<int>(kind)) + ".txt");
    reader_tools::WriteMailFile(path, 10 * kMegabyte, kind);
  }

  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintSummary(reporter.secondsPerRun, reporter.memory);
  std::filesystem::remove_all(folder);
  benchmark::Shutdown();
  return 0;
}
