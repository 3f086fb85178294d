// The directory check a compound file passes before libgsf sees it: the header, the sector
// chain that holds the directory, and the tree of entries it describes. The check only answers
// whether the directory is sound; it reads through the descriptor and never throws.
#pragma once

namespace win32detail {

// True when the compound file open on `descriptor` has a header this reader understands, a
// directory chain of in-range sectors ending once, and a directory tree in which every link is
// in range and no entry is reached twice (libgsf leaks what it had read when it meets a loop).
bool CompoundDirectoryIsSound(int descriptor);

}  // namespace win32detail
