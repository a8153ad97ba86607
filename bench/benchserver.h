#pragma once
// Starts the ZqServer program for a benchmark on a free loopback port over a data folder
// (ZQ_BENCH_SERVER names another build to measure, e.g. an earlier one) and stops it at the end.

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <csignal>
#include <cstdio>

struct BenchServer {
    QProcess proc;
    quint16 port = 0;
    bool start(const QString &dataDir, const QStringList &extraArgs = {})
    {
        proc.setProcessChannelMode(QProcess::MergedChannels);
        const QString program = qEnvironmentVariableIsEmpty("ZQ_BENCH_SERVER")
                                    ? QStringLiteral(ZQ_SERVER_BIN)
                                    : qEnvironmentVariable("ZQ_BENCH_SERVER");
        proc.start(program, QStringList{QStringLiteral("--data"), dataDir, QStringLiteral("--bind"),
                                        QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                                        QStringLiteral("0"), QStringLiteral("--headless")} +
                                extraArgs);
        if (!proc.waitForStarted(10000))
            return false;
        static const QRegularExpression re(QStringLiteral("listening on [^\\s:]+:(\\d+)"));
        QByteArray out;
        QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired() && proc.state() != QProcess::NotRunning) {
            proc.waitForReadyRead(200);
            out += proc.readAll();
            const auto m = re.match(QString::fromUtf8(out));
            if (m.hasMatch()) {
                port = m.captured(1).toUShort();
                return true;
            }
        }
        std::fprintf(stderr, "ZqServer did not start: %s\n", out.constData());
        return false;
    }
    ~BenchServer()
    {
        if (proc.state() != QProcess::NotRunning) {
            ::kill(pid_t(proc.processId()), SIGTERM);
            if (!proc.waitForFinished(10000))
                proc.kill();
        }
    }
};
