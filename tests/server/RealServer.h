#pragma once

#include <QProcess>
#include <QStringList>

// The xingjian-server program in a process of its own on ports the system picks, for what
// only a real process shows: signals, kill -9, other users' permissions.
class RealServer {
  public:
    ~RealServer();

    // Starts it over the folder (through `wrapper` when given, e.g. unshare) and waits for its
    // ready line; false when it did not come (the reason is in output()).
    bool start(const QString& data, const QStringList& extra = {}, const QStringList& wrapper = {});
    void signal(int number);
    bool waitForExit();
    QString output();

    quint16 tcpPort() const { return tcp_; }
    quint16 httpPort() const { return http_; }
    quint16 webPort() const { return web_; }
    QProcess& process() { return process_; }

  private:
    QProcess process_;
    QByteArray out_;
    quint16 tcp_ = 0, http_ = 0, web_ = 0;
};
