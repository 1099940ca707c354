#include "linux/standard_streams.h"

#include <unistd.h>

#include <cerrno>
#include <streambuf>
#include <string>

namespace tovirel::posix {
namespace {

// Everything written, as it is written: the journal's lines reach journald
// at once, and nothing is lost when the program ends by a signal.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

class DescriptorBuffer final : public std::streambuf {
public:
    explicit DescriptorBuffer(int fd) : fd_(fd) {}

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        const char byte = traits_type::to_char_type(c);
        return writeAll(fd_, {&byte, 1}) ? c : traits_type::eof();
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        return writeAll(fd_, {text, static_cast<std::size_t>(count)}) ? count : 0;
    }

private:
    int fd_;
};

struct DescriptorStream {
    explicit DescriptorStream(int fd) : buffer(fd) {}
    DescriptorBuffer buffer;
    std::ostream stream{&buffer};
};

}  // namespace

std::ostream& standardOutput() {
    static DescriptorStream out(STDOUT_FILENO);
    return out.stream;
}

std::ostream& standardError() {
    static DescriptorStream err(STDERR_FILENO);
    return err.stream;
}

void sayOnStandardError(std::string_view line) { writeAll(STDERR_FILENO, std::string(line) + '\n'); }

}  // namespace tovirel::posix
