// Long calls over the wire: a backup or restore of a big account set reports its progress and
// can be cancelled; a cancel ends it cleanly on both sides and the session goes on.
#include "platform/remote/remoteconnection.h"
#include "support/bigaccount.h"
#include "support/login.h"
#include "support/serverfixture.h"
#include "wire/framereader.h"
#include "wire/protocol.h"

#include <QCborStreamReader>
#include <QCborStreamWriter>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

using zq::remote::RemoteConnection;
using zq::wire::RemoteError;
namespace proto = zq::wire;

namespace
{

// Big enough that a backup takes dozens of steps of the copy.
constexpr int kAccountMegabytes = 48;

class LongCallTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = std::make_unique<QTemporaryDir>();
        zq::test::makeBigAccount(s_dir->path(), kAccountMegabytes);
        s_server = std::make_unique<zq::test::TestServer>();
        ASSERT_TRUE(s_server->start({}, s_dir->path())) << s_server->error().toStdString();
    }
    static void TearDownTestSuite()
    {
        s_server.reset();
        s_dir.reset();
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_server);
        ASSERT_TRUE(s_server->isRunning()) << s_server->output().toStdString();
    }

    static void login(RemoteConnection &c)
    {
        c.connectTo(s_server->host(), s_server->port(), QStringLiteral("datas"));
        ASSERT_EQ(zq::test::bindAndLogin(c), 0);
    }
    static QString backupDir() { return s_dir->path() + QStringLiteral("/Backup"); }
    // Every file of the backup folder (journal files of a half-made copy included).
    static QStringList backupFiles() { return QDir(backupDir()).entryList(QDir::Files, QDir::Name); }

    static std::unique_ptr<QTemporaryDir> s_dir;
    static std::unique_ptr<zq::test::TestServer> s_server;
};
std::unique_ptr<QTemporaryDir> LongCallTest::s_dir;
std::unique_ptr<zq::test::TestServer> LongCallTest::s_server;

// What the reports of one call looked like.
struct Reports {
    QList<proto::Progress> all;
    void expectGrowingTo(qint64 finalTotal) const
    {
        ASSERT_GE(all.size(), 8) << "a big copy reports many steps";
        const qint64 total = all.first().total;
        EXPECT_GT(total, 0);
        for (qsizetype i = 0; i < all.size(); ++i) {
            EXPECT_EQ(all[i].total, total) << "report " << i;
            EXPECT_FALSE(all[i].text.isEmpty());
            if (i > 0) {
                EXPECT_GT(all[i].done, all[i - 1].done) << "report " << i;
            }
        }
        EXPECT_EQ(all.last().done, total);
        if (finalTotal > 0) {
            EXPECT_EQ(total, finalTotal);
        }
    }
};

TEST_F(LongCallTest, BackupReportsGrowingProgressThenItsFile)
{
    RemoteConnection c;
    login(c);
    Reports reports;
    const QString file = c.call(QStringLiteral("BackupAccount"), {}, [&](const proto::Progress &p) {
                              EXPECT_TRUE(c.isLongCallRunning());
                              reports.all << p;
                          }).toString();
    EXPECT_FALSE(c.isLongCallRunning());
    reports.expectGrowingTo(0);
    EXPECT_TRUE(reports.all.first().text.contains(QStringLiteral("001")))
        << reports.all.first().text.toStdString();
    const QFileInfo made(backupDir() + u'/' + file);
    ASSERT_TRUE(made.isFile()) << file.toStdString();
    EXPECT_GT(made.size(), qint64(kAccountMegabytes - 1) * 1024 * 1024);
    // The same call without a listener, as an older client makes it, sees no progress frames.
    const QString again = c.call(QStringLiteral("BackupAccount")).toString();
    EXPECT_NE(again, file);
    EXPECT_TRUE(QFileInfo::exists(backupDir() + u'/' + again));
}

