// The finder and the filter over the demo's item list, as a user meets them: rendered offscreen
// with the Chinese font and the look of the program, checked for cut-off texts, and kept for
// review (zq-finder.png, zq-filter.png, zq-items-filtered.png, zq-multiselect.png in $ZQ_SHOTS_DIR, else
// /tmp).

#include "client/data/data.h"
#include "client/data/datahelpers.h"
#include "client/masterdata/comjbzlview.h"
#include "client/masterdata/filterconditionstore.h"
#include "client/masterdata/frmfindpublic.h"
#include "client/masterdata/frmhp.h"
#include "client/masterdata/kingfilter.h"
#include "client/masterdata/multiselectfrm.h"
#include "client/support/sessionfixture.h"
#include "platform/dataset/clientdataset.h"
#include "platform/office/xlsxreader.h"
#include "platform/widgets/checklist.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/gridexport.h"
#include "platform/widgets/messageservice.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using zq::dataset::ClientDataSet;
using zq::masterdata::ComJbzlView;
using zq::masterdata::FilterConditionStore;
using zq::masterdata::TfrmFindPublic;
using zq::masterdata::TKingFilter;

namespace
{

// shotPath and m_dir come from LookSessionTest; the helpers below measure, click and look up
// widgets by object name.
class FindFilterShotsTest : public LookSessionTest
{
protected:
    // Every visible text-bearing control lies inside the window and is wide enough for its text
    // (combo boxes for their current text too); the picture is kept for review.
    static void checkAndKeep(QWidget &window, const char *name)
    {
        QApplication::processEvents();
        for (QWidget *w : window.findChildren<QWidget *>()) {
            // isVisibleTo skips children that are hidden themselves or sit in a hidden parent
            // within the window.
            if (!w->isVisibleTo(&window))
                continue;
            const bool showsText = qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w) ||
                                   qobject_cast<QComboBox *>(w) || qobject_cast<QLineEdit *>(w);
            if (!showsText)
                continue;
            // The child's origin is mapped into window coordinates, and the whole rectangle must
            // lie inside the window.
            const QRect r(w->mapTo(&window, QPoint(0, 0)), w->size());
            EXPECT_TRUE(window.rect().contains(r)) << name << ": " << w->objectName().toStdString();
            EXPECT_GE(w->width(), w->minimumSizeHint().width())
                << name << ": " << w->objectName().toStdString() << " is cut off";
            if (auto *box = qobject_cast<QComboBox *>(w)) {
                // Each combo must be at least 24 pixels wider than its current text.
                const int textWidth = box->fontMetrics().horizontalAdvance(box->currentText());
                EXPECT_GE(box->width(), textWidth + 24) << name << ": " << box->objectName().toStdString();
            }
        }
        // The picture is saved under the name given, at the path shotPath builds.
        EXPECT_TRUE(window.grab().save(shotPath(QLatin1String(name))));
    }
    static void click(QWidget *w, const char *name)
    {
        auto *button = w->findChild<QPushButton *>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        // click() emits the button's signals without sending mouse events.
        button->click();
    }
    static QComboBox *box(QWidget *w, const char *name)
    {
        // Returns null when no combo has that name.
        return w->findChild<QComboBox *>(QLatin1String(name));
    }
};

} // namespace

