#pragma once

#include <QByteArray>
#include <QString>

// The names of the temporary files through which a file in a folder shared with others (the hosts file's)
// is replaced: ".<file name>.tolvane-" and six letters or digits. The name is this program's own, so the
// removal of what an interrupted write left behind never takes an administrator's ".hosts.backup".
namespace tolvane::TemporaryName {

// The random part, as mkstemp(3) and mktemp(1) fill in six X.
constexpr qsizetype randomLength = 6;

// The template of a temporary file beside `target`: its folder, the name, and six X.
QString templateBeside(const QString& target);
// A name of a temporary file beside `target`, the six X drawn at random as mkstemp(3) draws them.
QString drawBeside(const QString& target);
// Whether a folder entry is the name of such a temporary file for the file named `fileName`.
bool isBeside(const QByteArray& entry, const QByteArray& fileName);

} // namespace tolvane::TemporaryName
