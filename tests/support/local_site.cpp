/*
 * Runs a Python web server as a child process for as long as the object lives. The constructor
 * blocks until the server has printed its port; if it cannot start or prints none, port_ stays 0
 * and IsRunning() is false.
 */
#include "local_site.h"

#include <QTcpServer>

TLocalSite::TLocalSite(const QStringList& arguments)
{
    const qsizetype host = arguments.indexOf(QStringLiteral("--host"));
    // value() gives an empty string when --host is the last argument, so ipv6_ stays false.
    ipv6_ = host >= 0 && arguments.value(host + 1).contains(QLatin1Char(':'));
    process_.setProgram(QStringLiteral("python3"));
    process_.setArguments(QStringList{QStringLiteral(ORVEL_SITE_SCRIPT), QStringLiteral("--port"), QStringLiteral("0"),
                                      QStringLiteral("--max-seconds"), QStringLiteral("600")} +
                          arguments);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start();
    if (!process_.waitForStarted(10000))
        return;
    // The server's first line is "PORT <n>".
    while (process_.waitForReadyRead(10000)) {
        // A read may bring only part of the line, so wait for a whole one; "PORT 8123" then gives
        // 8123.
        if (process_.canReadLine()) {
            const QByteArray line = process_.readLine().trimmed();
            if (line.startsWith("PORT "))
                port_ = line.mid(5).toInt();
            break;
        }
    }
}

TLocalSite::~TLocalSite()
{
    process_.kill();
    process_.waitForFinished(5000);
}

std::string TLocalSite::BaseUrl() const
{
    return (ipv6_ ? "http://[::1]:" : "http://127.0.0.1:") + std::to_string(port_) + "/";
}

int TLocalSite::UnusedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort(); // free again once the server is gone
}
