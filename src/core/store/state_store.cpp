#include "store/state_store.h"

#include "log/log.h"
#include "model/state_file.h"
#include "platform/app_paths.h"
#include "platform/system_error.h"
#include "platform/user_account.h"

#include <QThreadPool>

namespace tolvane {
namespace {

constexpr std::chrono::milliseconds saveDelay{400};

} // namespace

StateStore::StateStore(StateStoreOptions options, QObject* parent)
    : QObject(parent)
    , m_fileUrl(options.fileUrl.isEmpty() ? AppPaths::stateFile() : options.fileUrl)
    , m_log(options.log ? *options.log : Log::shared())
    , m_currentUser(options.currentUser.value_or(UserAccount::loginName()))
    , m_timers(options.timers ? *options.timers : QtTimerSource::instance())
    , m_now(options.now ? std::move(options.now) : Clock([] { return QDateTime::currentDateTimeUtc(); }))
    , m_zone(options.zone)
    , m_saveTimer(m_timers.createTimer())
    , m_saveRetry(m_timers.createTimer())
    , m_ticker(m_timers.createTimer())
    , m_monotonic(options.monotonic ? std::move(options.monotonic) : MonotonicSource(systemMonotonicClock))
    , m_ownClockGuard(options.clockGuard ? nullptr : std::make_unique<TimeGuard>(m_now, m_monotonic))
    , m_clockGuard(options.clockGuard ? options.clockGuard : m_ownClockGuard.get())
    , m_passwordTimer(m_timers.createTimer())
    , m_passwordWorker(std::make_unique<QThreadPool>())
    , m_passwordGeneration(std::make_shared<std::atomic<quint64>>(0))
{
    // One worker, so password changes are hashed and written in the order they were typed.
    m_passwordWorker->setMaxThreadCount(1);
    // A file that cannot be used is kept aside by the loader, so the first save cannot destroy it.
    m_state = options.state ? std::move(*options.state) : StateFile::load(m_fileUrl, m_log);
    // A session saved running resumes its countdown; time spent while the program was closed is not counted.
    syncTicker();
}

StateStore::~StateStore() = default;

std::optional<AppState> StateStore::load(const QString& fileUrl)
{
    const DataFile::Contents contents = StateFile::readBytes(fileUrl);
    if (contents.error)
        return std::nullopt;
    return StateFile::decode(contents.bytes);
}

std::optional<QString> StateStore::save()
{
    // A state the next start could not read is not written at all: the previous file is what it loads.
    const std::optional<QByteArray> bytes = m_encoder.fileBytes(m_state);
    // The atomic write creates the file's folder when it is missing.
    std::optional<QString> error = bytes ? StateFile::writeBytes(m_fileUrl, *bytes) : StateFile::tooLargeText();
    // A write that failed left the file as it was: when that already holds what runs (a save again of what
    // an import wrote, on a disk with no room for a copy beside it), nothing is unsaved.
    if (error && bytes) {
        const DataFile::Contents held = StateFile::readBytes(m_fileUrl);
        if (!held.error && held.bytes == *bytes)
            error.reset();
    }
    noteSave(error, bytes.has_value());
    return error;
}

void StateStore::noteSave(const std::optional<QString>& error, bool fits)
{
    // A persistent failure (a full disk) would repeat every second while a session runs: log each
    // distinct error once, and again after a save has succeeded in between.
    if (error && error != m_lastSaveError) {
        m_log.error(QStringLiteral("could not save the app state"), *error);
        if (!fits)
            showToast(QStringLiteral("配置过大，未能保存：已保留上次保存的配置"));
    }
    m_lastSaveError = error;
    const std::optional<QString> notice =
        !error ? std::nullopt
               : std::optional<QString>(reportsNoRoom(*error) ? QStringLiteral("未保存：磁盘已满")
                                                              : QStringLiteral("未保存"));
    if (notice != m_unsavedNotice) {
        m_unsavedNotice = notice;
        Q_EMIT unsavedChanged();
    }
    if (error)
        retryUnsaved(fits);
    else
        announceSavedEnds();
}

void StateStore::retryUnsaved(bool fits)
{
    // A full disk may make room again with nothing changed here, while the change waits unsaved (an ended
    // session waits in the file as running). A state too large for its file shrinks only by a change,
    // which saves anyway.
    if (!fits)
        m_saveRetry->stop();
    else if (!m_saveRetry->isActive())
        m_saveRetry->start(saveRetryDelay, true, [this] { save(); });
}

void StateStore::announceSavedEnds()
{
    m_saveRetry->stop();
    if (m_unsavedEnds.isEmpty())
        return;
    m_unsavedEnds.clear();
    if (onEndsSaved)
        onEndsSaved();
}

std::vector<StatEventRecord> StateStore::savedEnds() const
{
    std::vector<StatEventRecord> saved;
    for (const StatEventRecord& end : m_state.uncountedEnds) {
        if (!m_unsavedEnds.contains(end.id))
            saved.push_back(end);
    }
    return saved;
}

void StateStore::showToast(const QString& text)
{
    m_toast = text;
    Q_EMIT toastChanged();
}

void StateStore::clearToast()
{
    m_toast.reset();
    Q_EMIT toastChanged();
}

void StateStore::setPrivilegedError(const std::optional<QString>& error)
{
    m_privilegedError = error;
    Q_EMIT privilegedErrorChanged();
}

void StateStore::mutate(const std::function<void(AppState&)>& change)
{
    change(m_state);
    Q_EMIT stateChanged(m_state);
    scheduleSave();
}

void StateStore::scheduleSave()
{
    m_saveTimer->start(saveDelay, false, [this] { save(); });
}

void StateStore::saveNow()
{
    m_saveTimer->stop();
    save();
}

QDateTime StateStore::now() const
{
    return m_now();
}

} // namespace tolvane
