#pragma once

#include "platform/process_table.h"

#include <QByteArrayView>
#include <QString>

// The rules that name a process from what /proc shows of it, without reading anything: the command line,
// the kernel's name and state, and the executable link's target.
namespace tolvane::ProcessTable::Naming {

// The kernel keeps this many bytes of a process's name ("comm").
constexpr qsizetype taskNameBytes = 15;

// A part of the view, clamped to it.
QByteArrayView part(QByteArrayView view, qsizetype from, qsizetype count = -1);
// What ps prints for bytes it will not show as they are.
QString printable(QByteArrayView bytes);
QByteArrayView lastComponent(QByteArrayView path);
bool withoutArguments(QByteArrayView cmdline);

// The names from a "cmdline" file, the name and state in "stat" (the name tells a script and a title
// apart from arguments; it and the state are shown without arguments) and the executable link's target
// (or nothing when it cannot be read). All but the script's own file name, which only the process's
// folder tells (scriptFileOf). Without `withCommand` the command of a process with arguments stays empty,
// and the first bytes of its command line do where namedWithin() says so.
Names namesOf(QByteArrayView cmdline, QByteArrayView name, char state, QByteArrayView executable,
              bool withCommand = true);
// Whether these first bytes of a longer command line tell every name but the command: the first
// argument ends within them, something follows it (a title written over the arguments is one string,
// which may be padded with NULs), and where a script may run, they reach as far as its path can.
bool namedWithin(QByteArrayView cmdline, QByteArrayView executable);
// The path of the "#!" script among the arguments as the kernel was given it; empty when the process
// runs none.
QByteArrayView scriptPathOf(QByteArrayView cmdline, QByteArrayView name, QByteArrayView executable);

} // namespace tolvane::ProcessTable::Naming
