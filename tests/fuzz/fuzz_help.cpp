// Fuzz target of the help files: an index, a table of contents and a help page, any bytes,
// are loaded and searched with the requests a user types. Damaged files are refused with a
// message; what is loaded stays within the viewer's capacities.
//
// Input: two bytes each giving the length (in records) of the index and of the table of
// contents, then their records, then the page (the file the table's first entry names,
// and RH-10000).
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_session.h"
#include "help/help_viewer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ravek;
  using namespace ravek::fuzz;
  if (size < 4) return 0;
  std::string_view bytes(reinterpret_cast<const char*>(data) + 4, size - 4);
  // A length may be one byte short of whole records, as a damaged file is.
  const size_t index_records = data[0] | (data[1] & 0x7f) << 8;
  const size_t index_size = std::min<size_t>(
      index_records * kHelpIndexRecordSize - (data[1] >> 7 && index_records ? 1 : 0), bytes.size());
  const std::string_view index = bytes.substr(0, index_size);
  bytes.remove_prefix(index_size);
  const size_t toc_size =
      std::min<size_t>((data[2] | data[3] << 8) * kHelpTocRecordSize, bytes.size());
  const std::string_view toc = bytes.substr(0, toc_size);
  const std::string_view page = bytes.substr(toc_size);

  EmptyWorkFolder();
  std::filesystem::create_directories(WorkFolder() / "rvkhelp");
  WriteWorkFile("rvkhelp/RH-99999", index);
  WriteWorkFile("rvkhelp/RH-00001", toc);
  WriteWorkFile("rvkhelp/RH-10000", page);
  if (toc.size() >= kHelpTocRecordSize) {
    const size_t n = static_cast<uint8_t>(toc[0]);
    const std::string name(toc.substr(1, std::min<size_t>(n, kHelpNameLength)));
    if (!name.empty() &&
        name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-") == std::string::npos)
      WriteWorkFile("rvkhelp/" + name, page);
  }

  ScriptedKeyboard keys;
  keys.Type("\r\r n\rq");
  DosFiles files(WorkFolder().string());
  files.ConfineToRoot(true);
  auto in = std::make_unique<Interpreter>(keys, files, std::vector<std::string>{});
  in->help.OtherDirectories.clear();
  for (const char* request : {"?", "?/toc", "?/rule", "?/s", "?/zzzz", "?!", "?/sm"}) {
    in->state.InputLine = TextFromCp437(request);
    in->state.LineOk = true;
    HelpCommand(*in);
    if (in->help.IndexLoaded) {
      Require(in->help.IndexCount >= 2 && in->help.IndexCount <= kHelpIndexCapacity);
      Require(in->help.TocCount >= 0 && in->help.TocCount <= kHelpTocCapacity);
    }
  }
  return 0;
}
