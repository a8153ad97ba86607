// The grid export: every file type from a grid over the demo's item list read from a real
// server, the save dialog's types and the extension rule, and the refusals.
#include "platform/office/xlsxreader.h"
#include "platform/remote/remoteconnection.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/gridexport.h"
#include "platform/widgets/messageservice.h"
#include "support/serverfixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

using zq::dataset::ClientDataSet;
using zq::widgets::DataGrid;
using zq::widgets::ExportFormat;
using zq::widgets::FooterKind;

namespace
{

// Used as the sheet name, the HTML title and the save dialog's starting file name.
const QString kTitle = QStringLiteral("货品资料");
// A name that needs quoting in every format.
const QString kAwkwardName = QStringLiteral("钢板, \"特级\" <A&B>\n第二行");

// A single demo server and connection serve the whole suite. Each test gets a fresh dataset and
// grid over them, plus a scripted message service whose shown messages the tests inspect.
class GridExportTest : public ::testing::Test
{
protected:
    // Runs once before the first test. ConnectAct must return 0 before Login is called. Login's
    // result is not checked.
    static void SetUpTestSuite()
    {
        s_server = std::make_unique<zq::test::TestServer>();
        ASSERT_TRUE(s_server->start({QStringLiteral("--demo")})) << s_server->error().toStdString();
        s_connection = std::make_unique<zq::remote::RemoteConnection>();
        s_connection->connectTo(s_server->host(), s_server->port(), QStringLiteral("datas"));
        ASSERT_EQ(
            s_connection
                ->call(QStringLiteral("ConnectAct"), {QString(), QStringLiteral("001"), QString(), QString()})
                .toInt(),
            0);
        s_connection->call(QStringLiteral("Login"), {QStringLiteral("SYS"), QString()});
    }
    static void TearDownTestSuite()
    {
        // The connection goes first, while the server it talks to is still running.
        s_connection.reset();
        s_server.reset();
    }

    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Scripted messages keep any message from blocking a test and record what would have been
        // shown.
        zq::widgets::messages().reset();
        zq::widgets::messages().setScripted(true);
        m_ds = std::make_unique<ClientDataSet>(QStringLiteral("Hp"));
        m_ds->setConnection(s_connection.get());
        m_ds->setProviderName(QStringLiteral("pHp"));
        m_ds->setPacketRecords(7); // the export must fetch the rows not yet read
        m_ds->open();
        // The grid shows JJ with two decimals, e.g. 4.80. The workbook gets the equivalent number
        // format "#,##0.00".
        m_ds->fieldByName(QStringLiteral("JJ")).setDisplayFormat(QStringLiteral("#,0.00"));
        m_grid = std::make_unique<DataGrid>();
        m_grid->setDataSet(m_ds.get());
        m_grid->addColumn(QStringLiteral("BH"), QStringLiteral("货品编号"), 80);
        m_grid->addColumn(QStringLiteral("PM"), QStringLiteral("货品名称"), 160);
        m_grid->addColumn(QStringLiteral("GG"), QStringLiteral("规格"), 100);
        // In the workbook, CSV and text the bar becomes a space; in HTML it becomes <br>.
        m_grid->addColumn(QStringLiteral("JJ"), QStringLiteral("价格|采购价"), 80);
        m_grid->addColumn(QStringLiteral("aHPLBMC"), QStringLiteral("类别"), 100);
        m_grid->addColumn(QStringLiteral("ITMP"), QStringLiteral("次数"), 40);
        // Column indexes stay grid indexes after this, so footer column 3 (JJ) is exported as
        // column 2 of the five.
        m_grid->setColumnVisible(2, false); // a hidden column is not exported
        m_grid->setFooterVisible(true);
        m_grid->setColumnFooter(0, FooterKind::Text, QStringLiteral("合计"));
        m_grid->setColumnFooter(3, FooterKind::Sum);
        // An empty hook and the default threshold are set on each test's entry and exit, because
        // both are process-wide settings that a test can change.
        zq::widgets::setSaveDialogHook({});
        zq::widgets::setExportProgressThreshold(2000);
    }
    void TearDown() override
    {
        zq::widgets::setSaveDialogHook({});
        zq::widgets::setExportProgressThreshold(2000);
        zq::widgets::messages().reset();
    }