// A cancel midway, by the client's cancel() or by an exception out of its progress handler,
// ends the call with the cancelled refusal, leaves no part of the backup, and the session (both
// of its connections) answers the next calls; a backup after it succeeds.
TEST_F(LongCallTest, CancelledBackupLeavesNothingAndTheSessionGoesOn)
{
    RemoteConnection c;
    login(c);
    RemoteConnection report;
    report.connectTo(s_server->host(), s_server->port(), QStringLiteral("DatasBb"), c.sessionToken());
    struct HandlerFailure {
    };
    const struct {
        const char *name;
        bool throwFromHandler;
    } cases[] = {{"cancel()", false}, {"handler throws", true}};
    for (const auto &cs : cases) {
        SCOPED_TRACE(cs.name);
        const QStringList before = backupFiles();
        int reportsSeen = 0;
        bool refused = false;
        try {
            c.call(QStringLiteral("BackupAccount"), {}, [&](const proto::Progress &) {
                if (++reportsSeen == 2) {
                    if (cs.throwFromHandler)
                        throw HandlerFailure{};
                    c.cancel();
                    c.cancel(); // a second ask changes nothing
                }
            });
        } catch (const RemoteError &e) {
            EXPECT_FALSE(cs.throwFromHandler);
            EXPECT_EQ(e.code(), proto::ErrorCode::Cancelled);
            EXPECT_EQ(e.message(), proto::cancelledMessage());
            refused = true;
        } catch (const HandlerFailure &) {
            EXPECT_TRUE(cs.throwFromHandler);
            refused = true;
        }
        EXPECT_TRUE(refused) << "the copy ended before the cancel reached the server";
        EXPECT_GE(reportsSeen, 2);
        EXPECT_FALSE(c.isLongCallRunning());
        EXPECT_EQ(backupFiles(), before);
        EXPECT_TRUE(c.isConnected());
        EXPECT_FALSE(c.call(QStringLiteral("GetServerDate")).toString().isEmpty());
        EXPECT_FALSE(report.call(QStringLiteral("GetServerDate")).toString().isEmpty());
    }
    // cancel() with nothing running does nothing.
    c.cancel();
    const QString file =
        c.call(QStringLiteral("BackupAccount"), {}, [](const proto::Progress &) {}).toString();
    EXPECT_TRUE(QFileInfo::exists(backupDir() + u'/' + file));
}

// Restoring a backup reports the bytes copied; cancelled, it leaves neither the new account
// set's folder nor its registry row, and the same number can be restored afterwards.
TEST_F(LongCallTest, RestoreReportsProgressAndCancelsCleanly)
{
    RemoteConnection c;
    login(c);
    const QString file = c.call(QStringLiteral("BackupAccount")).toString();
    const qint64 size = QFileInfo(backupDir() + u'/' + file).size();
    const QString target = s_dir->path() + QStringLiteral("/071");
    const auto registered = [&] {
        zq::storage::Connection reg(s_dir->path() + QStringLiteral("/ZqSys.db"));
        return !reg.scalar(QStringLiteral("SELECT 1 FROM Act_ZQSys WHERE AccountNo = '071'")).isNull();
    };

    bool refused = false;
    try {
        c.call(QStringLiteral("RestoreAccount"), {file, QStringLiteral("071"), QStringLiteral("恢复")},
               [&](const proto::Progress &p) {
                   if (p.done >= 3 * 1024 * 1024)
                       c.cancel();
               });
    } catch (const RemoteError &e) {
        EXPECT_EQ(e.code(), proto::ErrorCode::Cancelled);
        EXPECT_EQ(e.message(), proto::cancelledMessage());
        refused = true;
    }
    EXPECT_TRUE(refused);
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_FALSE(registered());

    Reports reports;
    c.call(QStringLiteral("RestoreAccount"), {file, QStringLiteral("071"), QStringLiteral("恢复")},
           [&](const proto::Progress &p) { reports.all << p; });
    reports.expectGrowingTo(size);
    EXPECT_EQ(QFileInfo(target + QStringLiteral("/ZqData.db")).size(), size);
    EXPECT_TRUE(registered());
}

