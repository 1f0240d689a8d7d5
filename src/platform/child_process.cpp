/*
 * Runs one program to its end through a QProcess that lives only for the call. The channels, the
 * input and the environment must be set before start(), as the child takes them over when it is
 * launched. A failed start returns early with only startError filled in; otherwise the output and
 * the exit status are collected after the wait.
 */
#include "platform/child_process.h"

#include <QProcess>
#include <QProcessEnvironment>

namespace tolvane {

ChildResult runChild(const QString& program, const QStringList& arguments, const ChildOptions& options)
{
    QProcess process;
    switch (options.channels) {
    case ChildOutput::Separate:
        process.setProcessChannelMode(QProcess::SeparateChannels);
        break;
    case ChildOutput::Merged:
        process.setProcessChannelMode(QProcess::MergedChannels);
        break;
    case ChildOutput::OutputOnly:
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.setStandardErrorFile(QProcess::nullDevice());
        break;
    }
    if (options.input.isEmpty())
        process.setStandardInputFile(QProcess::nullDevice());
    if (!options.environment.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString& entry : options.environment) {
            const qsizetype equals = entry.indexOf(u'=');
            // Only the first equals sign splits, so "A=b=c" sets A to "b=c"; an entry without one,
            // or with an empty name, is skipped.
            if (equals > 0)
                environment.insert(entry.left(equals), entry.mid(equals + 1));
        }
        process.setProcessEnvironment(environment);
    }

    ChildResult result;
    process.start(program, arguments, QIODevice::ReadWrite);
    if (!process.waitForStarted(-1)) {
        result.startError = process.errorString();
        return result;
    }
    result.started = true;
    // There is no early return: a killed child is still waited for below, and started stays true.
    if (options.started && !options.started(process.processId()))
        process.kill();
    if (!options.input.isEmpty()) {
        process.write(options.input);
        // Closes only once the buffered input is written; a child that reads to the end of its
        // input would otherwise wait forever.
        process.closeWriteChannel();
    }
    // waitForFinished keeps reading both pipes (and feeding the input) until the child has ended.
    process.waitForFinished(-1);
    result.output = process.readAllStandardOutput();
    result.error = process.readAllStandardError();
    result.exitStatus = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

} // namespace tolvane