    // Every row, read the way the export must read it (all packets).
    int allRows()
    {
        m_ds->fetchAll();
        return m_ds->recordCount();
    }
    // Changes the first item's name in the dataset only (nothing is sent to the server).
    void giveFirstRowAnAwkwardName()
    {
        m_ds->first();
        m_ds->edit();
        m_ds->fieldByName(QStringLiteral("PM")).setAsString(kAwkwardName);
        m_ds->post();
    }
    QByteArray read(const QString &file)
    {
        QFile f(file);
        // An unreadable file gives empty bytes, so the startsWith checks fail instead of the test
        // stopping.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static std::unique_ptr<zq::test::TestServer> s_server;
    static std::unique_ptr<zq::remote::RemoteConnection> s_connection;
    QTemporaryDir m_dir;
    std::unique_ptr<ClientDataSet> m_ds;
    std::unique_ptr<DataGrid> m_grid;
};

std::unique_ptr<zq::test::TestServer> GridExportTest::s_server;
std::unique_ptr<zq::remote::RemoteConnection> GridExportTest::s_connection;

} // namespace

TEST_F(GridExportTest, WorkbookHoldsAllRowsVisibleColumnsAndNumbersAsNumbers)
{
    // With packets of 7 rows the list is not fully read yet, so the export itself has to fetch the
    // rest.
    ASSERT_FALSE(m_ds->allFetched());
    const QString file = m_dir.filePath(QStringLiteral("货品.xlsx"));
    QString error;
    ASSERT_TRUE(zq::widgets::writeGrid(*m_grid, ExportFormat::Excel, file, kTitle, &error))
        << error.toStdString();
    // The rows are counted only after the export, so the count cannot come from anything read
    // before it.
    const int rows = allRows();
    ASSERT_GT(rows, 20);

    zq::office::XlsxReader r;
    ASSERT_TRUE(r.open(file)) << r.error().toStdString();
    EXPECT_EQ(r.sheetNames(), QStringList{kTitle});
    EXPECT_EQ(r.columnCount(), 5);     // GG is hidden
    // One title row, then the data rows, then one footer row.
    EXPECT_EQ(r.rowCount(), rows + 2); // titles, rows, footer
    const QStringList titles{QStringLiteral("货品编号"), QStringLiteral("货品名称"),
                             QStringLiteral("价格 采购价"), QStringLiteral("类别"), QStringLiteral("次数")};
    for (int c = 0; c < titles.size(); ++c)
        EXPECT_EQ(r.cell(0, c).toString(), titles.at(c));
    double sum = 0;
    // Each dataset row is compared with the sheet row below it. setCurrentRow moves the record
    // that fieldByName reads.
    for (int row = 0; row < rows; ++row) {
        m_ds->setCurrentRow(row);
        EXPECT_EQ(r.cell(row + 1, 0).toString(), m_ds->fieldByName(QStringLiteral("BH")).asString());
        EXPECT_EQ(r.cell(row + 1, 1).toString(), m_ds->fieldByName(QStringLiteral("PM")).asString());
        const QVariant price = r.cell(row + 1, 2);
        // The price must be stored as a number, not as the displayed text.
        EXPECT_EQ(price.typeId(), QMetaType::Double) << row;
        EXPECT_DOUBLE_EQ(price.toDouble(), m_ds->fieldByName(QStringLiteral("JJ")).asFloat()) << row;
        EXPECT_EQ(r.numberFormat(row + 1, 2), QStringLiteral("#,##0.00"));
        EXPECT_EQ(r.cell(row + 1, 3).toString(), m_ds->fieldByName(QStringLiteral("aHPLBMC")).asString());
        EXPECT_EQ(r.cell(row + 1, 4).typeId(), QMetaType::Double);
        sum += m_ds->fieldByName(QStringLiteral("JJ")).asFloat();
    }
    // The footer's text goes in column 0, and the sum of JJ goes in column 2, JJ's exported
    // position.
    EXPECT_EQ(r.cell(rows + 1, 0).toString(), QStringLiteral("合计"));
    EXPECT_EQ(r.cell(rows + 1, 2).typeId(), QMetaType::Double);
    // The sum is compared to half a cent, since the footer is a rounded two-decimal value.
    EXPECT_NEAR(r.cell(rows + 1, 2).toDouble(), sum, 0.005);
    EXPECT_EQ(r.cell(1, 0).toString(), QStringLiteral("A001")); // the list's order
    EXPECT_EQ(r.cell(1, 1).toString(), QStringLiteral("冷轧钢板"));
}

