#pragma once
// Text files as DOS's C library wrote them: opened "wt" (created or emptied),
// every line feed stored as carriage return and line feed, held in a 512-byte
// buffer that goes to disk when the next record does not fit and at fclose.
// Names are taken in the host's working directory. All files still open are
// flushed and closed when the program exits, or when the host must end it at
// once (a signal).
//
// What one fprintf writes is a record, and a record reaches the file whole or
// not at all: it is formatted completely before the stream sees it, a buffer
// going to disk holds whole records only, and when the disk takes part of a
// write the file is cut back to the end of its last whole record. After a
// failed write nothing more goes in, so the file never holds later records
// after a gap.
#include <cstddef>
#include <string>

namespace dos {

struct File;

File* fopen(const char* name, const char* mode);  // null, with errno set, when it cannot be opened
// A stream on a descriptor already open for writing, from its current offset;
// fclose closes the descriptor. With the file's path, the host hears of the
// file when it is closed whole, as of one opened by fopen.
File* fdopen(int fd, const char* mode);
File* fdopen(int fd, const char* mode, const std::string& path);
int fprintf(File* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
// fflush and fclose give EOF, with errno the reason, once any write to the
// file has failed, and fclose when the close itself fails.
int fflush(File* file);   // writes the buffer out now
int fclose(File* file);
int ferror(File* file);   // non-zero once a write to the file has failed
// DOS 3.3's commit (int 21h, AH=68h): fflush, then the file's data is on the
// disk itself (fdatasync), not only handed to the system, so a power cut
// loses none of it. EOF with errno the reason when either fails; a failed
// sync counts as a failed write.
int commit(File* file);
// Whether the file still has its name: false once it was removed from
// outside (its last link gone, or its name now another file's or nothing's),
// when what is written to it reaches no one.
bool named(File* file);

void CloseAllFiles();
// For a signal handler: writes out every open file's whole records and closes
// it, with nothing but write(2), ftruncate(2), lseek(2) and close(2).
void FlushOpenFilesNow();

}  // namespace dos
