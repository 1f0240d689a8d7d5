#pragma once

#include <QtGlobal>

// The largest files and messages the programs read and write. Those of the data the app keeps derive from
// the state file's: what it keeps, it saves, exports, imports and hands to the helper daemon.
namespace tolvane::SizeLimits {

// A state file larger than this is not read; the app never writes one (see StateFile::Encoder::fileBytes).
inline constexpr qint64 stateFileBytes = 16 * 1024 * 1024;
// A statistics file larger than this is not read: a full log is a small part of it.
inline constexpr qint64 statsFileBytes = 16 * 1024 * 1024;
// What the state file and the statistics file hold at most, which an export writes no larger; a larger
// file is refused before it is read.
inline constexpr qint64 exportFileBytes = stateFileBytes + statsFileBytes;

// The most names, and characters of names, a block holds: what the website rules of the largest state
// file can give. A rule takes at least 79 bytes there beside its pattern and gives at most two names, of at
// most twice the pattern's characters and 4 together; the shortest pattern giving two is "a.b". A list
// beyond either is no list the app keeps. Names in another script can be longer in their ASCII form than in
// the file, so a file full of them can give more; such a list is refused like any longer one rather than
// letting the daemon hold several times as much.
inline constexpr qsizetype blockedHosts = 2 * (stateFileBytes / (79 + 3));
inline constexpr qint64 blockedHostCharacters = 2 * stateFileBytes;

// The largest helper request: such a list with each name quoted and followed by a comma (host names need
// no escapes).
inline constexpr quint32 helperRequestBytes = quint32(blockedHostCharacters + 3 * blockedHosts + 64);

// A credentials file larger than this is not read: a real one holds a few hundred bytes.
inline constexpr qint64 credentialsFileBytes = 64 * 1024;
// A schedule occurrence file larger than this is not read.
inline constexpr qint64 scheduleOccurrencesFileBytes = 1024 * 1024;
// The log file and its older file each stay within this.
inline constexpr qint64 logFileBytes = 1024 * 1024;
// The largest message of the browser link (the browsers' own limit), of the application's socket and of a
// helper reply; a helper request up to this size is an ordinary one.
inline constexpr quint32 messageBytes = 1024 * 1024;

} // namespace tolvane::SizeLimits
