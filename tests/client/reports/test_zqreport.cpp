// ZqReport, the command-line program, run as a program against the test server: its files read
// back equal the window's rows for the same filters; every failure exits non-zero and says why.

#include "client/reports/frmrptckkchz.h"
#include "client/reports/rptmodalview.h"
#include "platform/dataset/clientdataset.h"
#include "platform/office/xlsxreader.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbbuttonedit.h"
#include "reportfixture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

namespace
{

// Outcome of one program run. exitCode stays -1 when the process did not exit normally, so a crash
// or a kill matches no expected code.
struct ProgramRun {
    int exitCode = -1;
    QString out;
    QString err;
};

} // namespace

class ZqReportTest : public ReportTest
{
protected:
    // Starts the ZQ_REPORT_BIN program with the arguments and an environment copied from the
    // test's own. It writes input to the program's standard input and closes it, so a password
    // prompt reads the given line or end of input instead of waiting. It waits up to 60 seconds
    // and returns the exit code with both outputs decoded as UTF-8.
    ProgramRun zqReport(const QStringList &arguments, const QString &password = QString(),
                        bool withPassword = true, const QByteArray &input = {})
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Any inherited ZQ_PASSWORD is removed first, so withPassword=false really leaves it unset
        // and the program must prompt.
        env.remove(QStringLiteral("ZQ_PASSWORD"));
        if (withPassword)
            env.insert(QStringLiteral("ZQ_PASSWORD"), password);
        // The offscreen platform lets the program run where there is no display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(ZQ_REPORT_BIN), arguments);
        EXPECT_TRUE(p.waitForStarted());
        p.write(input);
        p.closeWriteChannel();
        // A timeout fails this expectation, but whatever output was produced is still returned for
        // the failure message.
        EXPECT_TRUE(p.waitForFinished(60000));
        return ProgramRun{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                          QString::fromUtf8(p.readAllStandardOutput()),
                          QString::fromUtf8(p.readAllStandardError())};
    }
    // Tests change entries of this list by position: index 1 is the server, 3 the account, 5 the
    // user, 7 the report, and the last is the output file. Reordering the pairs breaks those
    // tests.
    QStringList common(const QString &out) const
    {
        return {QStringLiteral("--server"),
                server()->host() + QLatin1Char(':') + QString::number(server()->port()),
                QStringLiteral("--account"),
                QStringLiteral("001"),
                QStringLiteral("--user"),
                QStringLiteral("SYS"),
                QStringLiteral("--report"),
                QStringLiteral("mnuBbCkkcHz"),
                QStringLiteral("--from"),
                QStringLiteral("2026-02-01"),
                QStringLiteral("--to"),
                QStringLiteral("2026-02-28"),
                QStringLiteral("--out"),
                out};
    }
    // The window's rows (as shown) and footer for the February stock summary of the category.
    QList<QStringList> windowRows(bool oneWarehouse)
    {
        // Builds the same report in its window with the February dates and the test category, so
        // the program's files can be compared with what a user would see.
        zq::reports::RptModalView view(std::make_unique<zq::reports::TFrmRPTCkkcHz>());
        view.findChild<QDateEdit *>(QStringLiteral("dtpBegin"))->setDate(QDate(2026, 2, 1));
        view.findChild<QDateEdit *>(QStringLiteral("dtpEnd"))->setDate(QDate(2026, 2, 28));
        auto *category = view.findChild<QComboBox *>(QStringLiteral("CombItemType"));
        category->showPopup();
        category->hidePopup();
        category->setCurrentIndex(category->findText(QStringLiteral("报表测试类")));
        if (oneWarehouse) {
            // The warehouse filter is set on the report part with its text and hint. The edit
            // widget is given the same text and hint as well.
            view.part().setFilter(QStringLiteral("RzButtonEdit_Stock"), QStringLiteral("报表仓一"),
                                  QStringLiteral("(9901)"));
            auto *stock = view.findChild<QWidget *>(QStringLiteral("RzButtonEdit_Stock"));
            stock->setToolTip(QStringLiteral("(9901)"));
            static_cast<zq::widgets::DbButtonEdit *>(stock)->setText(QStringLiteral("报表仓一"));
        }
        view.runReport();
        zq::widgets::DataGrid *grid = view.grid();
        QList<QStringList> rows;
        QStringList titles;
        // The first row holds the column titles, with the lines of a multi-line title joined by
        // spaces. The data rows follow as displayed text, and the footer comes last, so the list
        // has two more entries than the grid has records.
        for (int c = 0; c < grid->columnCount(); ++c)
            titles << grid->gridModel()->titleLines(c).join(QLatin1Char(' '));
        rows << titles;
        for (int r = 0; r < grid->dataSet()->recordCount(); ++r) {
            QStringList row;
            for (int c = 0; c < grid->columnCount(); ++c)
                row << grid->model()->index(r, c).data().toString();
            rows << row;
        }
        QStringList footer;
        for (int c = 0; c < grid->columnCount(); ++c)
            footer << grid->footerText(c);
        rows << footer;
        return rows;
    }
    QTemporaryDir m_files;
};