// The frames as they travel: progress frames only for a request that asked, a cancel that
// names a finished request gets no answer, and a client that goes away in the middle of a
// backup leaves no partial file.
TEST_F(LongCallTest, FramesOnTheWire)
{
    QTcpSocket s;
    s.connectToHost(s_server->host(), s_server->port());
    ASSERT_TRUE(s.waitForConnected(10000));
    proto::FrameReader reader;
    const auto nextFrame = [&] {
        QByteArray body;
        QDeadlineTimer deadline(30000);
        while (reader.next(&body) != proto::FrameReader::Status::Frame) {
            if (s.bytesAvailable() > 0) {
                reader.append(s.readAll());
                continue;
            }
            if (s.state() != QAbstractSocket::ConnectedState || deadline.hasExpired())
                return QByteArray();
            s.waitForReadyRead(100);
        }
        return body;
    };
    const auto call = [&](qint64 id, const QString &method, const QVariantList &args, bool progress) {
        s.write(proto::encodeRequest(
            id, QStringLiteral("call"),
            [&](QCborStreamWriter &w) {
                w.append(QLatin1StringView("method"));
                w.append(QStringView(method));
                w.append(QLatin1StringView("args"));
                proto::writeValue(w, args);
            },
            progress));
        s.flush();
    };
    proto::ErrorCode lastCode = proto::ErrorCode::Failed;
    // The answer to id (progress frames before it counted); fails on anything else.
    const auto answer = [&](qint64 id, int *progressFrames, QString *error) {
        *progressFrames = 0;
        for (;;) {
            const QByteArray body = nextFrame();
            if (body.isEmpty())
                return QVariant(QStringLiteral("<closed>"));
            qint64 got = -1;
            proto::Progress p;
            if (proto::decodeProgress(body, &got, &p)) {
                EXPECT_EQ(got, id);
                ++*progressFrames;
                continue;
            }
            QVariant result;
            error->clear();
            proto::decodeAnswer(
                body, &got, error, [&](QCborStreamReader &r) { result = proto::readValue(r); }, &lastCode);
            EXPECT_EQ(got, id);
            return result;
        }
    };

    s.write(proto::encodeRequest(1, QStringLiteral("hello"), [](QCborStreamWriter &w) {
        w.append(QLatin1StringView("class"));
        w.append(QLatin1StringView("datas"));
    }));
    int frames = 0;
    QString error;
    EXPECT_TRUE(answer(1, &frames, &error).toMap().value(QStringLiteral("cancel")).toBool());
    call(2, QStringLiteral("ConnectAct"), {QString(), QStringLiteral("001"), QString(), QString()}, false);
    answer(2, &frames, &error);
    call(3, QStringLiteral("Login"), {QStringLiteral("SYS"), QString()}, false);
    answer(3, &frames, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();

    call(4, QStringLiteral("BackupAccount"), {}, false);
    EXPECT_TRUE(answer(4, &frames, &error).toString().endsWith(QStringLiteral("_ZqData.db")));
    EXPECT_EQ(frames, 0) << "no progress frames unless asked for";
    call(5, QStringLiteral("BackupAccount"), {}, true);
    EXPECT_TRUE(answer(5, &frames, &error).toString().endsWith(QStringLiteral("_ZqData.db")));
    EXPECT_GE(frames, 8);

    // Late: request 5 has ended. The cancel is dropped without an answer; the next request's
    // answer is the next frame.
    s.write(proto::encodeCancel(5));
    call(6, QStringLiteral("GetServerDate"), {}, true);
    EXPECT_FALSE(answer(6, &frames, &error).toString().isEmpty());
    EXPECT_EQ(frames, 0);

    // A request sent behind a long call is served after it, in order.
    call(7, QStringLiteral("BackupAccount"), {}, true);
    call(8, QStringLiteral("GetServerDate"), {}, false);
    s.write(proto::encodeCancel(7));
    s.flush();
    answer(7, &frames, &error);
    EXPECT_EQ(error, proto::cancelledMessage());
    EXPECT_EQ(lastCode, proto::ErrorCode::Cancelled);
    EXPECT_FALSE(answer(8, &frames, &error).toString().isEmpty());
    EXPECT_TRUE(error.isEmpty());

    // Gone in the middle: the server stops copying and removes what it made.
    const QStringList before = backupFiles();
    call(9, QStringLiteral("BackupAccount"), {}, true);
    qint64 got = -1;
    proto::Progress p;
    ASSERT_TRUE(proto::decodeProgress(nextFrame(), &got, &p));
    s.abort();
    QDeadlineTimer deadline(20000);
    while (backupFiles() != before && !deadline.hasExpired())
        QThread::msleep(20);
    EXPECT_EQ(backupFiles(), before);
    // The server is still there for others.
    RemoteConnection c;
    login(c);
    EXPECT_FALSE(c.call(QStringLiteral("GetServerDate")).toString().isEmpty());
}

// Another call on the connection while a long call waits is refused and changes nothing; the
// long call ends as it would have.
TEST_F(LongCallTest, CallsDuringALongCallAreRefused)
{
    RemoteConnection c;
    login(c);
    int refusals = 0;
    const QString file = c.call(QStringLiteral("BackupAccount"), {}, [&](const proto::Progress &) {
                              try {
                                  c.call(QStringLiteral("GetServerDate"));
                              } catch (const RemoteError &e) {
                                  EXPECT_EQ(e.code(), proto::ErrorCode::Busy);
                                  EXPECT_TRUE(e.message().contains(QStringLiteral("连接正忙"))) << e.what();
                                  ++refusals;
                              }
                          }).toString();
    EXPECT_GT(refusals, 0);
    EXPECT_TRUE(QFileInfo::exists(backupDir() + u'/' + file));
    EXPECT_FALSE(c.call(QStringLiteral("GetServerDate")).toString().isEmpty());
}

} // namespace
