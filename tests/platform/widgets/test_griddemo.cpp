/*
 * Builds two windows to be looked at after a run and checks a few of their values. The first loads
 * a four-row packet into a dataset with a calculated amount field, puts a grid with footers over
 * it, sorts it and checks the footer texts and the first row. The second opens the reconcile
 * dialog over a one-row dataset and an update error carrying old, new and current values. Each
 * test renders its window to an image and saves it.
 */
#include "platform/widgets/datagrid.h"
#include "platform/widgets/reconciledialog.h"

#include <QFontDatabase>
#include <QImage>
#include <QLabel>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using zq::dataset::ClientDataSet;
using zq::widgets::DataGrid;
using zq::widgets::FooterKind;
using zq::widgets::GridColumn;

// A small window as a document's line grid looks: Chinese titles (one of two lines), a
// calculated amount, and a footer with the sums. Saved to /tmp/zq-grid-demo.png for a look.
TEST(GridDemo, ChineseTitlesAndFooterSums)
{
    // The calculated JE field is declared before the packet is loaded; the packet itself has no JE
    // column.
    ClientDataSet ds(QStringLiteral("Cgsh"));
    ds.addField(QStringLiteral("JE"), zq::FieldType::Float, 0, zq::dataset::FieldKind::Calculated)
        .setDisplayFormat(QStringLiteral("#,##0.00"));
    // Each row's amount is SL times DJ, e.g. 120 × 0.35 = 42 for the first row. The footer sum
    // checked at the end depends on this handler.
    ds.events().onCalcFields = [](ClientDataSet &d) {
        d.fieldByName(QStringLiteral("JE"))
            .setAsFloat(d.fieldByName(QStringLiteral("SL")).asFloat() *
                        d.fieldByName(QStringLiteral("DJ")).asFloat());
    };
    zq::wire::DataPacket p;
    // Text fields carry a size; the numeric fields take the default.
    p.fields = {{QStringLiteral("BH"), zq::FieldType::Text, 10},
                {QStringLiteral("MC"), zq::FieldType::Text, 20},
                {QStringLiteral("SL"), zq::FieldType::Float},
                {QStringLiteral("DJ"), zq::FieldType::Currency}};
    p.rows = {{QStringLiteral("HP0001"), QStringLiteral("不锈钢螺丝"), 120.0, 0.35},
              {QStringLiteral("HP0002"), QStringLiteral("六角螺母"), 80.0, 0.2},
              {QStringLiteral("HP0003"), QStringLiteral("平垫圈"), 300.0, 0.05},
              {QStringLiteral("HP0004"), QStringLiteral("活动扳手 8寸"), 5.0, 28.5}};
    ds.loadFromPacket(p);
    // Display formats are set after loading, once the packet's fields exist in the dataset.
    ds.fieldByName(QStringLiteral("SL")).setDisplayFormat(QStringLiteral("#,##0.###"));
    ds.fieldByName(QStringLiteral("DJ")).setDisplayFormat(QStringLiteral("￥,0.00"));

    QWidget window;
    window.setWindowTitle(QStringLiteral("采购入库"));
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("采购入库单"), &window));
    auto *grid = new DataGrid(&window);
    layout->addWidget(grid);
    grid->setDataSet(&ds);
    GridColumn bh;
    bh.fieldName = QStringLiteral("BH");
    bh.title = QStringLiteral("编号");
    bh.footer = FooterKind::Text;
    bh.footerText = QStringLiteral("合计");
    GridColumn mc;
    mc.fieldName = QStringLiteral("MC");
    // The bar splits the title over two title lines.
    mc.title = QStringLiteral("货品|名称");
    mc.footer = FooterKind::Count;
    GridColumn sl;
    sl.fieldName = QStringLiteral("SL");
    sl.title = QStringLiteral("数量");
    sl.footer = FooterKind::Sum;
    sl.footerFormat = QStringLiteral("#,##0.###");
    GridColumn dj;
    dj.fieldName = QStringLiteral("DJ");
    dj.title = QStringLiteral("单价");
    GridColumn je;
    je.fieldName = QStringLiteral("JE");
    je.title = QStringLiteral("金额");
    je.footer = FooterKind::Sum;
    // The column order fixes the footer indexes checked below: 1 is MC, 2 is SL, 4 is JE.
    grid->setColumns({bh, mc, sl, dj, je});
    grid->setFooterVisible(true);
    grid->setFooterColor(QColor(0xE7, 0xEB, 0xEF));
    grid->setTitleColor(QColor(0xCE, 0xBE, 0x9C));
    // Index 2 is SL, so the rows are ordered by quantity: 5, 80, 120, 300.
    grid->clickTitle(2); // sorted by quantity, marker shown
    window.resize(620, 260);
    window.show();

    // 120 + 80 + 300 + 5 = 505. The "#,##0.###" format drops the decimals of a whole number.
    EXPECT_EQ(grid->footerText(2), QStringLiteral("505"));
    EXPECT_EQ(grid->footerText(4), QStringLiteral("215.50")); // 42 + 16 + 15 + 142.5
    // A Count footer counts the rows, and the packet has four.
    EXPECT_EQ(grid->footerText(1), QStringLiteral("4"));
    // HP0004 has the smallest quantity (5), so it comes first after the ascending sort.
    EXPECT_EQ(grid->gridModel()->index(0, 0).data().toString(), QStringLiteral("HP0004"));

    // grab renders the window into a pixmap, and the file can be opened after the run.
    const QImage image = window.grab().toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(QStringLiteral("/tmp/zq-grid-demo.png")));
    // A CJK font is there to draw the titles.
    EXPECT_TRUE(QFontDatabase::families(QFontDatabase::SimplifiedChinese).size() > 0);
}

// The reconcile dialog as the user meets it, saved to /tmp/zq-reconcile-demo.png for a look.
TEST(GridDemo, ReconcileDialogLayout)
{
    ClientDataSet ds(QStringLiteral("Ck"));
    zq::wire::DataPacket p;
    p.fields = {{QStringLiteral("ID"), zq::FieldType::Integer},
                {QStringLiteral("MC"), zq::FieldType::Text, 20}};
    p.rows = {{qint64(1), QStringLiteral("总仓")}};
    ds.loadFromPacket(p);
    // The display label set here is what the dialog shows for MC instead of the raw field name.
    ds.fieldByName(QStringLiteral("MC")).setDisplayLabel(QStringLiteral("仓库名称"));
    zq::dataset::ReconcileError error;
    error.kind = zq::dataset::UpdateKind::Modify;
    error.message = QStringLiteral("记录已被其他用户修改或删除");
    // Old, new and current values differ only in MC: the row's value when read, the value the user
    // set and the value now on the server.
    error.oldValues = {{QStringLiteral("ID"), 1}, {QStringLiteral("MC"), QStringLiteral("总仓")}};
    error.newValues = {{QStringLiteral("ID"), 1}, {QStringLiteral("MC"), QStringLiteral("一号仓")}};
    error.currentValues = {{QStringLiteral("ID"), 1}, {QStringLiteral("MC"), QStringLiteral("主仓库")}};
    zq::widgets::ReconcileDialog dialog(ds, error);
    dialog.show();
    const QImage image = dialog.grab().toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(QStringLiteral("/tmp/zq-reconcile-demo.png")));
    // The dialog sets its own window title.
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("更新错误"));
}