TEST_F(GridExportTest, TextFormatsHoldEveryRowWithQuotingAndChinese)
{
    // Done before allRows, so the edited first row is part of every file.
    giveFirstRowAnAwkwardName();
    const int rows = allRows();
    // Excel is left out here; the switch still names it so that every format has a branch.
    struct Case {
        ExportFormat format;
        const char *name;
    } cases[] = {{ExportFormat::Csv, "a.csv"},
                 {ExportFormat::Text, "a.txt"},
                 {ExportFormat::Html, "a.htm"},
                 {ExportFormat::Rtf, "a.rtf"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = m_dir.filePath(QString::fromLatin1(c.name));
        QString error;
        ASSERT_TRUE(zq::widgets::writeGrid(*m_grid, c.format, file, kTitle, &error)) << error.toStdString();
        const QByteArray bytes = read(file);
        const QString text = QString::fromUtf8(bytes);
        switch (c.format) {
        case ExportFormat::Csv: {
            EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << "UTF-8 byte-order mark";
            EXPECT_TRUE(QString::fromUtf8(bytes.mid(3))
                            .startsWith(QStringLiteral("货品编号,货品名称,价格 采购价,类别,次数\r\n")));
            // A field holding a comma, quote or newline is wrapped in quotes and its quotes are
            // doubled. The newline stays inside the quoted field.
            EXPECT_TRUE(text.contains(QStringLiteral("A001,\"钢板, \"\"特级\"\" <A&B>\n第二行\",")));
            EXPECT_FALSE(text.contains(QStringLiteral("Φ20mm"))) << "the hidden column";
            EXPECT_TRUE(text.contains(QStringLiteral("\r\nA002,圆钢,4.80,钢材,0\r\n")));
            // Title row + data rows + footer. The awkward name's line break is a bare LF, so it
            // does not add to this count.
            EXPECT_EQ(text.count(QStringLiteral("\r\n")), rows + 2);
            const QString sum = m_grid->footerText(3);
            // A footer such as 1,234.50 contains a comma and so is written quoted, like any other
            // field.
            const QString sumField = sum.contains(QLatin1Char(',')) ? QStringLiteral("\"%1\"").arg(sum) : sum;
            // Footer row: the text in BH, an empty PM, the sum under JJ, and empty category and
            // count fields.
            EXPECT_TRUE(text.endsWith(QStringLiteral("合计,,") + sumField + QStringLiteral(",,\r\n")));
            break;
        }
        case ExportFormat::Text:
            EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
            EXPECT_TRUE(text.contains(QStringLiteral("货品编号\t货品名称\t价格 采购价\t类别\t次数\r\n")));
            // Text output has no quoting; the newline inside a value is replaced by a space.
            EXPECT_TRUE(text.contains(QStringLiteral("A001\t钢板, \"特级\" <A&B> 第二行\t")));
            EXPECT_TRUE(text.contains(QStringLiteral("\r\nA002\t圆钢\t4.80\t钢材\t0\r\n")));
            EXPECT_EQ(text.count(QStringLiteral("\r\n")), rows + 2);
            break;
        case ExportFormat::Html:
            EXPECT_TRUE(text.contains(QStringLiteral("<meta charset=\"utf-8\">")));
            EXPECT_TRUE(text.contains(QStringLiteral("<title>货品资料</title>")));
            EXPECT_TRUE(text.contains(QStringLiteral("<th>价格<br>采购价</th>")));
            // HTML special characters are escaped, and a line break inside a value becomes <br>.
            EXPECT_TRUE(
                text.contains(QStringLiteral("<td>钢板, &quot;特级&quot; &lt;A&amp;B&gt;<br>第二行</td>")));
            EXPECT_TRUE(text.contains(QStringLiteral("<td align=\"right\">4.80</td>")));
            EXPECT_EQ(text.count(QStringLiteral("<tr>")), rows + 2);
            EXPECT_TRUE(text.trimmed().endsWith(QStringLiteral("</html>")));
            break;
        case ExportFormat::Rtf:
            EXPECT_TRUE(bytes.startsWith("{\\rtf1"));
            EXPECT_TRUE(bytes.trimmed().endsWith("}"));
            // Braces from the values are escaped, so only the document's own braces remain and
            // they balance.
            EXPECT_EQ(bytes.count('{'), bytes.count('}')) << "braces in texts are escaped";
            // 圆钢 is U+5706 U+94A2: 21766 and -27486 as signed units.
            EXPECT_TRUE(bytes.contains("\\u22278?\\u-27486?")) << "圆钢";
            EXPECT_TRUE(bytes.contains("\\u-27486?\\u26495?, \"\\u29305?\\u32423?\" <A&B>\\line "));
            // Each table row ends with \row and a newline.
            EXPECT_EQ(bytes.count("\\row\n"), rows + 2); // titles, rows, footer
            EXPECT_TRUE(bytes.isValidUtf8());
            break;
        case ExportFormat::Excel:
            break;
        }
    }
}

// The format's extension is added unless the chosen name already ends with it in any letter case.
// A different extension stays and the right one is appended, so a.xls becomes a.xls.xlsx and
// 2026.12 becomes 2026.12.txt.
TEST_F(GridExportTest, ExtensionRule)
{
    struct Case {
        const char *chosen;
        ExportFormat format;
        const char *written;
    } cases[] = {{"/t/货品资料", ExportFormat::Excel, "/t/货品资料.xlsx"},
                 {"/t/a.XLSX", ExportFormat::Excel, "/t/a.XLSX"},
                 {"/t/a.xls", ExportFormat::Excel, "/t/a.xls.xlsx"},
                 {"/t/a.csv", ExportFormat::Csv, "/t/a.csv"},
                 {"/t/a.txt", ExportFormat::Csv, "/t/a.txt.csv"},
                 {"/t/a", ExportFormat::Html, "/t/a.htm"},
                 {"/t/a.HTM", ExportFormat::Html, "/t/a.HTM"},
                 {"/t/a.rtf", ExportFormat::Rtf, "/t/a.rtf"},
                 {"/t/a.doc", ExportFormat::Rtf, "/t/a.doc.rtf"},
                 {"/t/a.Txt", ExportFormat::Text, "/t/a.Txt"},
                 {"/t/2026.12", ExportFormat::Text, "/t/2026.12.txt"}};
    for (const Case &c : cases)
        EXPECT_EQ(zq::widgets::exportFileName(QString::fromUtf8(c.chosen), c.format),
                  QString::fromUtf8(c.written))
            << c.chosen;
}

TEST_F(GridExportTest, SaveDialogOffersTheFiveTypesAndTheChosenTypeDecides)
{
    // The filter order matters: index 0 to 4 are Excel, CSV, HTML, RTF and text, and the cases
    // below select by index.
    const QStringList expected{
        QStringLiteral("Excel 工作簿 (*.xlsx)"), QStringLiteral("Comma separated values (*.csv)"),
        QStringLiteral("HTML file (*.htm)"), QStringLiteral("Rich Text Format (*.rtf)"),
        QStringLiteral("Text files (*.txt)")};
    struct Case {
        int filter;
        const char *name;
        const char *written;
        const char *startsWith;
    } cases[] = {{0, "list", "list.xlsx", "PK"},
                 {1, "list", "list.csv", "\xEF\xBB\xBF"},
                 {2, "list.HTM", "list.HTM", "<!DOCTYPE html>"},
                 {3, "list", "list.rtf", "{\\rtf1"},
                 {4, "list", "list.txt", "\xEF\xBB\xBF"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList shownFilters;
        QString startName;
        // The hook stands in for running the dialog. Returning true accepts it with the file and
        // filter selected inside.
        zq::widgets::setSaveDialogHook([&](QFileDialog &dialog) {
            shownFilters = dialog.nameFilters();
            startName = dialog.selectedFiles().value(0);
            // Until a type is chosen the default suffix is the first type's.
            EXPECT_EQ(dialog.defaultSuffix(), QStringLiteral("xlsx"));
            dialog.selectNameFilter(expected.at(c.filter));
            // As the user's choice of type does: a name typed bare gets that type's extension.
            emit dialog.filterSelected(expected.at(c.filter));
            // After the type change the suffix follows the chosen format.
            EXPECT_EQ(dialog.defaultSuffix(),
                      zq::widgets::exportExtension(zq::widgets::exportFormatOfFilter(expected.at(c.filter))));
            // Case 2 types its own .HTM, which is kept as it stands.
            dialog.selectFile(m_dir.filePath(QString::fromLatin1(c.name)));
            return true;
        });
        const QString written = zq::widgets::exportGrid(*m_grid, nullptr, kTitle);
        EXPECT_EQ(shownFilters, expected);
        // The caption, shown with the first type's extension until another type is chosen.
        EXPECT_TRUE(startName.endsWith(kTitle + QStringLiteral(".xlsx"))) << startName.toStdString();
        EXPECT_EQ(written, m_dir.filePath(QString::fromLatin1(c.written)));
        // Each file's opening bytes mark its format. An xlsx workbook is a zip archive, so it
        // starts with PK.
        EXPECT_TRUE(read(written).startsWith(c.startsWith));
        EXPECT_TRUE(zq::widgets::messages().shown().isEmpty());
    }
}

TEST_F(GridExportTest, RefusalsAndCancel)
{
    // Cancelled dialog: nothing written, nothing said.
    zq::widgets::setSaveDialogHook([](QFileDialog &) { return false; });
    // An empty result means nothing was written.
    EXPECT_TRUE(zq::widgets::exportGrid(*m_grid, nullptr, kTitle).isEmpty());
    EXPECT_TRUE(zq::widgets::messages().shown().isEmpty());

    // A folder that does not exist.
    for (int filter : {0, 1}) {
        zq::widgets::messages().clearShown();
        zq::widgets::setSaveDialogHook([&](QFileDialog &dialog) {
            dialog.selectNameFilter(zq::widgets::exportFilters().at(filter));
            dialog.selectFile(m_dir.filePath(QStringLiteral("missing/list")));
            return true;
        });
        EXPECT_TRUE(zq::widgets::exportGrid(*m_grid, nullptr, kTitle).isEmpty());
        ASSERT_EQ(zq::widgets::messages().shown().size(), 1);
        EXPECT_EQ(zq::widgets::messages().last().text,
                  QStringLiteral("生成文件时发生错误，请确保文件路径正确且没被锁定!"));
    }

    // An empty grid: refused before any dialog.
    zq::widgets::messages().clearShown();
    bool asked = false;
    zq::widgets::setSaveDialogHook([&](QFileDialog &) { return asked = true; });
    // A filter that rejects every record leaves the grid with no rows.
    m_ds->setFilter([](const zq::dataset::Record &) { return false; });
    m_ds->setFiltered(true);
    EXPECT_TRUE(zq::widgets::exportGrid(*m_grid, nullptr, kTitle).isEmpty());
    // The refusal comes before the save dialog, so the hook is never called.
    EXPECT_FALSE(asked);
    ASSERT_EQ(zq::widgets::messages().shown().size(), 1);
    EXPECT_EQ(zq::widgets::messages().last().text, QStringLiteral("没有数据,不能导出！"));
    m_ds->close();
    // A closed dataset is refused the same way; only the missing dialog is checked here.
    EXPECT_TRUE(zq::widgets::exportGrid(*m_grid, nullptr, kTitle).isEmpty());
    EXPECT_FALSE(asked);
}

TEST_F(GridExportTest, LongExportShowsProgressAndCanBeCancelled)
{
    // A threshold of 1 row puts the progress dialog up for this list.
    zq::widgets::setExportProgressThreshold(1);
    const QString file = m_dir.filePath(QStringLiteral("long.csv"));
    zq::widgets::setSaveDialogHook([&](QFileDialog &dialog) {
        dialog.selectNameFilter(zq::widgets::exportFilters().at(1));
        dialog.selectFile(file);
        return true;
    });
    // Runs to the end behind the dialog.
    bool sawDialog = false;
    // An interval-0 timer fires only when the event loop runs, so sawDialog can become true only
    // if the export processes events while its progress dialog is visible.
    QTimer look;
    look.setInterval(0);
    QObject::connect(&look, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("progressDialog") && w->isVisible())
                sawDialog = true;
    });
    look.start();
    EXPECT_EQ(zq::widgets::exportGrid(*m_grid, nullptr, kTitle), file);
    EXPECT_TRUE(sawDialog);
    EXPECT_TRUE(QFile::exists(file));
    look.stop();

    // The dialog's 取消 ends it: no file, no error message.
    QFile::remove(file);
    QTimer press;
    press.setInterval(0);
    QObject::connect(&press, &QTimer::timeout, [&] {
        // The progress dialog and its cancel button are found by their object names.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("progressDialog") && w->isVisible())
                if (auto *b = w->findChild<QPushButton *>(QStringLiteral("btnCancel")))
                    b->click();
    });
    press.start();
    EXPECT_TRUE(zq::widgets::exportGrid(*m_grid, nullptr, kTitle).isEmpty());
    press.stop();
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(zq::widgets::messages().shown().isEmpty());
}

