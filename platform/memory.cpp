// Returning free heap memory: glibc's malloc_trim, which releases the free pages of every
// pool; elsewhere nothing is done.
#include "platform/memory.h"

#include <cstdlib>  // defines __GLIBC__ with the C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ravek {

void ReturnFreeMemory() {
#if defined(__GLIBC__)
  ::malloc_trim(0);
#endif
}

}  // namespace ravek
