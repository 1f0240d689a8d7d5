// The focus-session life cycle of the store: starts, the 1-second countdown, ends and release.
#include "store/state_store.h"

#include "base/seconds_between.h"
#include "model/format.h"
#include "stats/stats_log.h"

#include <algorithm>

#include <QSet>

namespace tolvane {
namespace {

constexpr std::chrono::milliseconds tickInterval{1000};

// A session in its focus phase; `forced` comes from the strict-mode setting at the start.
FocusSession running(FocusMode mode, qint64 seconds, ProtectionLevel protection, const QString& theme, bool forced)
{
    FocusSession session;
    session.state = FocusState::Running;
    session.phase = FocusPhase::Focus;
    session.mode = mode;
    session.totalSec = seconds;
    session.remainingSec = seconds;
    session.elapsedSec = 0;
    session.protection = protection;
    session.theme = theme;
    session.forced = forced;
    session.locked = forced || protection == ProtectionLevel::Strict;
    return session;
}

} // namespace

bool StateStore::canStart() const
{
    const FocusConfig& config = m_state.focusConfig;
    switch (config.mode) {
    case FocusMode::Pomodoro:
        return config.pomodoroMinutes > 0;
    case FocusMode::Oneoff:
        return config.oneoffMinutes > 0;
    case FocusMode::Schedule:
        return false;
    }
    return false;
}

bool StateStore::refuseWhileHardLocked()
{
    const FocusSession& session = m_state.focusSession;
    if (!session.isHardLocked())
        return false;
    showToast(session.forced ? QStringLiteral("严格模式 · 请使用提前解锁") : QStringLiteral("严格模式 · 无法手动终止"));
    return true;
}

// A new session never silently replaces a running one: that one is ended and reported first.
void StateStore::endActiveBeforeStart()
{
    if (m_state.focusSession.isActive())
        endSession(m_state.focusSession.tampered);
}

void StateStore::beginSession(const FocusSession& session, std::optional<QDateTime> end)
{
    dropUnlock();
    m_sessionBootEnd = end ? std::optional<double>(m_monotonic() + double(now().msecsTo(*end)) / 1000.0) : std::nullopt;
    m_sessionEnd = std::move(end);
    mutate([&](AppState& s) { s.focusSession = session; });
    if (onSessionChanged)
        onSessionChanged(m_state.focusSession);
    startTicking();
}

bool StateStore::startFocus(qint64 seconds, FocusMode mode, const QString& theme, ProtectionLevel protection)
{
    if (refuseWhileHardLocked())
        return false;
    endActiveBeforeStart();
    FocusSession session = running(mode, seconds, protection, theme, m_state.settings.forcedFocus);
    session.breakSec = m_state.focusConfig.pomodoroBreakMinutes * 60;
    session.source = FocusSource::Manual;
    session.pomodoroCount = mode == FocusMode::Pomodoro ? m_state.focusSession.pomodoroCount : 0;
    beginSession(session, std::nullopt);
    return true;
}

bool StateStore::startScheduledSession(const FocusSchedule& schedule, qint64 durationMinutes)
{
    return startScheduledSession(schedule, std::chrono::minutes(durationMinutes));
}

bool StateStore::startScheduledSession(const FocusSchedule& schedule, std::chrono::seconds length)
{
    return startScheduledSession(schedule, now().addSecs(length.count()));
}

bool StateStore::startScheduledSession(const FocusSchedule& schedule, const QDateTime& end)
{
    if (refuseWhileHardLocked())
        return false;
    endActiveBeforeStart();
    FocusSession session = running(FocusMode::Schedule, secondsBetween(now(), end), schedule.protection, schedule.label,
                                   m_state.settings.forcedFocus);
    session.source = FocusSource::Schedule;
    session.scheduleId = schedule.id;
    beginSession(session, end);
    return true;
}

void StateStore::moveSessionEnd(std::chrono::seconds by)
{
    if (!m_state.focusSession.isActive())
        return;
    const double bootEnd = m_sessionBootEnd.value_or(m_monotonic() + double(m_state.focusSession.remainingSec));
    applySessionEnd(secondsBetween(m_monotonic(), bootEnd + double(by.count())), true);
}

void StateStore::resumeSessionUntil(const QDateTime& end, std::optional<double> bootEnd)
{
    applySessionEnd(bootEnd ? secondsBetween(m_monotonic(), *bootEnd) : secondsBetween(now(), end), false);
}

void StateStore::applySessionEnd(qint64 left, bool mayLengthen)
{
    if (!m_state.focusSession.isActive())
        return;
    if (!mayLengthen)
        left = std::min(left, m_state.focusSession.remainingSec);
    m_sessionEnd = now().addSecs(left);
    m_sessionBootEnd = m_monotonic() + double(left);
    if (left < 1) {
        showToast(QStringLiteral("本次专注完成"));
        finishNaturally(reportedElapsed(m_state.focusSession));
        return;
    }
    mutate([&](AppState& s) {
        FocusSession& session = s.focusSession;
        session.remainingSec = left;
        if (session.phase == FocusPhase::Focus)
            session.totalSec = session.elapsedSec + left;
    });
}

bool StateStore::stopAllowed() const
{
    const FocusSession& session = m_state.focusSession;
    const bool inRegretWindow = session.protection == ProtectionLevel::Regret && session.state == FocusState::Running &&
                                session.regretRemaining() > 0;
    return !session.isActive() || inRegretWindow || !session.isHardLocked();
}

bool StateStore::terminateFocus()
{
    const FocusSession& session = m_state.focusSession;
    if (!session.isActive())
        return true;
    if (!stopAllowed() && refuseWhileHardLocked())
        return false;
    endSession(session.tampered);
    return true;
}

// A session that ends in its break completed its focus phase: it reports that phase's seconds, every
// one of them counted, not the break's reset counter.
qint64 StateStore::reportedElapsed(const FocusSession& session) const
{
    if (session.phase == FocusPhase::Break)
        return std::max<qint64>(0, session.totalSec);
    return session.elapsedSec;
}

void StateStore::endSession(bool tampered)
{
    if (!m_state.focusSession.isActive())
        return;
    finish(reportedElapsed(m_state.focusSession), tampered);
}

void StateStore::finishNaturally(qint64 elapsed)
{
    finish(elapsed, m_state.focusSession.tampered);
}

void StateStore::finish(qint64 elapsed, bool tampered)
{
    const std::optional<QString> reason = tampered ? std::optional<QString>(QStringLiteral("tampered")) : std::nullopt;
    becomeIdle(StatsLog::newEvent(
        StatEvent::SessionEnd, {.name = m_state.focusSession.theme, .reason = reason, .durationMs = elapsed * 1000}));
    if (onSessionEnded)
        onSessionEnded(double(elapsed), tampered);
    // The write is the end: after a kill at any moment from here on, the next start finds the session
    // stopped and its end among those to count, which it counts unless the statistics file holds it. Until
    // a write holds it, a kill leaves the session running, and nothing counts its end.
    saveNow();
    if (onSessionChanged)
        onSessionChanged(m_state.focusSession);
}

void StateStore::dropCountedEnds(const QStringList& ids)
{
    // A state file may hold many: each is looked up, not compared with every id.
    const QSet<QString> counted(ids.begin(), ids.end());
    mutate([&](AppState& s) {
        std::erase_if(s.uncountedEnds, [&](const StatEventRecord& end) { return counted.contains(end.id); });
    });
}

void StateStore::discardSession()
{
    if (!m_state.focusSession.isActive())
        return;
    becomeIdle();
    if (onSessionChanged)
        onSessionChanged(m_state.focusSession);
}

void StateStore::becomeIdle(std::optional<StatEventRecord> end)
{
    stopTicking();
    dropUnlock();
    m_sessionEnd.reset();
    m_sessionBootEnd.reset();
    if (end)
        m_unsavedEnds.insert(end->id);
    mutate([&](AppState& s) {
        if (end)
            s.uncountedEnds.push_back(std::move(*end));
        const FocusSession ended = s.focusSession;
        FocusSession idle;
        idle.protection = ended.protection;
        idle.theme = ended.theme;
        idle.pomodoroCount = ended.pomodoroCount;
        idle.totalSec = ended.totalSec;
        idle.remainingSec = ended.totalSec;
        s.focusSession = idle;
    });
}

void StateStore::skipBreak()
{
    if (m_state.focusSession.state != FocusState::Break)
        return;
    endSession(m_state.focusSession.tampered);
    showToast(QStringLiteral("已跳过休息"));
}

void StateStore::unlockSession()
{
    mutate([](AppState& s) {
        s.focusSession.forced = false;
        s.focusSession.locked = false;
        if (s.focusSession.protection == ProtectionLevel::Strict)
            s.focusSession.protection = ProtectionLevel::Regret;
    });
}

void StateStore::markTampered()
{
    if (!m_state.focusSession.isActive() || m_state.focusSession.tampered)
        return;
    mutate([](AppState& s) { s.focusSession.tampered = true; });
}

void StateStore::syncTicker()
{
    if (!m_state.focusSession.isActive())
        stopTicking();
    else if (!m_ticker->isActive())
        startTicking();
}

bool StateStore::isTicking() const
{
    return m_ticker->isActive();
}

void StateStore::startTicking()
{
    stopTicking();
    // The session answers only for what the clock does from its start on. A guard of its own is sampled
    // only while a session ticks, so what it measured before is no concern of this one; a shared guard
    // was last sampled up to a check's interval ago, and a change since is reported as one made before.
    if (m_ownClockGuard)
        m_ownClockGuard->reset();
    else if (const std::optional<double> before = sampleClockChange(); before && onClockChanged)
        onClockChanged(*before, false);
    m_ticker->start(tickInterval, true, [this] { tick(); });
}

void StateStore::stopTicking()
{
    m_ticker->stop();
}

void StateStore::tick()
{
    Transition transition = Transition::None;
    // A session with an end reads what is left from the boot clock, so time it did not tick through (a
    // suspend) still counts, while the wall clock set either way moves nothing; its total stays what it
    // ran plus what is left. Setting the clock during a session is tampering, whatever it would gain.
    const std::optional<qint64> left =
        m_sessionBootEnd ? std::optional<qint64>(secondsBetween(m_monotonic(), *m_sessionBootEnd)) : std::nullopt;
    const std::optional<double> clockChange = sampleClockChange();
    mutate([&](AppState& s) {
        FocusSession& session = s.focusSession;
        if (!session.isActive())
            return;
        if (clockChange)
            session.tampered = true;
        const qint64 next = std::min(left.value_or(session.remainingSec), session.remainingSec - 1);
        if (next >= 1) {
            session.remainingSec = next;
            if (session.phase == FocusPhase::Focus)
                ++session.elapsedSec;
            if (left && session.phase == FocusPhase::Focus)
                session.totalSec = session.elapsedSec + next;
        } else if (session.phase == FocusPhase::Focus && session.mode == FocusMode::Pomodoro) {
            session.state = FocusState::Break;
            session.phase = FocusPhase::Break;
            session.remainingSec = session.breakSec;
            session.elapsedSec = 0;
            ++session.pomodoroCount;
            transition = Transition::FocusToBreak;
        } else if (session.phase == FocusPhase::Focus) {
            // The tick that takes the countdown to 0 counts its second too: a phase of N seconds reports N
            // (one started with nothing left, none). Its remaining second stays, as 0 is never shown.
            if (session.remainingSec >= 1)
                ++session.elapsedSec;
            transition = Transition::FocusToIdle;
        } else {
            transition = Transition::BreakToIdle;
        }
    });
    switch (transition) {
    case Transition::None:
        break;
    case Transition::FocusToBreak:
        showToast(QStringLiteral("专注完成 · 进入休息 ") + Format::clock(m_state.focusSession.breakSec));
        if (onSessionChanged)
            onSessionChanged(m_state.focusSession);
        break;
    case Transition::FocusToIdle: {
        const qint64 elapsed = m_state.focusSession.elapsedSec;
        showToast(QStringLiteral("本次专注完成"));
        finishNaturally(elapsed);
        break;
    }
    case Transition::BreakToIdle:
        showToast(QStringLiteral("休息结束 · 本次专注完成"));
        finishNaturally(reportedElapsed(m_state.focusSession));
        break;
    }
    if (clockChange && onClockChanged)
        onClockChanged(*clockChange, true);
    refreshUnlock();
    // The tick's change is written now rather than after the pause that gathers a burst of edits: that
    // pause's timer would wake the program a second time in every second of a session.
    if (m_saveTimer->isActive())
        saveNow();
}

// The drift of the wall clock since the guard's last sample, when beyond its tolerance; the guard is not
// sampled while clock changes are not watched for, as the engine's check does not sample it then.
std::optional<double> StateStore::sampleClockChange()
{
    if (!m_state.settings.tamperPolicy.detectClockChanges)
        return std::nullopt;
    const TimeGuard::Sample sample = m_clockGuard->sample();
    return sample.drifted ? std::optional<double>(sample.drift) : std::nullopt;
}

QString StateStore::wallRemainingLabel() const
{
    const FocusSession& session = m_state.focusSession;
    switch (session.state) {
    case FocusState::Idle:
        return QStringLiteral("当前未在专注");
    case FocusState::Running:
        return QStringLiteral("剩余 ") + Format::clock(session.remainingSec);
    case FocusState::Break:
        return QStringLiteral("休息中 · ") + Format::clock(session.remainingSec);
    }
    return {};
}

} // namespace tolvane
