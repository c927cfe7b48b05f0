#pragma once

#include <QObject>
#include <QTimer>

#include <curl/curl.h>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class QSocketNotifier;

namespace orvel {

// libcurl's multi interface driven by the running Qt event loop of one
// thread, as curl's own event-loop examples drive it: its socket callback
// sets a pair of socket notifiers, its timer callback one single-shot
// timer, and each of them calls curl_multi_socket_action. curl keeps the
// connections of its transfers for the next request to the same server.
// No multi call is made from inside curl: what a callback's signal asks for
// (a transfer stopped or started meanwhile) is done once curl has returned.
// A kept connection on which the server sends anything before the next
// request is shut, so that curl opens a new one: curl 7.88 would take what
// was sent as the start of the next answer.
class TCurlMulti : public QObject {
    Q_OBJECT
public:
    // The one of the calling thread; made on first use.
    static TCurlMulti& ForThisThread();
    ~TCurlMulti() override;

    // Starts easy at once; done then runs with curl's result once the
    // transfer is over, from the event loop, never from inside curl.
    void Add(CURL* easy, std::function<void(CURLcode)> done);
    // Takes easy off (at once, or as soon as curl returns when it runs
    // now), then cleans it up and runs cleaned; done does not run. An easy
    // never added is just cleaned up.
    void Remove(CURL* easy, std::function<void()> cleaned = {});

private:
    TCurlMulti();
    static int SocketCallback(CURL* easy, curl_socket_t socket, int what, void* self, void* socketData);
    static int TimerCallback(CURLM* multi, long timeoutMs, void* self);
    static int CloseSocket(void* self, curl_socket_t socket);
    void Watch(curl_socket_t socket, int what);
    void Act(curl_socket_t socket, int events);
    // What waited for curl to return, and the transfers it has ended.
    void Settle();
    // socket is a kept connection's, idle until curl polls it again.
    void WatchIdle(curl_socket_t socket);
    // Shuts the idle connections a server has sent on (all of them, or the
    // one of socket).
    void ShutSpokenIdle();
    void ShutIdle(curl_socket_t socket);

    struct TSocketWatch {
        QSocketNotifier* read = nullptr;
        QSocketNotifier* write = nullptr;
    };

    CURLM* multi_ = nullptr;
    QTimer timer_;
    std::unordered_map<curl_socket_t, TSocketWatch> sockets_;
    std::unordered_map<curl_socket_t, std::unique_ptr<QSocketNotifier>> idle_;
    std::unordered_map<CURL*, std::function<void(CURLcode)>> running_;
    std::vector<std::pair<CURL*, std::function<void(CURLcode)>>> toAdd_;
    std::vector<std::pair<CURL*, std::function<void()>>> toRemove_;
    int depth_ = 0;
    bool settling_ = false;
};

} // namespace orvel
