// MailFileCheck without Windows, for an export's own CI on Linux: files are
// looked up as plain POSIX files, ANSI is the code page given (1252 unless
// told), and attachments are not looked up, as only Windows can say what the
// programs would find.
#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "check/mail_file_check.h"
#include "mailfile/unicode_text.h"
#include "platform/desktop.h"
#include "platform/failure.h"
#include "platform/windows1252.h"

namespace {

using platform::MakeFailure;
using platform::RuntimeError;

// Decodes UTF-8 bytes (arguments, file names, system messages) with the reader's own UTF-8
// decoder.
std::u16string FromUtf8(std::string_view bytes) {
  std::u16string text;
  mailfile::AppendUtf8(text, bytes);
  return text;
}

// Maps an errno value to the failure the reader expects from a file service. Any code not listed
// becomes a device I/O error.
platform::Failure FailureOf(int error) {
  switch (error) {
    case ENOENT:
      return MakeFailure(RuntimeError::FileNotFound);
    case EACCES:
    case EPERM:
      return MakeFailure(RuntimeError::PermissionDenied);
    case EISDIR:
      return MakeFailure(RuntimeError::PathFileAccessError);
    default:
      return MakeFailure(RuntimeError::DeviceIoError);
  }
}

class PosixFile final : public platform::InputFile {
 public:
  explicit PosixFile(int descriptor) : descriptor_(descriptor) {}
  ~PosixFile() override { close(descriptor_); }
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  // A read cut short by a signal is retried, and any other error throws. A return of 0 is the end
  // of the file.
  std::size_t Read(std::span<char> buffer) override {
    for (;;) {
      const ssize_t got = read(descriptor_, buffer.data(), buffer.size());
      if (got >= 0) return static_cast<std::size_t>(got);
      if (errno != EINTR) throw FailureOf(errno);
    }
  }

  void Rewind() override {
    // lseek returns the new offset, so anything but 0, -1 included, is a failed rewind.
    if (lseek(descriptor_, 0, SEEK_SET) != 0) throw FailureOf(errno);
  }

  std::uint64_t SizeHint() override {
    // The hint is 0 where fstat fails.
    struct stat status {};
    return fstat(descriptor_, &status) == 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
  }

 private:
  int descriptor_;
};

// Closes the iconv handle that a unique_ptr holds as void*. unique_ptr does not call it for a null
// handle.
struct IconvClose {
  void operator()(void* handle) const { iconv_close(static_cast<iconv_t>(handle)); }
};

// Decodes ANSI text as the programs would on a Windows of that code page:
// 1252 from the programs' own table, 65001 as the reader decodes UTF-8, any
// other through iconv, where a byte it cannot decode becomes U+FFFD.
class AnsiCodePage {
 public:
  // 1252 and 65001 are decoded without iconv, so their converter is dropped. Any other number is
  // opened under iconv's "CP" name, such as "CP437" for 437. If opening fails, the code page and
  // converter stay as they were.
  bool Select(unsigned codePage) {
    if (codePage == 1252 || codePage == 65001) {
      converter_.reset();
    } else {
      const std::string name = "CP" + std::to_string(codePage);
      const iconv_t handle = iconv_open("UTF-16LE", name.c_str());
      if (handle == reinterpret_cast<iconv_t>(-1)) return false;
      converter_.reset(handle);
    }
    codePage_ = codePage;
    return true;
  }

  unsigned Number() const { return codePage_; }

  void Append(std::u16string& text, std::string_view bytes) {
    // 1252 and 65001 need no converter. For any other code page, Select has opened one.
    if (codePage_ == 1252) return platform::AppendWindows1252(text, bytes);
    if (codePage_ == 65001) return static_cast<void>(mailfile::AppendUtf8(text, bytes));
    const iconv_t handle = static_cast<iconv_t>(converter_.get());
    // Resets the converter's shift state, so each call decodes its bytes as the start of a text.
    iconv(handle, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    std::array<char, 4096> chunk;
    while (inLeft > 0) {
      char* out = chunk.data();
      std::size_t outLeft = chunk.size();
      const std::size_t converted = iconv(handle, &in, &inLeft, &out, &outLeft);
      // errno is saved at once, before the appends below can change it.
      const int error = errno;
      // What iconv wrote is kept even on error. The output is UTF-16LE, so each byte pair is one
      // unit, low byte first: 0x41 0x00 gives U+0041.
      for (const char* pair = chunk.data(); pair + 1 < out; pair += 2) {
        text += static_cast<char16_t>(static_cast<unsigned char>(pair[0]) | (static_cast<unsigned char>(pair[1]) << 8));
      }
      // E2BIG only means the chunk is full, so the loop goes on. On any other error (a byte
      // outside the code page, or a sequence cut off at the end), the byte becomes U+FFFD, one
      // byte is skipped and the state is reset.
      if (converted == static_cast<std::size_t>(-1) && error != E2BIG) {
        text += mailfile::kReplacementCharacter;
        ++in;
        --inLeft;
        iconv(handle, nullptr, nullptr, nullptr, nullptr);
      }
    }
  }

 private:
  unsigned codePage_ = 1252;
  std::unique_ptr<void, IconvClose> converter_;
};

class NativeFiles final : public platform::MailFileAccess {
 public:
  explicit NativeFiles(AnsiCodePage& codePage) : codePage_(codePage) {}