TEST_F(ZqReportTest, ListsTheReportsAndTheirFilters)
{
    // Each listed report is expected as its name, a tab, its title, a tab and its filter names
    // separated by commas.
    const ProgramRun run = zqReport({QStringLiteral("--list")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(
        run.out.contains(QStringLiteral("mnuBbCkkcHz\t库存总帐\tCombItemType, CombItem, RzButtonEdit_Stock")))
        << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("mnuYgxxfx")));
}

TEST_F(ZqReportTest, WorkbookAndCsvHoldTheWindowsRows)
{
    for (const bool oneWarehouse : {false, true}) {
        SCOPED_TRACE(oneWarehouse ? "one warehouse" : "all warehouses");
        const QList<QStringList> expected = windowRows(oneWarehouse);
        // Five rows are three records plus title and footer; with one warehouse the report has two
        // records.
        ASSERT_EQ(expected.size(), oneWarehouse ? 4 : 5);
        QStringList filters = {QStringLiteral("--filter"), QStringLiteral("CombItemType=报表测试类")};
        if (oneWarehouse)
            filters << QStringLiteral("--filter") << QStringLiteral("RzButtonEdit_Stock=报表仓一");

        const QString xlsx = m_files.filePath(QStringLiteral("stock.xlsx"));
        ProgramRun run = zqReport(common(xlsx) + filters);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        zq::office::XlsxReader reader;
        ASSERT_TRUE(reader.open(xlsx)) << reader.error().toStdString();
        ASSERT_EQ(reader.rowCount(), expected.size());
        for (int r = 0; r < expected.size(); ++r) {
            for (int c = 0; c < expected.at(r).size(); ++c) {
                const QVariant v = reader.cell(r, c);
                const QString shown = expected.at(r).at(c);
                // The workbook keeps numbers as doubles while the window shows them with thousands
                // separators. The commas are removed before comparing, so "1,234.50" is compared
                // as 1234.5. Every other cell is compared as text.
                if (v.typeId() == QMetaType::Double)
                    EXPECT_DOUBLE_EQ(v.toDouble(), QString(shown).remove(QLatin1Char(',')).toDouble())
                        << r << "," << c;
                else
                    EXPECT_EQ(v.toString(), shown) << r << "," << c;
            }
        }

        const QString csv = m_files.filePath(QStringLiteral("stock.csv"));
        run = zqReport(common(csv) + filters);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        QFile file(csv);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Lines may end in CRLF or LF, and empty lines are dropped. Each non-empty shown cell need
        // only appear somewhere in its line, so CSV quoting and separators are not checked here.
        QStringList lines = QString::fromUtf8(file.readAll())
                                .split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), expected.size());
        for (int r = 0; r < expected.size(); ++r) {
            for (const QString &cell : expected.at(r)) {
                if (!cell.isEmpty()) {
                    EXPECT_TRUE(lines.at(r).contains(cell))
                        << lines.at(r).toStdString() << " lacks " << cell.toStdString();
                }
            }
        }
    }
}

