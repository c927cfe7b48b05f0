#include "net/curl_multi.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>

#include <algorithm>
#include <memory>
#include <mutex>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orvel {

TCurlMulti& TCurlMulti::ForThisThread()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    thread_local QPointer<TCurlMulti> multi;
    if (!multi) {
        auto* made = new TCurlMulti;
        // The window's thread's goes with the application, before Qt's
        // event dispatcher does; another thread's goes with the thread.
        QCoreApplication* app = QCoreApplication::instance();
        if (app && QThread::currentThread() == app->thread()) {
            made->setParent(app);
        } else {
            thread_local std::unique_ptr<TCurlMulti> owned;
            owned.reset(made);
        }
        multi = made;
    }
    return *multi;
}

TCurlMulti::TCurlMulti() : multi_(curl_multi_init())
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { Act(CURL_SOCKET_TIMEOUT, 0); });
    curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &TCurlMulti::SocketCallback);
    curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &TCurlMulti::TimerCallback);
    curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
}

TCurlMulti::~TCurlMulti()
{
    // The transfers still running belong to their owners, who clean them
    // up themselves once this is gone.
    ++depth_;
    for (const auto& [easy, done] : running_)
        curl_multi_remove_handle(multi_, easy);
    for (const auto& [easy, cleaned] : toRemove_) {
        curl_multi_remove_handle(multi_, easy);
        curl_easy_cleanup(easy);
        if (cleaned)
            cleaned();
    }
    for (const auto& [easy, done] : toAdd_)
        curl_easy_cleanup(easy);
    curl_multi_cleanup(multi_);
    --depth_;
}

int TCurlMulti::SocketCallback(CURL*, curl_socket_t socket, int what, void* self, void*)
{
    static_cast<TCurlMulti*>(self)->Watch(socket, what);
    return 0;
}

int TCurlMulti::CloseSocket(void* self, curl_socket_t socket)
{
    static_cast<TCurlMulti*>(self)->idle_.erase(socket);
    return ::close(socket);
}

int TCurlMulti::TimerCallback(CURLM*, long timeoutMs, void* self)
{
    QTimer& timer = static_cast<TCurlMulti*>(self)->timer_;
    if (timeoutMs < 0)
        timer.stop();
    else
        timer.start(static_cast<int>(std::min<long>(timeoutMs, 24L * 3600 * 1000)));
    return 0;
}

void TCurlMulti::Watch(curl_socket_t socket, int what)
{
    // In use again: curl watches it itself.
    if (what != CURL_POLL_REMOVE)
        idle_.erase(socket);
    if (what == CURL_POLL_REMOVE) {
        const auto it = sockets_.find(socket);
        if (it == sockets_.end())
            return;
        // curl closes the socket next; a notifier may be the one whose
        // signal runs now, so it goes from the event loop.
        for (QSocketNotifier* notifier : {it->second.read, it->second.write}) {
            if (notifier) {
                notifier->setEnabled(false);
                notifier->deleteLater();
            }
        }
        sockets_.erase(it);
        return;
    }
    TSocketWatch& watch = sockets_[socket];
    const auto watchFor = [&](QSocketNotifier*& notifier, QSocketNotifier::Type type, bool wanted, int event) {
        if (wanted && !notifier) {
            notifier = new QSocketNotifier(socket, type, this);
            connect(notifier, &QSocketNotifier::activated, this, [this, socket, event] { Act(socket, event); });
        }
        if (notifier)
            notifier->setEnabled(wanted);
    };
    watchFor(watch.read, QSocketNotifier::Read, what == CURL_POLL_IN || what == CURL_POLL_INOUT, CURL_CSELECT_IN);
    watchFor(watch.write, QSocketNotifier::Write, what == CURL_POLL_OUT || what == CURL_POLL_INOUT, CURL_CSELECT_OUT);
}

void TCurlMulti::Add(CURL* easy, std::function<void(CURLcode)> done)
{
    if (depth_ > 0) {
        toAdd_.emplace_back(easy, std::move(done));
        return;
    }
    running_[easy] = std::move(done);
    // The connections it opens tell this object when they close, so that
    // an idle one is known by its socket for as long as it is curl's.
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, &TCurlMulti::CloseSocket);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, this);
    // What a server sent since the last turn of the event loop counts too.
    ShutSpokenIdle();
    ++depth_;
    curl_multi_add_handle(multi_, easy);
    --depth_;
    // The request leaves now, not when the event loop next turns.
    Act(CURL_SOCKET_TIMEOUT, 0);
}

