#pragma once

#include "platform/file_manager.h"
#include "ui/settings/settings_seams.h"

#include <deque>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

namespace tolvane::test {

inline HelperStatus helperStatus(bool installed, bool running, bool stale)
{
    HelperStatus status;
    status.installed = installed;
    status.running = running;
    status.stale = stale;
    // The version follows from `running`: helperStatus(true, true, false) carries "1", while
    // helperStatus(true, false, false) has none.
    status.version = running ? std::optional<QString>(QStringLiteral("1")) : std::nullopt;
    return status;
}

// Answers each panel with the next path set by the test (none: the user cancels) and remembers what
// it was asked.
class FakeFileChooser final : public FileChooser {
public:
    struct Asked {
        bool save;
        QString title;
        QString suggestedName;
        QStringList nameFilters;
    };
    std::deque<std::optional<QString>> answers;
    std::vector<Asked> asked;

    std::optional<QString> saveFile(QWidget*, const QString& title, const QString& suggestedName,
                                    const QStringList& nameFilters) override
    {
        asked.push_back({true, title, suggestedName, nameFilters});
        return next();
    }
    std::optional<QString> openFile(QWidget*, const QString& title, const QStringList& nameFilters) override
    {
        // An open panel proposes no name, so suggestedName is recorded as empty.
        asked.push_back({false, title, QString(), nameFilters});
        return next();
    }

private:
    // Answers are used up in order. With {path, nullopt} queued, the first panel returns the path,
    // the second is cancelled, and so is each one after that because the queue is empty.
    std::optional<QString> next()
    {
        std::optional<QString> answer;
        if (!answers.empty()) {
            answer.swap(answers.front());
            answers.pop_front();
        }
        return answer;
    }
};

// A login item whose registration the test decides: `accepts` false refuses every change.
class FakeLoginItem final : public LoginItemControl {
public:
    bool enabled = false;
    bool accepts = true;
    std::vector<bool> requests;

    // Reports whether the state now equals the request, not whether anything changed. With
    // `accepts` false and `enabled` true, set(false) returns false but set(true) returns true.
    // Refused requests are recorded too.
    bool set(bool wanted) override
    {
        requests.push_back(wanted);
        if (accepts)
            enabled = wanted;
        return enabled == wanted;
    }
    bool isEnabled() const override { return enabled; }
};

// Holds every installer call until the test answers it, so the section can be seen while it waits.
class FakeHelperControl final : public HelperControl {
public:
    std::deque<std::function<void(Result)>> installs;
    std::deque<std::function<void(Result)>> uninstalls;
    std::deque<std::function<void(HelperStatus)>> statuses;

    // The context object is ignored, so a queued callback stays here even after that object is
    // gone.
    void install(QObject*, std::function<void(Result)> done) override { installs.push_back(std::move(done)); }
    void uninstall(QObject*, std::function<void(Result)> done) override { uninstalls.push_back(std::move(done)); }
    void status(QObject*, std::function<void(HelperStatus)> done) override { statuses.push_back(std::move(done)); }

    int pending() const { return int(installs.size() + uninstalls.size() + statuses.size()); }

    void answerInstall(Result result) { take(installs)(std::move(result)); }
    void answerUninstall(Result result) { take(uninstalls)(std::move(result)); }
    void answerStatus(HelperStatus status) { take(statuses)(std::move(status)); }

private:
    // Needs a non-empty queue, as front() on an empty deque is undefined. The entry is removed
    // before the caller runs it, so a callback may start another request on the same queue.
    template <class F>
    static F take(std::deque<F>& queue)
    {
        F first = std::move(queue.front());
        queue.pop_front();
        return first;
    }
};

class FakeFileManager final : public FileManager {
public:
    std::vector<QString> shown;
    void showItem(const QString& path) override { shown.push_back(path); }
};

} // namespace tolvane::test
