#pragma once

// Memory the program has freed stays with the C library's allocator, ready for
// reuse, and counts against the process until handed back. After a burst that
// leaves much of it behind for good (the topic memory rebuilt over a long history),
// this hands the whole free pages of every thread's heap back to the system.
namespace FreedMemory {

void returnToSystem();

} // namespace FreedMemory