  // A regular file is a normal file; anything else is none.
  std::u16string FindFileName(std::u16string_view path) override {
    // A path with a NUL could not reach stat whole, so it fails as a bad name rather than being
    // cut short. A path stat cannot reach, or one that is not a regular file, gives the empty
    // name, meaning no normal file. The name returned is the part after the last '/', or the whole
    // path when there is no '/'.
    struct stat status {};
    const std::string name = mailfile::Utf8Of(path);
    if (name.find('\0') != std::string::npos) throw MakeFailure(RuntimeError::BadFileName);
    if (stat(name.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::u16string();
    return FromUtf8(name.substr(name.find_last_of('/') + 1));
  }

  std::unique_ptr<platform::InputFile> OpenForInput(std::u16string_view path) override {
    // O_CLOEXEC keeps the descriptor from passing to any program started from here.
    const int descriptor = open(mailfile::Utf8Of(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) throw FailureOf(errno);
    return std::make_unique<PosixFile>(descriptor);
  }

  void AppendDecodedAnsi(std::u16string& text, std::string_view bytes) override { codePage_.Append(text, bytes); }

 private:
  AnsiCodePage& codePage_;
};

class NativeSystem final : public check::System {
 public:
  platform::MailFileAccess& Files() override { return files_; }
  bool SelectCodePage(unsigned codePage) override { return codePage_.Select(codePage); }
  unsigned CodePage() override { return codePage_.Number(); }
  platform::AttachmentLookup* Attachments() override { return nullptr; }

  std::u16string WhyNoFile(std::u16string_view path) override {
    struct stat status {};
    // Where stat succeeds, the path exists but is not a regular file. A folder gets the shared
    // folder text; anything else gets its own text.
    if (stat(mailfile::Utf8Of(path).c_str(), &status) == 0) {
      return S_ISDIR(status.st_mode) ? check::NoFileText(platform::NoFile::Folder)
                                     : u"it is no regular file: name a file";
    }
    switch (errno) {
      case ENOENT:
        return check::NoFileText(platform::NoFile::Missing);
      // ENOTDIR means a part of the path before the last is not a folder, which is reported as a
      // missing folder.
      case ENOTDIR:
        return check::NoFileText(platform::NoFile::NoFolder);
      default:
        // Any other errno is given in the C library's own words.
        return FromUtf8(std::strerror(errno));
    }
  }

  bool AppendDecodedIn(unsigned codePage, std::u16string& text, std::string_view bytes) override {
    // operator[] default-constructs an entry set to 1252. So 1252 needs no Select, and any other
    // code page opens its converter once and keeps it for later calls.
    AnsiCodePage& decoder = otherCodePages_[codePage];
    if (decoder.Number() != codePage && !decoder.Select(codePage)) return false;
    decoder.Append(text, bytes);
    return true;
  }

  std::u16string CurrentFolder() override {
    std::vector<char> folder(4096);
    while (getcwd(folder.data(), folder.size()) == nullptr && errno == ERANGE) folder.resize(folder.size() * 2);
    return FromUtf8(folder.data());
  }

  void WriteOutput(std::u16string_view text) override { Write(stdout, text); }
  void WriteError(std::u16string_view text) override { Write(stderr, text); }

 private:
  static void Write(std::FILE* stream, std::u16string_view text) {
    // Text goes out as UTF-8 and is flushed at once, so output and error text appear in the order
    // they are written.
    const std::string bytes = mailfile::Utf8Of(text);
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::fflush(stream);
  }

  // codePage_ is declared before files_, so it is constructed first and files_ can hold a
  // reference to it. As a result, SelectCodePage changes how Files() decodes ANSI.
  AnsiCodePage codePage_;
  NativeFiles files_{codePage_};
  // Decoders for code pages asked of AppendDecodedIn, one per number, kept apart from the one
  // files are read in.
  std::map<unsigned, AnsiCodePage> otherCodePages_;
};

}  // namespace

int main(int argc, char** argv) {
  NativeSystem system;
  std::vector<std::u16string> arguments;
  // Arguments are decoded as UTF-8, and the program name is skipped.
  for (int at = 1; at < argc; ++at) arguments.push_back(FromUtf8(argv[at]));
  return check::RunCheck(arguments, system);
}
