// Fuzz target of the key decoder: any bytes a terminal might send (escape sequences, UTF-8,
// control bytes) are decoded key by key. Every step consumes what it reports and at least
// one byte, and bytes that arrive in pieces (the decoder asking for more while a sequence
// may still grow) give the same keys as the same bytes read at once. As the terminal
// keyboard does, a LF that follows a CR decoded alone at the end of a piece is dropped.
//
// Input: one byte choosing the size of the pieces, then the bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_decoder.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

using ravek::Key;
using ravek::KeyDecoder;

// The bytes arrive `piece` at a time; the decoder may wait for the next piece.
std::vector<Key> Decode(const KeyDecoder& d, std::string_view bytes, size_t piece) {
  std::vector<Key> keys;
  std::string buffer;
  size_t arrived = 0;
  auto arrive = [&] {
    const size_t n = std::min(piece, bytes.size() - arrived);
    buffer.append(bytes.substr(arrived, n));
    arrived += n;
  };
  for (;;) {
    const bool more = arrived < bytes.size();
    if (buffer.empty()) {
      if (!more) break;
      arrive();
      continue;
    }
    const KeyDecoder::Result r = d.Decode(buffer, more);
    if (r.kind == KeyDecoder::Result::kNeedMore) {
      Require(more && r.consumed == 0);
      arrive();
      continue;
    }
    Require(r.consumed >= 1 && r.consumed <= buffer.size());
    if (r.kind == KeyDecoder::Result::kKey) keys.push_back(r.key);
    const bool lone_cr = r.kind == KeyDecoder::Result::kKey && buffer == "\r";
    buffer.erase(0, r.consumed);
    if (lone_cr && more) {
      arrive();
      if (buffer[0] == '\n') buffer.erase(0, 1);
    }
  }
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const KeyDecoder decoder(ravek::CommonKeySequences());
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::vector<Key> whole = Decode(decoder, bytes, bytes.size() + 1);
  const std::vector<Key> pieces = Decode(decoder, bytes, 1 + data[0] % 8);
  Require(whole.size() == pieces.size());
  for (size_t i = 0; i < whole.size(); ++i) Require(whole[i] == pieces[i]);
  return 0;
}
