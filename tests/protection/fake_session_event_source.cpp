/*
 * Keeps observers in a shared table by token and calls those registered under a posted name, in
 * the order they were added, before post() returns.
 */
#include "fake_session_event_source.h"

#include <vector>

namespace tolvane::test {

FakeSessionEventSource::FakeSessionEventSource()
    : m_observers(std::make_shared<Observers>())
{
}

int FakeSessionEventSource::addObserver(const QString& name, Observer observer)
{
    const int token = m_observers->nextToken++;
    m_observers->byToken.emplace(token, std::make_pair(name, std::move(observer)));
    return token;
}

void FakeSessionEventSource::removeObserver(int token)
{
    m_observers->byToken.erase(token);
}

void FakeSessionEventSource::post(Observers& observers, const QString& name)
{
    // Copied first, so an observer may add or remove observers without disturbing the walk through
    // the map.
    std::vector<Observer> matching;
    for (const auto& [token, entry] : observers.byToken) {
        if (entry.first == name)
            matching.push_back(entry.second);
    }
    for (const Observer& observer : matching)
        observer();
}

} // namespace tolvane::test