void TCurlMulti::Remove(CURL* easy, std::function<void()> cleaned)
{
    if (!easy)
        return;
    const auto waiting = std::find_if(toAdd_.begin(), toAdd_.end(), [easy](const auto& a) { return a.first == easy; });
    if (waiting != toAdd_.end()) {
        toAdd_.erase(waiting);
    } else if (running_.erase(easy) > 0) {
        if (depth_ > 0) {
            toRemove_.emplace_back(easy, std::move(cleaned));
            return;
        }
        ++depth_;
        curl_multi_remove_handle(multi_, easy);
        --depth_;
    }
    curl_easy_cleanup(easy);
    if (cleaned)
        cleaned();
}

void TCurlMulti::Act(curl_socket_t socket, int events)
{
    // A nested event loop run from inside one of curl's callbacks must not
    // call curl again; curl is asked once it has returned.
    if (depth_ > 0)
        return;
    int running = 0;
    ++depth_;
    curl_multi_socket_action(multi_, socket, events, &running);
    --depth_;
    Settle();
}

void TCurlMulti::Settle()
{
    if (depth_ > 0)
        return;
    const auto removals = std::exchange(toRemove_, {});
    for (const auto& [easy, cleaned] : removals) {
        ++depth_;
        curl_multi_remove_handle(multi_, easy);
        --depth_;
        curl_easy_cleanup(easy);
        if (cleaned)
            cleaned();
    }
    auto adds = std::exchange(toAdd_, {});
    for (auto& [easy, done] : adds)
        Add(easy, std::move(done));

    // Read all that ended before any of it is told: a transfer told of its
    // end may start the next one.
    std::vector<std::pair<CURL*, CURLcode>> ended;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
        if (message->msg == CURLMSG_DONE)
            ended.emplace_back(message->easy_handle, message->data.result);
    }
    for (const auto& [easy, result] : ended) {
        const auto it = running_.find(easy);
        if (it == running_.end())
            continue;
        const std::function<void(CURLcode)> done = std::move(it->second);
        running_.erase(it);
        // The connection curl keeps, if it keeps one.
        curl_socket_t kept = CURL_SOCKET_BAD;
        if (curl_easy_getinfo(easy, CURLINFO_ACTIVESOCKET, &kept) == CURLE_OK && kept != CURL_SOCKET_BAD)
            WatchIdle(kept);
        ++depth_;
        curl_multi_remove_handle(multi_, easy);
        --depth_;
        done(result);
    }
}

void TCurlMulti::WatchIdle(curl_socket_t socket)
{
    auto notifier = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Read);
    // Anything now is no answer to a request: data, or the server's close.
    connect(notifier.get(), &QSocketNotifier::activated, this, [this, socket] { ShutIdle(socket); });
    idle_[socket] = std::move(notifier);
}

void TCurlMulti::ShutSpokenIdle()
{
    std::vector<curl_socket_t> spoken;
    for (const auto& [socket, notifier] : idle_) {
        pollfd ready{socket, POLLIN, 0};
        if (::poll(&ready, 1, 0) > 0)
            spoken.push_back(socket);
    }
    for (const curl_socket_t socket : spoken)
        ShutIdle(socket);
}

void TCurlMulti::ShutIdle(curl_socket_t socket)
{
    const auto it = idle_.find(socket);
    if (it == idle_.end())
        return;
    // Shut first, then drain: what was sent goes, anything after resets the
    // connection, and curl's own check (a read that ends) finds it dead.
    // The socket stays curl's, which closes it.
    ::shutdown(socket, SHUT_RDWR);
    char drained[4096];
    while (::recv(socket, drained, sizeof drained, MSG_DONTWAIT) > 0) {
    }
    // Readable for good now: watched no more. Off at once, as curl may close
    // the socket before the event loop comes round; deleted from the loop, as
    // its signal may be the one that runs.
    it->second->setEnabled(false);
    it->second.release()->deleteLater();
    idle_.erase(it);
}

} // namespace orvel
