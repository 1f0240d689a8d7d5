/*
 * Redirects five environment variables into subfolders of a temporary folder on construction and
 * puts their former state back on destruction.
 */
#include "support/temp_home.h"

#include <QDir>

namespace tolvane::test {

TempHome::TempHome()
{
    const std::pair<const char*, const char*> layout[] = {
        {"HOME", "home"},
        {"XDG_DATA_HOME", "home/.local/share"},
        {"XDG_CONFIG_HOME", "home/.config"},
        {"XDG_RUNTIME_DIR", "run"},
        {"TMPDIR", "tmp"},
    };
    for (const auto& [name, relative] : layout) {
        // Taken before the overwrite below; the flag lets the destructor tell a variable that was
        // unset from one that was empty.
        m_saved.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        const QString folder = m_dir.filePath(QString::fromLatin1(relative));
        QDir().mkpath(folder);
        qputenv(name, folder.toLocal8Bit());
    }
}

TempHome::~TempHome()
{
    for (const Saved& saved : m_saved) {
        if (saved.set)
            qputenv(saved.name, saved.value);
        else
            qunsetenv(saved.name);
    }
}

} // namespace tolvane::test
