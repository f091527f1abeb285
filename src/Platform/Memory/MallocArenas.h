#pragma once

namespace Quorvel {

// Keeps the C library's allocator lean. Called once, first thing in main(), before any thread
// starts.
//  - Two arenas: the main thread's, and one that every other thread shares. By default glibc
//    gives each thread that allocates at once an arena of its own, up to eight per core, and keeps
//    what is freed in it for that arena's next use: the thread pool's threads, each decoding a
//    host's messages of a megabyte in its own arena, grew the remote by 50 to 70 MB that it never
//    gave back.
//  - Blocks of 256 KiB and more mapped on their own, and so given back as soon as they are freed.
//    glibc raises that threshold each time such a block is freed, up to 32 MiB, after which a
//    host's decks (their text, their lists of actions, the files made of them) came from the heap
//    and left it fragmented: decks at the message limit, read as fast as they came, grew the
//    remote by 114 MB against 87 MB with the threshold kept.
void keepMallocLean();

// Gives the system back the pages that freed blocks left whole inside the heap, when the last
// time is at least 50 ms ago; for a thread that has just freed something large
// (a host's deck, the text it came in). glibc gives back only the free top of a heap on its own,
// and the many small blocks of a deck outlive the ones around them: decks at the message limit,
// read as fast as they came, kept 20 MB of free pages in the remote. Takes a few milliseconds,
// with the allocator held: never on the event loop.
void giveBackFreedMemory();

} // namespace Quorvel
