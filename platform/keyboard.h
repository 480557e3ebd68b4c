// The keyboard as the interpreter sees it: PC key codes (an ordinary key is its character,
// a Char; an extended key is a zero code with a scan code), a test whether a key is
// waiting, and in line mode (no terminal) whole lines of standard input.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/text.h"

namespace ravek {

struct Key {
  Char code = 0;        // 0 for an extended key
  uint8_t scan = 0;     // scan code of an extended key
  bool pasted = false;  // part of text the terminal marked as pasted, not typed
  bool Extended() const { return code == 0; }
  bool operator==(const Key&) const = default;
};

// Scan codes of the extended keys the interpreter uses.
namespace scan {
constexpr uint8_t kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63, kF6 = 64, kF7 = 65, kF8 = 66,
                  kF9 = 67, kF10 = 68;
constexpr uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79, kDown = 80,
                  kPgDn = 81, kIns = 82, kDel = 83;
constexpr uint8_t kCtrlLeft = 115, kCtrlRight = 116;
}  // namespace scan

constexpr uint8_t kKeyReturn = 13;
constexpr uint8_t kKeyEscape = 27;
constexpr uint8_t kKeyBackspace = 8;

inline Key PlainKey(Char code) {
  return Key{code, 0};
}
inline Key ExtendedKey(uint8_t scan_code) {
  return Key{0, scan_code};
}

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // True when there is no terminal: every read of the keyboard consumes one line of input.
  virtual bool LineMode() const = 0;
  // A key can be read at once. Always false in line mode, so piped input never interrupts.
  virtual bool KeyWaiting() = 0;
  // One key without echo; nullopt at the end of input. In line mode a key read takes the
  // first character of the next line, and an empty line reads as RETURN.
  virtual std::optional<Key> ReadKey() = 0;
  // Line mode only: the next whole line, nullopt at the end of input.
  virtual std::optional<Text> ReadLine() = 0;
  // The characters that came in since the last call but that the program cannot hold (they
  // were left out of keys and lines), each once. The caller reports them.
  std::vector<char32_t> TakeUnavailable() { return std::move(unavailable_); }
  // Line mode only: the next whole line as UTF-8 (names from outside data, such as a
  // feature chart's segments).
  virtual std::optional<std::string> ReadLineUtf8() {
    std::optional<Text> line = ReadLine();
    if (!line) return std::nullopt;
    return Utf8FromText(*line);
  }
  // True once a read has met the end of input. Every implementation sets end_of_input_
  // when it returns nullopt for that reason.
  bool EndOfInput() const { return end_of_input_; }

 protected:
  bool end_of_input_ = false;
  std::vector<char32_t> unavailable_;
};

// Keys for tests: a queue of keys; the end of the queue is the end of input.
class ScriptedKeyboard : public Keyboard {
 public:
  ScriptedKeyboard() = default;
  explicit ScriptedKeyboard(const std::vector<Key>& keys) : keys_(keys.begin(), keys.end()) {}
  void Push(Key k) { keys_.push_back(k); }
  // Each byte of the text as a key ("\r" for RETURN); program text a character a key.
  void Type(const std::string& text) {
    for (unsigned char c : text) keys_.push_back(PlainKey(c));
  }
  void Type(TextView text) {
    for (Char c : text) keys_.push_back(PlainKey(c));
  }
  void TypeLine(const std::string& text) {
    Type(text);
    keys_.push_back(PlainKey(kKeyReturn));
  }
  void TypeLine(TextView text) {
    Type(text);
    keys_.push_back(PlainKey(kKeyReturn));
  }
  bool LineMode() const override { return false; }
  bool KeyWaiting() override {
    if (quiet_polls_ > 0) {
      --quiet_polls_;
      return false;
    }
    return waiting_ && !keys_.empty();
  }
  // Makes KeyWaiting answer true while keys are queued (to test interrupts), after the
  // given number of polls that answer false.
  void SetKeysWaiting(bool waiting, int after_polls = 0) {
    waiting_ = waiting;
    quiet_polls_ = after_polls;
  }
  std::optional<Key> ReadKey() override {
    if (keys_.empty()) {
      end_of_input_ = true;
      return std::nullopt;
    }
    Key k = keys_.front();
    keys_.pop_front();
    return k;
  }
  std::optional<Text> ReadLine() override { return std::nullopt; }
  size_t Remaining() const { return keys_.size(); }

 private:
  std::deque<Key> keys_;
  bool waiting_ = false;
  int quiet_polls_ = 0;
};

// Lines for tests of line mode: what a script piped into the program would supply, each
// byte a code page 437 character.
class ScriptedLines : public Keyboard {
 public:
  explicit ScriptedLines(const std::vector<std::string>& lines)
      : lines_(lines.begin(), lines.end()) {}
  bool LineMode() const override { return true; }
  bool KeyWaiting() override { return false; }
  std::optional<Key> ReadKey() override {
    auto line = ReadLine();
    if (!line) return std::nullopt;
    if (line->empty()) return PlainKey(kKeyReturn);
    return PlainKey((*line)[0]);
  }
  std::optional<Text> ReadLine() override {
    std::optional<std::string> l = NextLine();
    if (!l) return std::nullopt;
    return TextFromCp437(*l);
  }
  // The line as given: a test writes it in UTF-8 when it reads it this way.
  std::optional<std::string> ReadLineUtf8() override { return NextLine(); }
  size_t Remaining() const { return lines_.size(); }

 private:
  std::optional<std::string> NextLine() {
    if (lines_.empty()) {
      end_of_input_ = true;
      return std::nullopt;
    }
    std::string l = lines_.front();
    lines_.pop_front();
    return l;
  }
  std::deque<std::string> lines_;
};

}  // namespace ravek
