// TEMPORARY stand-ins for operations whose real code is being written in other folders.
// Whoever lands the real function deletes its stand-in here (a duplicate definition at link
// time means exactly that). The file goes away when it is empty.
#include <string>

#include "help/help_viewer.h"
#include "platform/dos_files.h"
#include "shell/interpreter.h"

namespace ravek {


}  // namespace ravek
