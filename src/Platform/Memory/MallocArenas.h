#pragma once

namespace Quorvel {

// Keeps the C library's allocator to two arenas: the main thread's, and one that every other
// thread shares. Called once, first thing in main(), before any thread starts. By default glibc
// gives each thread that allocates at once an arena of its own, up to eight per core, and keeps
// what is freed in it for that arena's next use: the thread pool's threads, each decoding a host's
// messages of a megabyte in its own arena, grew the remote by 50 to 70 MB that it never gave back.
void keepTwoMallocArenas();

} // namespace Quorvel
