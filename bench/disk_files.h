// The reader's files on a native build: every path names a normal file, read
// from disk with stdio; ANSI decoded as Windows-1252. Beside them the file the
// .eml writer writes.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <system_error>

#include "platform/desktop.h"
#include "platform/failure.h"
#include "platform/windows1252.h"

namespace reader_tools {

// Reads a stdio stream opened in binary mode, which it owns and closes when destroyed; copies are
// deleted so no stream is closed twice.
class DiskFile final : public platform::InputFile {
 public:
  explicit DiskFile(const std::filesystem::path& path) : file_(std::fopen(path.c_str(), "rb")) {
    if (file_ == nullptr) throw platform::Failure(53, u"File not found");
    std::error_code unknown;
    const std::uintmax_t size = std::filesystem::file_size(path, unknown);
    // If the size cannot be read, size_ keeps 0 and SizeHint reports 0; the open itself still
    // succeeds.
    if (!unknown) size_ = size;
  }
  ~DiskFile() override { std::fclose(file_); }
  DiskFile(const DiskFile&) = delete;
  DiskFile& operator=(const DiskFile&) = delete;

  std::size_t Read(std::span<char> buffer) override {
    const std::size_t count = std::fread(buffer.data(), 1, buffer.size(), file_);
    if (count == 0 && std::ferror(file_)) throw platform::Failure(57, u"Device I/O error");
    return count;
  }

  void Rewind() override {
    // Besides moving to the start, fseek clears the end-of-file indicator, so Read returns bytes
    // again after the file was read to its end.
    if (std::fseek(file_, 0, SEEK_SET) != 0) throw platform::Failure(57, u"Device I/O error");
  }

  std::uint64_t SizeHint() override { return size_; }

 private:
  std::FILE* file_;
  std::uint64_t size_ = 0;
};

// A file written from its start with stdio.
class DiskOutputFile final : public platform::OutputFile {
 public:
  // Mode "wb" creates the file or empties an existing one; if it cannot be opened the constructor
  // throws, so no object exists to close a null stream.
  explicit DiskOutputFile(const std::filesystem::path& path) : file_(std::fopen(path.c_str(), "wb")) {
    if (file_ == nullptr) throw platform::MakeFailure(platform::RuntimeError::PathFileAccessError);
  }
  ~DiskOutputFile() override { std::fclose(file_); }
  DiskOutputFile(const DiskOutputFile&) = delete;
  DiskOutputFile& operator=(const DiskOutputFile&) = delete;

  void Write(std::string_view bytes) override {
    // Any short write throws; bytes that were accepted stay in stdio's buffer until fclose in the
    // destructor.
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
      throw platform::MakeFailure(platform::RuntimeError::DeviceIoError);
    }
  }

 private:
  std::FILE* file_;
};

class DiskFiles final : public platform::MailFileAccess {
 public:
  // Every path is taken to name the file itself, so the name found is the path unchanged.
  std::u16string FindFileName(std::u16string_view path) override { return std::u16string(path); }
  std::unique_ptr<platform::InputFile> OpenForInput(std::u16string_view path) override {
    return std::make_unique<DiskFile>(std::filesystem::path(std::u16string(path)));
  }
  void AppendDecodedAnsi(std::u16string& text, std::string_view bytes) override {
    platform::AppendWindows1252(text, bytes);
  }
};

}  // namespace reader_tools