TEST_F(ZqReportTest, ThePasswordComesFromTheEnvironmentOrThePrompt)
{
    const QString out = m_files.filePath(QStringLiteral("p.csv"));
    // No ZQ_PASSWORD: asked on the prompt (SYS of the demo set has an empty password).
    ProgramRun run = zqReport(common(out), QString(), false, QByteArray("\n"));
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("密码")));
    // A wrong password is refused with the server's reason, and nothing is written.
    QFile::remove(out);
    run = zqReport(common(out), QStringLiteral("wrong"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(run.err.isEmpty());
    EXPECT_FALSE(QFile::exists(out));
    // Never on the command line.
    run = zqReport(common(out) + QStringList{QStringLiteral("--password"), QStringLiteral("x")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(QStringLiteral("ZQ_PASSWORD")));
}

TEST_F(ZqReportTest, EveryMistakeExitsNonZeroWithAClearMessage)
{
    const QString out = m_files.filePath(QStringLiteral("m.xlsx"));
    // Port 1 on the test server's host stands for a place where no report server answers.
    const QString port = server()->host() + QStringLiteral(":1");
    struct Case {
        const char *name;
        QStringList arguments;
        int exitCode;
        QString says;
    };
    QStringList wrongServer = common(out);
    wrongServer[1] = port;
    QStringList wrongAccount = common(out);
    wrongAccount[3] = QStringLiteral("999");
    QStringList unknownReport = common(out);
    unknownReport[7] = QStringLiteral("mnuNoSuch");
    // In these cases exit code 2 goes with mistakes in the arguments themselves. Code 1 goes with
    // what is found only on the server or the file system: an unknown warehouse or category, no
    // server, a missing account set, an unwritable file.
    const QList<Case> cases = {
        {"no arguments", {}, 2, QStringLiteral("缺少参数")},
        {"unknown report", unknownReport, 2, QStringLiteral("没有这个报表")},
        {"bad date", common(out) + QStringList{"--from", "2026-02-30"}, 2, QStringLiteral("日期无效")},
        {"from after to", common(out) + QStringList{"--from", "2026-03-01"}, 2,
         QStringLiteral("开始日期晚于结束日期")},
        {"unknown filter", common(out) + QStringList{"--filter", "CombKH=x"}, 2,
         QStringLiteral("没有过滤条件")},
        {"filter without value", common(out) + QStringList{"--filter", "CombItem"}, 2,
         QStringLiteral("名称=值")},
        {"unknown warehouse", common(out) + QStringList{"--filter", "RzButtonEdit_Stock=没有的仓库"}, 1,
         QStringLiteral("没有“没有的仓库”")},
        {"unknown category", common(out) + QStringList{"--filter", "CombItemType=没有的类别"}, 1,
         QStringLiteral("没有这个货品类别")},
        {"other file type", common(m_files.filePath(QStringLiteral("x.pdf"))), 2, QStringLiteral(".xlsx")},
        {"no server there", wrongServer, 1, QString()},
        {"no such account set", wrongAccount, 1, QStringLiteral("999")},
        {"unwritable file", common(QStringLiteral("/nonexistent-folder/x.xlsx")), 1,
         QStringLiteral("不能写文件")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = zqReport(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        // Every message is expected at the start of a line with the program's prefix, even when
        // other output comes before it.
        EXPECT_TRUE(run.err.contains(QRegularExpression(QStringLiteral("(^|\n)ZqReport: "))))
            << run.err.toStdString();
        if (!c.says.isEmpty()) {
            EXPECT_TRUE(run.err.contains(c.says)) << run.err.toStdString();
        }
        // The same m.xlsx path is the output in most cases, so this checks that no refused run
        // leaves a file.
        EXPECT_FALSE(QFile::exists(out));
    }
}

TEST_F(ZqReportTest, AUserRunsOnlyTheReportsTheirGroupMayOpen)
{
    // XS01 of the demo's sales group holds the stock summary but not the employee analysis.
    QStringList arguments = common(m_files.filePath(QStringLiteral("u.csv")));
    // Index 5 of common() is the user, so this run is made as XS01.
    arguments[5] = QStringLiteral("XS01");
    ProgramRun run = zqReport(arguments);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Index 7 is the report. A fresh output name makes the check below refer only to the refused
    // run.
    arguments[7] = QStringLiteral("mnuYgxxfx");
    arguments.last() = m_files.filePath(QStringLiteral("y.csv"));
    run = zqReport(arguments);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("用户 XS01 没有使用报表 mnuYgxxfx 的权限")))
        << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(m_files.filePath(QStringLiteral("y.csv"))));
}
