#pragma once

#include <cstddef>

#include <sys/types.h>

#include <QtGlobal>

// The loops of every read and write on a descriptor: a call a signal interrupted is made again, and a write
// goes on until every byte is out. Each takes the system call to make, as read(2) and write(2) take their
// arguments, so a socket passes recv(2) or send(2) with its own flags.
namespace tolvane::DescriptorIo {

using ReadCall = ssize_t (*)(int fd, void* data, std::size_t size);
using WriteCall = ssize_t (*)(int fd, const void* data, std::size_t size);

// One read: the count read, 0 at the end of input, -1 on an error (errno tells which).
qint64 readSome(int fd, char* data, qint64 maximum, ReadCall read);
// False when a write fails (errno tells why) or writes nothing.
bool writeAll(int fd, const char* data, qint64 size, WriteCall write);

} // namespace tolvane::DescriptorIo
