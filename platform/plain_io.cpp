// Plain-mode output and input.
#include "platform/plain_io.h"

#include "engine/cp437.h"

namespace ravek {

void PlainOutput::RowFinished(const Cell* cells) {
  int end = kScreenColumns;
  while (end > 0 && (cells[end - 1].ch == ' ' || cells[end - 1].ch == 0)) --end;
  char row[kScreenColumns];
  for (int c = 0; c < end; ++c) row[c] = static_cast<char>(cells[c].ch);
  line_.clear();
  AppendUtf8FromCp437(line_, std::string_view(row, static_cast<size_t>(end)));
  line_.push_back('\n');
  out_.write(line_.data(), static_cast<std::streamsize>(line_.size()));
}

void PlainOutput::Finish(TextScreen& screen) {
  screen.FinishCurrentRow();
  out_.flush();
}

namespace {

std::string WithoutControlBytes(const std::string& line) {
  std::string out;
  out.reserve(line.size());
  for (char ch : line) {
    unsigned char u = static_cast<unsigned char>(ch);
    if ((u >= 32 && u != 127) || u == '\t') out.push_back(ch);
  }
  return out;
}

}  // namespace

std::optional<std::string> StdinLines::ReadRawLine() {
  std::streambuf* buf = in_.rdbuf();
  if (buf == nullptr || !in_.good()) {
    end_of_input_ = true;
    return std::nullopt;
  }
  std::string raw;
  bool any = false;
  for (;;) {
    int c = buf->sbumpc();
    if (c == std::char_traits<char>::eof()) {
      in_.setstate(std::ios::eofbit);
      break;
    }
    any = true;
    if (c == '\n') break;
    if (raw.size() < kMaxLineBytes) raw.push_back(static_cast<char>(c));
  }
  if (!any) {
    end_of_input_ = true;
    return std::nullopt;
  }
  if (!raw.empty() && raw.back() == '\r') raw.pop_back();
  return raw;
}

std::string DecodeInputLine(std::string_view utf8) {
  return WithoutControlBytes(Cp437FromUtf8(utf8));
}

std::optional<std::string> StdinLines::ReadLine() {
  std::optional<std::string> raw = ReadRawLine();
  if (!raw) return std::nullopt;
  return DecodeInputLine(*raw);
}

std::optional<std::string> StdinLines::ReadLineUtf8() {
  std::optional<std::string> raw = ReadRawLine();
  if (!raw) return std::nullopt;
  return WithoutControlBytes(*raw);
}

std::optional<Key> StdinLines::ReadKey() {
  std::optional<std::string> line = ReadLine();
  if (!line) return std::nullopt;
  if (line->empty()) return PlainKey(kKeyReturn);
  return PlainKey(static_cast<uint8_t>((*line)[0]));
}

}  // namespace ravek
