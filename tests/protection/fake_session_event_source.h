#pragma once

#include "platform/session_event_source.h"

#include <map>
#include <memory>

namespace tolvane::test {

// Posts notifications on demand, on the calling thread.
class FakeSessionEventSource final : public SessionEventSource {
public:
    struct Observers {
        std::map<int, std::pair<QString, Observer>> byToken;
        int nextToken = 1;
    };

    FakeSessionEventSource();

    int addObserver(const QString& name, Observer observer) override;
    void removeObserver(int token) override;

    // Kept by the test after the source is handed to its owner.
    const std::shared_ptr<Observers>& observers() const { return m_observers; }
    static void post(Observers& observers, const QString& name);

private:
    std::shared_ptr<Observers> m_observers;
};

} // namespace tolvane::test
