// Plain-mode output and input.
#include "platform/plain_io.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>

#include "engine/cp437.h"
#include "engine/text_encoding.h"

namespace ravek {

// Output gathers finished rows as UTF-8 in a buffer that goes to the descriptor in blocks, or
// hands them straight to a stream when one was given. The first error sticks in error_, and from
// then on the descriptor gets nothing more. Input runs the other way: ReadRawLine takes bytes up
// to a newline, and the public readers decode or filter that line.
PlainOutput::PlainOutput(int fd) : fd_(fd) {
  if (::fcntl(fd, F_GETFD) == -1) {
    error_ = EBADF;
    int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    // open may return fd itself, the number just found free; closing it then would empty the slot
    // again.
    if (null >= 0 && null != fd) {
      ::dup2(null, fd);
      ::close(null);
    }
  }
}

void PlainOutput::RowFinished(const Cell* cells) {
  int end = kScreenColumns;
  // A blank that carries a combining mark is not trimmed, and a wholly blank row still gives a
  // newline.
  while (end > 0 && (cells[end - 1].ch == ' ' || cells[end - 1].ch == 0) &&
         cells[end - 1].marks[0] == 0)
    --end;
  line_.clear();
  // Rows of code page characters alone (nearly all) go through the run-wise converter.
  char row[kScreenColumns];
  int c = 0;
  // Stops at the first cell that needs more than one byte or has marks; the loop below continues
  // from that cell.
  for (; c < end && cells[c].ch < 256 && cells[c].marks[0] == 0; ++c)
    row[c] = static_cast<char>(cells[c].ch);
  AppendUtf8FromCp437(line_, std::string_view(row, static_cast<size_t>(c)));
  for (; c < end; ++c) AppendCellUtf8(cells[c], line_);
  line_.push_back('\n');
  Write(line_);
}

void PlainOutput::Write(std::string_view text) {
  if (out_ != nullptr) {
    *out_ << text;
    if (out_->bad() && error_ == 0) error_ = EIO;
    return;
  }
  if (error_ != 0) return;  // lost already: nothing more is written
  buffer_.append(text);
  // Whole blocks, but a reader also sees a slow session's lines soon after they are shown.
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  const int64_t ms = int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
  // Time is checked only when a row arrives: 30 ms after the last flush it stays buffered, at 50
  // ms it goes out.
  if (buffer_.size() >= kBufferBytes || ms - last_flush_ms_ >= kFlushAfterMs) {
    Flush();
    last_flush_ms_ = ms;
  }
}

void PlainOutput::Flush() {
  if (out_ != nullptr) {
    out_->flush();
    if (out_->bad() && error_ == 0) error_ = EIO;
    return;
  }
  size_t done = 0;
  // write may take only part of the data, so done advances by what was accepted; an interrupted
  // call is repeated.
  while (error_ == 0 && done < buffer_.size()) {
    ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error_ = n < 0 ? errno : EIO;
      break;
    }
    done += static_cast<size_t>(n);
  }
  // After a failure the unsent rest is dropped too.
  buffer_.clear();
}

bool PlainOutput::OutputLost() {
  // The 64th, 128th and so on of these calls poll, without waiting.
  if (error_ == 0 && fd_ >= 0 && ++probes_ % kProbeEvery == 0) {
    // The write end of a pipe whose reader closed it polls as an error.
    pollfd p{fd_, POLLOUT, 0};
    if (::poll(&p, 1, 0) == 1 && (p.revents & POLLERR)) error_ = EPIPE;
  }
  return error_ != 0;
}

void PlainOutput::Finish(TextScreen& screen) {
  screen.FinishCurrentRow();
  Flush();
}

namespace {

Text WithoutControlBytes(const Text& line) {
  Text out;
  out.reserve(line.size());
  for (Char ch : line)
    if ((ch >= 32 && ch != 127) || ch == '\t') out.push_back(ch);
  return out;
}

}  // namespace

std::optional<std::string> StdinLines::ReadRawLine() {
  if (before_read_) before_read_();
  std::streambuf* buf = in_.rdbuf();
  if (buf == nullptr || !in_.good()) {
    end_of_input_ = true;
    return std::nullopt;
  }
  std::string raw;
  // Tells an empty line from the end of input: a lone newline returns "", no byte at all returns
  // nullopt.
  bool any = false;
  for (;;) {
    int c = buf->sbumpc();
    if (c == std::char_traits<char>::eof()) {
      // Reading through the buffer bypasses the stream's state, so the end is recorded here for
      // the next call's good() test.
      in_.setstate(std::ios::eofbit);
      break;
    }
    any = true;
    if (c == '\n') break;
    // Excess bytes are still consumed, so the next read starts on a new line.
    if (raw.size() < kMaxLineBytes) raw.push_back(static_cast<char>(c));
  }
  if (!any) {
    end_of_input_ = true;
    return std::nullopt;
  }
  if (!raw.empty() && raw.back() == '\r') raw.pop_back();
  return raw;
}

Text DecodeInputLine(std::string_view raw) {
  // A line is read as a file is: UTF-8 when it is valid UTF-8, else code page 437.
  const TextEncoding encoding = DetectTextEncoding(raw);
  return WithoutControlBytes(DecodeText(raw, encoding));
}

std::optional<Text> StdinLines::ReadLine() {
  std::optional<std::string> raw = ReadRawLine();
  if (!raw) return std::nullopt;
  return DecodeInputLine(*raw);
}

std::optional<std::string> StdinLines::ReadLineUtf8() {
  std::optional<std::string> raw = ReadRawLine();
  if (!raw) return std::nullopt;
  std::string out;
  for (char ch : *raw) {
    // Unsigned, so that UTF-8 bytes from 0x80 up pass the test below.
    const unsigned char u = static_cast<unsigned char>(ch);
    if ((u >= 32 && u != 127) || u == '\t') out.push_back(ch);
  }
  return out;
}

std::optional<Key> StdinLines::ReadKey() {
  std::optional<Text> line = ReadLine();
  if (!line) return std::nullopt;
  // A line holding only control bytes is empty by now and also reads as RETURN.
  if (line->empty()) return PlainKey(kKeyReturn);
  return PlainKey((*line)[0]);
}

}  // namespace ravek
