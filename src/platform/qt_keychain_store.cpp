/*
 * Turns QtKeychain's asynchronous jobs into calls that block. The public methods all go through
 * run(), which posts the operation to the keychain thread and then waits on a PendingReply until
 * the job's finished signal fills it or the time limit passes. Both sides hold the reply through a
 * shared_ptr, so neither has to outlive the other. One mutex covers creating the thread, posting
 * to it and stopping it.
 */
#include "platform/qt_keychain_store.h"

#include "platform/app_paths.h"

#include <condition_variable>
#include <memory>
#include <mutex>

#include <QCoreApplication>
#include <QThread>
#include <qt6keychain/keychain.h>

namespace tolvane {
namespace {

enum class Operation { Read, Write, Remove };

struct PendingReply {
    std::mutex lock;
    std::condition_variable finishedSignal;
    bool finished = false;
    KeychainReply reply;

    // Sets the reply and the flag under one lock, so a waiter sees both or neither. Notifying
    // after the release spares the woken thread from running into a lock still held.
    void finish(KeychainReply value)
    {
        {
            const std::lock_guard guard(lock);
            reply = std::move(value);
            finished = true;
        }
        finishedSignal.notify_all();
    }
};

// The keychain thread and an object living on it that jobs are posted to. Created on first use while
// an application object exists, stopped when that object is destroyed.
std::mutex g_threadLock;
QThread* g_thread = nullptr;
QObject* g_context = nullptr;

// Holds g_threadLock to the end, so no caller can post to a context that is being deleted. Waiting
// under it cannot deadlock, as the work done on the keychain thread never takes that lock.
void stopKeychainThread()
{
    const std::lock_guard guard(g_threadLock);
    if (!g_thread)
        return;
    QObject* context = g_context;
    // Queued behind the jobs posted earlier, so those are at least started. The context is deleted
    // on the thread it lives on, and quit() then ends the event loop that wait() is waiting for.
    QMetaObject::invokeMethod(context, [context] {
        delete context;
        QThread::currentThread()->quit();
    });
    g_thread->wait();
    delete g_thread;
    g_thread = nullptr;
    g_context = nullptr;
}

KeychainReply replyOf(Operation operation, QKeychain::Job* job)
{
    switch (job->error()) {
    case QKeychain::NoError:
        // The cast holds because startJob() makes a ReadPasswordJob for Read and for nothing else.
        if (operation == Operation::Read)
            return KeychainReply::success(static_cast<QKeychain::ReadPasswordJob*>(job)->binaryData());
        return KeychainReply::success();
    case QKeychain::EntryNotFound:
        // An entry that is already missing is the state a removal wants, so removing twice
        // succeeds both times.
        return operation == Operation::Remove ? KeychainReply::success() : KeychainReply::notFound();
    default:
        return KeychainReply::failed(int(job->error()), job->errorString());
    }
}

// Runs on the keychain thread.
void startJob(Operation operation, const QString& service, const QString& account, const QByteArray& data,
              const std::shared_ptr<PendingReply>& pending)
{
    QKeychain::Job* job = nullptr;
    switch (operation) {
    case Operation::Read:
        job = new QKeychain::ReadPasswordJob(service);
        break;
    case Operation::Write: {
        auto* write = new QKeychain::WritePasswordJob(service);
        write->setBinaryData(data);
        job = write;
        break;
    }
    case Operation::Remove:
        job = new QKeychain::DeletePasswordJob(service);
        break;
    }
    // Never a clear-text copy in a settings file when no secret store answers.
    job->setInsecureFallback(false);
    job->setAutoDelete(true);
    job->setKey(account);
    // A job whose caller gave up still finishes here and deletes itself; the shared reply outlives it.
    QObject::connect(job, &QKeychain::Job::finished, job,
                     [operation, pending](QKeychain::Job* finished) { pending->finish(replyOf(operation, finished)); });
    // Returns before the answer is there: the thread's event loop has to keep running to deliver
    // it, so nothing here may wait.
    job->start();
}

KeychainReply run(Operation operation, const QString& service, const QString& account, const QByteArray& data,
                  std::chrono::milliseconds timeLimit)
{
    auto pending = std::make_shared<PendingReply>();
    {
        // Held from the check to the post, so the thread cannot be stopped in between, and two
        // first callers cannot each create one.
        const std::lock_guard guard(g_threadLock);
        if (!QCoreApplication::instance())
            return KeychainReply::failed(QtKeychainStore::noApplicationCode,
                                         QStringLiteral("no application object to run the keychain with"));
        if (!g_thread) {
            g_thread = new QThread;
            g_thread->setObjectName(AppPaths::bundleIdentifier() + QStringLiteral(".keychain"));
            g_context = new QObject;
            g_context->moveToThread(g_thread);
            g_thread->start();
            qAddPostRoutine(stopKeychainThread);
        }
        // Everything is captured by value: the caller may time out and return before this runs.
        QMetaObject::invokeMethod(g_context, [operation, service, account, data, pending] {
            startJob(operation, service, account, data, pending);
        });
    }
    std::unique_lock lock(pending->lock);
    // g_threadLock is free again here, so other callers can post meanwhile. The predicate covers a
    // reply that came before the wait began, as well as spurious wake-ups.
    if (!pending->finishedSignal.wait_for(lock, timeLimit, [&] { return pending->finished; }))
        return KeychainReply::failed(QtKeychainStore::timedOutCode,
                                     QStringLiteral("the secret store did not answer in time"));
    return pending->reply;
}

} // namespace

QtKeychainStore::QtKeychainStore(std::chrono::milliseconds timeLimit)
    : m_timeLimit(timeLimit)
{
}

KeychainReply QtKeychainStore::read(const QString& service, const QString& account)
{
    return run(Operation::Read, service, account, {}, m_timeLimit);
}

KeychainReply QtKeychainStore::write(const QString& service, const QString& account, const QByteArray& data)
{
    return run(Operation::Write, service, account, data, m_timeLimit);
}

KeychainReply QtKeychainStore::remove(const QString& service, const QString& account)
{
    return run(Operation::Remove, service, account, {}, m_timeLimit);
}

} // namespace tolvane
