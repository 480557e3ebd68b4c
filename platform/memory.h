// The process's heap as the system sees it.
#pragma once

namespace ravek {

// Gives memory the heap holds free back to the system. Threads that come and go leave
// their freed blocks scattered over the allocator's per-thread pools, which otherwise keep
// them resident; a caller that starts threads over and over calls this between batches.
void ReturnFreeMemory();

}  // namespace ravek
