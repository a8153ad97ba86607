// The example of docs/base-windows.md: a concrete window is a table row, a column layout and a
// few hook overrides on the base window's part without display; the view is the base view.

#include "platform/dataset/clientdataset.h"
#include "platform/widgets/messageservice.h"
#include "platform/widgets/singletablepart.h"
#include "platform/widgets/singletableview.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using zq::dataset::ClientDataSet;
using zq::dataset::DataSetError;
using zq::widgets::GridColumn;

namespace
{

// ---- the example window ----

// 1. The table row.
const zq::widgets::SingleTableSettings kWarehouses = {QStringLiteral("仓库资料"),
                                                      QStringLiteral("mnuCk"),
                                                      {QStringLiteral("MC")},
                                                      {QStringLiteral("仓库名称")}};

// 2. The column layout.
QList<GridColumn> warehouseColumns()
{
    GridColumn xh, mc, bz;
    xh.fieldName = QStringLiteral("XH");
    xh.title = QStringLiteral("序号");
    mc.fieldName = QStringLiteral("MC");
    mc.title = QStringLiteral("仓库名称");
    bz.fieldName = QStringLiteral("BZ");
    bz.title = QStringLiteral("备注");
    return {xh, mc, bz};
}

// 3. The hook overrides.
class WarehousePart : public zq::widgets::SingleTablePart
{
public:
    using SingleTablePart::SingleTablePart;
    QStringList calls; // for the test: which hooks ran, in order

protected:
    void afterOpen() override
    {
        calls << QStringLiteral("afterOpen");
        // Names are kept without surrounding blanks (a field handler, returned by the scope).
        dataSet().fieldByName(QStringLiteral("MC")).onChange = [this](zq::dataset::Field &f) {
            calls << QStringLiteral("trim");
            if (f.asString() != f.asString().trimmed())
                f.setAsString(f.asString().trimmed());
        };
    }
    void initRecord(ClientDataSet &ds) override
    {
        calls << QStringLiteral("initRecord");
        ds.fieldByName(QStringLiteral("XH")).setAsInteger(ds.recordCount());
    }
    void checkRecord(ClientDataSet &ds) override
    {
        calls << QStringLiteral("checkRecord");
        if (ds.fieldByName(QStringLiteral("MC")).asString() == QStringLiteral("待定"))
            throw DataSetError(QStringLiteral("仓库名称不能是“待定”"));
    }
    void beforeSave() override { calls << QStringLiteral("beforeSave"); }
    void afterSave() override { calls << QStringLiteral("afterSave"); }
};

// ---- end of the example ----

std::unique_ptr<ClientDataSet> warehouses()
{
    auto ds = std::make_unique<ClientDataSet>(QStringLiteral("Ck"));
    ds->addField(QStringLiteral("XH"), zq::FieldType::Integer);
    ds->addField(QStringLiteral("MC"), zq::FieldType::Text, 16);
    ds->addField(QStringLiteral("BZ"), zq::FieldType::Text, 40);
    return ds;
}

void click(QWidget &window, const char *button)
{
    auto *b = window.findChild<QPushButton *>(QLatin1String(button));
    ASSERT_NE(b, nullptr) << button;
    QTest::mouseClick(b, Qt::LeftButton);
}

} // namespace

TEST(BaseWindow, TheExampleRunsItsHooksInOrderAndRefusesWithOneMessage)
{
    auto ds = warehouses();
    auto part = std::make_unique<WarehousePart>(*ds, kWarehouses);
    auto view = std::make_unique<zq::widgets::SingleTableView>(*part, warehouseColumns());
    view->show();
    EXPECT_EQ(view->windowTitle(), QStringLiteral("仓库资料"));
    EXPECT_TRUE(ds->isActive());

    click(*view, "btnAppend");
    EXPECT_EQ(ds->fieldByName(QStringLiteral("XH")).asInteger(), 1);

    struct Refusal {
        const char *name;
        const char *message;
    };
    const Refusal refusals[] = {{"", "仓库名称不能为空"}, {"待定", "仓库名称不能是“待定”"}};
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.message);
        if (!ds->isEditing())
            ds->edit();
        ds->fieldByName(QStringLiteral("MC")).setAsString(QString::fromUtf8(r.name));
        zq::widgets::ScriptedMessages messages;
        click(*view, "btnSave");
        ASSERT_EQ(messages->shown().size(), 1);
        EXPECT_EQ(messages->last().text, QString::fromUtf8(r.message));
        EXPECT_EQ(ds->changeCount(), 1); // nothing was sent, the row is still there
        EXPECT_EQ(ds->recordCount(), 1);
    }

    ds->edit();
    ds->fieldByName(QStringLiteral("MC")).setAsString(QStringLiteral("  原料仓 "));
    click(*view, "btnSave");
    EXPECT_EQ(ds->changeCount(), 0);
    EXPECT_EQ(ds->fieldByName(QStringLiteral("MC")).asString(), QStringLiteral("原料仓"));
    EXPECT_EQ(part->calls.filter(
                  QRegularExpression(QStringLiteral("^(afterOpen|initRecord|beforeSave|afterSave)$"))),
              (QStringList{"afterOpen", "initRecord", "beforeSave", "afterSave"}));
    EXPECT_EQ(part->calls.count(QStringLiteral("checkRecord")), 2); // the empty name stopped before it

    // Closing the window gives the dataset back without the window's handlers.
    view.reset();
    const qsizetype callsBefore = part->calls.size();
    part.reset();
    ds->edit();
    ds->fieldByName(QStringLiteral("MC")).setAsString(QStringLiteral(" 成品仓 "));
    EXPECT_EQ(ds->fieldByName(QStringLiteral("MC")).asString(), QStringLiteral(" 成品仓 "));
    EXPECT_GE(callsBefore, 6);
}
