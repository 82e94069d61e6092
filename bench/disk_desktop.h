// The reader's desktop on a native build: the mail file read from disk with
// stdio, ANSI decoded as Windows-1252.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <system_error>

#include "platform/reader_only_desktop.h"

namespace reader_tools {

// Owns a stdio stream opened in binary mode and closes it when destroyed; copying is deleted so
// that no two objects close the same stream.
class DiskFile final : public platform::InputFile {
 public:
  explicit DiskFile(const std::filesystem::path& path) : file_(std::fopen(path.c_str(), "rb")) {
    if (file_ == nullptr) throw platform::Failure(53, u"File not found");
    // The size comes from the non-throwing overload: if it cannot be read, size_ stays 0 and
    // SizeHint reports 0, while the open still succeeds.
    std::error_code unknown;
    const std::uintmax_t size = std::filesystem::file_size(path, unknown);
    if (!unknown) size_ = size;
  }
  ~DiskFile() override { std::fclose(file_); }
  DiskFile(const DiskFile&) = delete;
  DiskFile& operator=(const DiskFile&) = delete;

  std::size_t Read(std::span<char> buffer) override {
    const std::size_t count = std::fread(buffer.data(), 1, buffer.size(), file_);
    // fread gives 0 both at end of file and on error; only the error throws, so a plain 0 marks
    // the end. Short counts come back as they are, for callers to loop on.
    if (count == 0 && std::ferror(file_)) throw platform::Failure(57, u"Device I/O error");
    return count;
  }

  void Rewind() override {
    if (std::fseek(file_, 0, SEEK_SET) != 0) throw platform::Failure(57, u"Device I/O error");
  }

  std::uint64_t SizeHint() override { return size_; }

 private:
  std::FILE* file_;
  std::uint64_t size_ = 0;
};

class DiskDesktop final : public platform::ReaderOnlyDesktop {
 public:
  std::unique_ptr<platform::InputFile> OpenForInput(std::u16string_view path) override {
    return std::make_unique<DiskFile>(std::filesystem::path(std::u16string(path)));
  }
};

}  // namespace reader_tools
