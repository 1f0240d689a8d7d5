#pragma once

#include <chrono>
#include <optional>

#include <QByteArray>
#include <QString>

namespace tolvane::LogFile {

// What an append found in the file's place instead of the log file.
enum class Problem {
    LinkReplaced, // a symbolic link: removed (not what it points to) and a new file made in its place
    LinkKept,     // a symbolic link that could not be replaced: nothing written
    NotAFile,     // a folder, a pipe or a device: nothing written
};

// The older file beside the log: the log's path with ".1".
QString olderPath(const QString& path);

struct Appended {
    std::optional<Problem> problem;
    // Another process held the lock on the file for all of `lockWait`: the line went to the end of the
    // file without it.
    bool lockRefused = false;
};

// Appends `line` whole to the log file, created owner-only (0600) when missing. Before a line would take
// the file past `maxBytes`, the file becomes the older file (replacing the one before) and the line starts
// a new one, so a line is always whole in one of the two; a line longer than `maxBytes` gets a file of its
// own. The file is never opened through a symbolic link. Appends of several processes are serialised by a
// lock on the file, so none of them moves the file aside twice. The lock is waited for at most
// `lockWait` (any process of the user may take it and keep it): without it the line is appended all the
// same, and the file is not moved aside, so the bound waits for the next append that gets the lock.
// Other failures are ignored.
Appended append(const QString& path, const QByteArray& line, qint64 maxBytes, std::chrono::milliseconds lockWait);

// Removes the log and its older file; what is not there is no error.
void remove(const QString& path);

} // namespace tolvane::LogFile