namespace
{

// Rows of every kind of value a list shows, held locally: a code with leading zeros, an amount
// with a display format, a date, a date-time, truth values (plain and with a text pair), a
// coded value shown by name, and empty values.
std::unique_ptr<ClientDataSet> kindsOfValues()
{
    using zq::wire::FieldDesc;
    // Every field has the Data role and the same last argument, so the columns differ only in
    // name, type and size.
    const auto data = zq::UpdateRole::Data;
    zq::wire::DataPacket p;
    p.fields = {FieldDesc{QStringLiteral("BH"), zq::FieldType::Text, 10, data, false},
                FieldDesc{QStringLiteral("JE"), zq::FieldType::Currency, 0, data, false},
                FieldDesc{QStringLiteral("SL"), zq::FieldType::Float, 0, data, false},
                FieldDesc{QStringLiteral("RQ"), zq::FieldType::Date, 0, data, false},
                FieldDesc{QStringLiteral("SJ"), zq::FieldType::DateTime, 0, data, false},
                FieldDesc{QStringLiteral("FLAG"), zq::FieldType::Boolean, 0, data, false},
                FieldDesc{QStringLiteral("SY"), zq::FieldType::Boolean, 0, data, false},
                FieldDesc{QStringLiteral("LX"), zq::FieldType::Integer, 0, data, false}};
    p.rows = {zq::wire::Row{QStringLiteral("0012"), 1234.5, 0.25, QDate(2026, 12, 17),
                            QDateTime(QDate(2026, 12, 17), QTime(12, 0)), true, false, 1},
              zq::wire::Row{QStringLiteral("A-2"), QVariant(), -3.0, QVariant(), QVariant(), false, true, 2}};
    // The whole list is in this one packet, so nothing is left to fetch.
    p.eof = true;
    auto ds = std::make_unique<ClientDataSet>(QStringLiteral("Kinds"));
    ds->loadFromPacket(p);
    ds->fieldByName(QStringLiteral("JE")).setDisplayFormat(QStringLiteral("#,0.00"));
    // A "true;false" text pair: false shows 否 and true shows 是.
    ds->fieldByName(QStringLiteral("SY")).setDisplayFormat(QStringLiteral("是;否"));
    // Shows the code as a name: 1 gives 收入类, any other value gives 支出类.
    ds->fieldByName(QStringLiteral("LX")).onGetText = [](const zq::dataset::Field &f, bool) {
        return f.asInteger() == 1 ? QStringLiteral("收入类") : QStringLiteral("支出类");
    };
    return ds;
}

} // namespace

