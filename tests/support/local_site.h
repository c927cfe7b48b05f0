#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <string>

// The local copy of the catalogue site (tools/site/serve.py), started on a
// free port for one test and stopped with it.
class TLocalSite {
public:
    explicit TLocalSite(const QStringList& arguments = {});
    ~TLocalSite();
    TLocalSite(const TLocalSite&) = delete;
    TLocalSite& operator=(const TLocalSite&) = delete;

    bool IsRunning() const { return port_ > 0; }
    int Port() const { return port_; }
    // "http://127.0.0.1:<port>/", or "http://[::1]:<port>/" for a site
    // started with "--host ::1".
    std::string BaseUrl() const;

    // A port on which nothing listens.
    static int UnusedPort();

private:
    QProcess process_;
    int port_ = 0;
    bool ipv6_ = false;
};