TEST_F(FindFilterShotsTest, FinderAndFilterOverTheItemList)
{
    zq::widgets::ScriptedMessages messages;
    ComJbzlView list(std::make_unique<zq::masterdata::TfrmHp>());
    list.resize(1100, 620);
    list.show();
    QApplication::processEvents();
    ClientDataSet &ds = *list.part().dataSet();
    ASSERT_GT(ds.recordCount(), 0);
    // Index of the PM column, kept to read the filtered rows by position.
    const int name = ds.fieldByName(QStringLiteral("PM")).index();

    // The finder: the column box holds the list's captions; "查  找" moves to the first match.
    whenModal<TfrmFindPublic>([&](TfrmFindPublic *w) {
        w->findChild<QLineEdit *>(QStringLiteral("edtName"))->setText(QStringLiteral("钢"));
        QComboBox *columns = box(w, "edtCaption");
        // The column box offers one entry for each grid column.
        EXPECT_EQ(columns->count(), list.grid()->columnCount());
        columns->setCurrentText(QStringLiteral("货品名称"));
        EXPECT_EQ(columns->currentText(), QStringLiteral("货品名称"));
        checkAndKeep(*w, "zq-finder.png");
        click(w, "btOk");
    });
    // The search starts from the first row.
    ds.first();
    list.action(QStringLiteral("aSearch"))->trigger();
    EXPECT_TRUE(ds.fieldByName(QStringLiteral("PM")).asString().contains(QStringLiteral("钢")));
    EXPECT_TRUE(messages->shown().isEmpty());

    // The filter: name contains 钢, or the purchase price is above 100 (compared as numbers).
    whenModal<TKingFilter>([&](TKingFilter *w) {
        box(w, "cbFields")->setCurrentText(QStringLiteral("货品名称"));
        box(w, "cbConditions")->setCurrentText(QStringLiteral("包含"));
        box(w, "cbValue")->setEditText(QStringLiteral("钢"));
        click(w, "btNew");
        box(w, "cbLink")->setCurrentText(QStringLiteral("或者"));
        box(w, "cbFields")->setCurrentText(QStringLiteral("采购价"));
        // setCurrentText leaves the selection unchanged when no item matches, so this assertion
        // catches a missing caption.
        ASSERT_EQ(box(w, "cbFields")->currentText(), QStringLiteral("采购价"));
        box(w, "cbConditions")->setCurrentText(QStringLiteral("大于"));
        box(w, "cbValue")->setEditText(QStringLiteral("100"));
        click(w, "btNew");
        // Each btNew adds one condition line.
        EXPECT_EQ(w->findChild<QListWidget *>(QStringLiteral("lbFilter"))->count(), 2);
        checkAndKeep(*w, "zq-filter.png");
        click(w, "btOk");
    });
    list.action(QStringLiteral("aAll"))->trigger();
    // All rows are fetched before the filtered count is compared with the table.
    ds.fetchAll();
    const int all = zq::session::QueryValue(QStringLiteral("select count(*) from HP")).toInt();
    ASSERT_GT(ds.recordCount(), 0);
    // The filter removed some rows but kept at least one.
    EXPECT_LT(ds.recordCount(), all);
    const int price = ds.fieldByName(QStringLiteral("JJ")).index();
    for (int row = 0; row < ds.recordCount(); ++row)
        EXPECT_TRUE(ds.valueAt(row, name).toString().contains(QStringLiteral("钢")) ||
                    ds.valueAt(row, price).toDouble() > 100)
            << ds.valueAt(row, name).toString().toStdString();
    checkAndKeep(list, "zq-items-filtered.png");

    // "导出为Excel" of the filtered list: the rows shown, the visible columns, numbers as numbers.
    const QString file = m_dir.filePath(QStringLiteral("货品资料.xlsx"));
    // The hook answers the save dialog with the first export filter and a file in the test
    // directory; it is cleared right after the export so later dialogs are not answered by it.
    zq::widgets::setSaveDialogHook([&file](QFileDialog &dialog) {
        dialog.selectNameFilter(zq::widgets::exportFilters().at(0));
        dialog.selectFile(file);
        return true;
    });
    list.findChild<QAction *>(QStringLiteral("pmnExcel"))->trigger();
    zq::widgets::setSaveDialogHook({});
    zq::office::XlsxReader sheet;
    ASSERT_TRUE(sheet.open(file)) << sheet.error().toStdString();
    int visible = 0;
    for (int c = 0; c < list.grid()->columnCount(); ++c)
        visible += list.grid()->isColumnHidden(c) ? 0 : 1;
    EXPECT_EQ(sheet.columnCount(), visible);
    EXPECT_EQ(sheet.cell(0, 1).toString(), QStringLiteral("货品名称"));
    // The sheet's row count less one header row and, when the grid shows a footer, one footer row;
    // for example, 1 + 12 + 1 rows gives 12.
    const int rows = sheet.rowCount() - 1 - (list.grid()->isFooterVisible() ? 1 : 0);
    EXPECT_EQ(rows, ds.recordCount());
    const int priceColumn = 6; // 采购价
    // This confirms that index 6 is the price column before its cells are checked.
    EXPECT_EQ(sheet.cell(0, priceColumn).toString(), QStringLiteral("采购价"));
    for (int row = 0; row < rows; ++row) {
        EXPECT_EQ(sheet.cell(row + 1, 0).toString(),
                  ds.valueAt(row, ds.fieldByName(QStringLiteral("BH")).index()));
        const QVariant cell = sheet.cell(row + 1, priceColumn);
        // Empty price cells are skipped; a filled cell must be stored as a number, not as text.
        if (cell.isValid()) {
            EXPECT_EQ(cell.typeId(), QMetaType::Double);
            EXPECT_DOUBLE_EQ(cell.toDouble(), ds.valueAt(row, price).toDouble());
        }
    }
    EXPECT_TRUE(messages->shown().isEmpty()) << messages->shownTexts().join(QLatin1Char('|')).toStdString();

    // Filtering is removed and switched off, and the full row count comes back.
    FilterConditionStore::instance().remove(&ds);
    ds.setFiltered(false);
    EXPECT_EQ(ds.recordCount(), all);
}

TEST_F(FindFilterShotsTest, MultiSelectList)
{
    zq::masterdata::TMultiSelectFrm w;
    // The IDs are given as the text "(1,3)" before the choices are loaded; afterwards rows 1 and 3
    // are the checked ones.
    w.setSelectedIds(QStringLiteral("(1,3)"));
    w.LoadChoices(QStringLiteral("CUST"));
    w.show();
    QApplication::processEvents();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("请选择客户"));
    EXPECT_EQ(w.list()->checkedRows(), (QList<int>{1, 3}));
    checkAndKeep(w, "zq-multiselect.png");
    // reject() closes the list without a choice.
    w.reject();
}