TEST(GridExportValues, TheWorkbookKeepsEachKindOfValueAsItsKind)
{
    QTemporaryDir dir;
    auto ds = kindsOfValues();
    DataGrid grid;
    grid.setDataSet(ds.get());
    for (const char *field : {"BH", "JE", "SL", "RQ", "SJ", "FLAG", "SY", "LX"})
        grid.addColumn(QString::fromLatin1(field), QString::fromLatin1(field), 80);
    const QString file = dir.filePath(QStringLiteral("kinds.xlsx"));
    QString error;
    ASSERT_TRUE(zq::widgets::writeGrid(grid, ExportFormat::Excel, file, QStringLiteral("类别"), &error))
        << error.toStdString();
    zq::office::XlsxReader r;
    ASSERT_TRUE(r.open(file)) << r.error().toStdString();
    struct Cell {
        int row;
        int column;
        QVariant value; // invalid: a blank cell
        QString format; // empty: not checked
    };
    // Workbook dates are day counts from the base day in this line. The noon time adds half a day,
    // hence day + 0.5 below.
    const double day = QDate(1899, 12, 30).daysTo(QDate(2026, 12, 17));
    // Expected cells: the code keeps its leading zeros as text, formatted numbers and dates keep
    // their number formats, plain booleans stay booleans, and text pairs and onGetText names are
    // written as text. Nulls give blank cells.
    const std::vector<Cell> cells = {
        {1, 0, QStringLiteral("0012"), {}},
        {1, 1, 1234.5, QStringLiteral("#,##0.00")},
        {1, 2, 0.25, QStringLiteral("General")},
        {1, 3, day, QStringLiteral("yyyy-mm-dd")},
        {1, 4, day + 0.5, QStringLiteral("yyyy-mm-dd hh:mm:ss")},
        {1, 5, true, {}},
        {1, 6, QStringLiteral("否"), {}},
        {1, 7, QStringLiteral("收入类"), {}},
        {2, 0, QStringLiteral("A-2"), {}},
        {2, 1, QVariant(), {}},
        {2, 2, -3.0, {}},
        {2, 3, QVariant(), {}},
        {2, 4, QVariant(), {}},
        {2, 5, false, {}},
        {2, 6, QStringLiteral("是"), {}},
        {2, 7, QStringLiteral("支出类"), {}},
    };
    for (const Cell &c : cells) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " column " << c.column);
        const QVariant v = r.cell(c.row, c.column);
        // Validity is compared first. A blank cell has no type or value to compare, so the loop
        // moves on.
        EXPECT_EQ(v.isValid(), c.value.isValid());
        if (!c.value.isValid())
            continue;
        EXPECT_EQ(v.typeId(), c.value.typeId());
        EXPECT_EQ(v, c.value);
        if (!c.format.isEmpty()) {
            EXPECT_EQ(r.numberFormat(c.row, c.column), c.format);
        }
    }
}

TEST(GridExportValues, ACancelledExportLeavesAnOlderFileAsItWas)
{
    QTemporaryDir dir;
    auto ds = kindsOfValues();
    DataGrid grid;
    grid.setDataSet(ds.get());
    grid.addColumn(QStringLiteral("BH"), QStringLiteral("编号"), 80);
    for (ExportFormat format : {ExportFormat::Excel, ExportFormat::Csv, ExportFormat::Html, ExportFormat::Rtf,
                                ExportFormat::Text}) {
        const QString file = dir.filePath(QStringLiteral("old.") + zq::widgets::exportExtension(format));
        SCOPED_TRACE(file.toStdString());
        {
            QFile old(file);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("older");
        }
        QString error;
        EXPECT_FALSE(
            zq::widgets::writeGrid(grid, format, file, QStringLiteral("t"), &error, {}, [] { return true; }));
        EXPECT_EQ(error, QStringLiteral("导出已取消"));
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        // The older content must still be there, so a cancelled export does not overwrite the
        // target.
        EXPECT_EQ(old.readAll(), QByteArray("older"));
    }
    // Exactly the five older files remain. Hidden files are counted too, so a leftover temporary
    // file would change the count.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 5);
}
