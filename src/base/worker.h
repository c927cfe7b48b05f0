#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QtConcurrent/QtConcurrentRun>

#include <functional>
#include <utility>

namespace orvel {

// Runs work on a thread of the global pool, then done(work's result) on
// owner's thread from its event loop; nothing when owner is gone by then.
// work must hold what it uses itself (copies, shared pointers): it may
// outlive owner. The application waits for running work when it ends.
template <typename R, typename Work, typename Done>
void RunOnWorker(QObject* owner, Work&& work, Done&& done)
{
    auto* watcher = new QFutureWatcher<R>(owner);
    QObject::connect(watcher, &QFutureWatcherBase::finished, owner,
                     [watcher, done = std::forward<Done>(done)]() mutable {
                         watcher->deleteLater();
                         done(watcher->result());
                     });
    watcher->setFuture(QtConcurrent::run(std::forward<Work>(work)));
}

} // namespace orvel
