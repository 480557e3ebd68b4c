// File listings of the current directory and the free-space line.
#pragma once

#include <string>
#include <vector>

namespace ravek {

struct Interpreter;

// "l": the grouped listing of the load command; "a": all files; else only the space line.
void ListFiles(Interpreter& in, char kind);
// mode 0: names without extensions, sorted; 1: full names, sorted; 2: directory order, grid.
void ListMatching(Interpreter& in, const std::string& pattern, int mode);
// The same for the files that match any of the patterns, listed together.
void ListMatching(Interpreter& in, const std::vector<std::string>& patterns, int mode);
// Keeps the 50 smallest names, sorted, in list (NameCase applied).
void InsertSortedName(std::vector<std::string>& list, const std::string& name);
// First character unchanged, every other letter A..Z in lower case.
std::string NameCase(const std::string& name);
void ShowFreeSpace(Interpreter& in);
// The free bytes right-aligned in 8 columns (wider when they need more).
std::string FreeSpaceText(Interpreter& in);

}  // namespace ravek
