/*
 * Implements the stock count and stock adjustment window on the stock document base. The
 * constructor sets the master-to-line copies, the required fields and the header. It also inserts
 * a read-only book quantity column F1 just before SL, visible only for a count. For a count, a
 * line's F1 is filled when an item is taken. Every line's F1 is filled again when the master's
 * warehouse or date is edited. Both paths go through bookQuantity, which asks the session for the
 * item's stock at the master's date and warehouse.
 */
#include "client/documents/frmpd.h"

#include "client/data/datahelpers.h"
#include "client/masterdata/editfields.h"
#include "client/masterdata/gridcolumns.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/field.h"

using zq::dataset::ClientDataSet;
using zq::dataset::Field;

namespace zq::documents
{

TFrmpd::TFrmpd(const QString &kind, QWidget *parent)
    : TfrmStockDj(QStringLiteral("KCPD"), kind, "Frmpd", parent)
{
    // Each pair is master,line: the line's ZBID takes the master's ID, and the line repeats the
    // master's RQ and CKID.
    strZbToMxFields = QStringLiteral("ID,ZBID; RQ,RQ; CKID,CKID");
    strZbRequiredFields = QStringLiteral("DJBH; RQ; CKID");
    KindField = QStringLiteral("CZY");
    // The warehouse caption depends on the kind, so isCount must already work while the
    // constructor runs.
    HeaderFields = {warehouseField("CKID", isCount() ? "盘点仓" : "仓  库"),
                    zq::masterdata::editField("BZ", "备注")};
    Columns = itemColumns();
    // Only the first SL column is changed. The book column is inserted at SL's index, so it sits
    // just left of it, and the loop stops there.
    for (qsizetype i = 0; i < Columns.size(); ++i) {
        if (Columns[i].fieldName == QLatin1String("SL")) {
            // The count shows the book quantity before the counted one; the adjustment only
            // its signed quantity.
            Columns[i].title = isCount() ? QStringLiteral("盘点数量") : QStringLiteral("数量");
            zq::widgets::GridColumn book = zq::masterdata::gridColumn("F1", "帐面数量", 70);
            book.readOnly = true;
            book.visible = isCount();
            Columns.insert(i, book);
            break;
        }
    }
}

bool TFrmpd::isCount() const
{
    // Compared without regard to case. Any other kind, including an empty one, is an adjustment.
    return kind().kind.compare(QLatin1String("KCPD"), Qt::CaseInsensitive) == 0;
}

double TFrmpd::bookQuantity(qint64 itemId) const
{
    // A missing master, an item ID of 0, an empty date or a zero warehouse gives 0 without a
    // query.
    if (!zb() || itemId == 0)
        return 0;
    const QString date = zb()->fieldByName(QStringLiteral("RQ")).asString();
    const qint64 warehouse = zb()->fieldByName(QStringLiteral("CKID")).asInteger();
    if (date.isEmpty() || warehouse == 0)
        return 0;
    return zq::session::StockQuantity(itemId, date, warehouse);
}

void TFrmpd::ItemTaken(ClientDataSet &line)
{
    // Adjustments leave F1 untouched.
    if (isCount())
        line.fieldByName(QStringLiteral("F1"))
            .setAsFloat(bookQuantity(line.fieldByName(QStringLiteral("HPID")).asInteger()));
}

void TFrmpd::sZbDataChange(Field *field)
{
    TfrmStockDj::sZbDataChange(field);
    // The base handler always runs first. The refresh reacts only to user edits of a count's
    // master while it is in Edit or Insert, never to values set by code.
    if (!field || settingMaster() || !isCount() || !zb() ||
        !(zb()->state() == ClientDataSet::State::Edit || zb()->state() == ClientDataSet::State::Insert))
        return;
    if (field->fieldName().compare(QLatin1String("CKID"), Qt::CaseInsensitive) == 0 ||
        field->fieldName().compare(QLatin1String("RQ"), Qt::CaseInsensitive) == 0)
        refreshBookQuantities();
}

void TFrmpd::refreshBookQuantities()
{
    ClientDataSet *lines = mx();
    if (!lines || !lines->isActive() || lines->isReadOnly())
        return;
    // FTotalsActive is off while the loop edits and posts lines, and its earlier value is put back
    // at the end.
    const bool totals = FTotalsActive;
    FTotalsActive = false;
    // A new line without an item yet is dropped and started again afterwards; any other edit
    // is finished first.
    const bool restartLine = lines->state() == ClientDataSet::State::Insert &&
                             lines->fieldByName(QStringLiteral("HPID")).asInteger() == 0;
    // A new line with no item is cancelled rather than posted; any other pending edit is posted so
    // rows can be moved.
    if (restartLine)
        lines->cancel();
    else if (lines->isEditing())
        lines->post();
    const int current = lines->currentRow();
    for (int row = 0; row < lines->recordCount(); ++row) {
        lines->setCurrentRow(row);
        const qint64 item = lines->fieldByName(QStringLiteral("HPID")).asInteger();
        if (item == 0)
            continue;
        const double book = bookQuantity(item);
        Field &f1 = lines->fieldByName(QStringLiteral("F1"));
        // Only lines whose F1 is null or differs from the new book quantity are edited and posted.
        if (f1.isNull() || f1.asFloat() != book) {
            lines->edit();
            f1.setAsFloat(book);
            lines->post();
        }
    }
    // The earlier current row comes back when it still exists; the cancel may have removed it.
    if (current >= 0 && current < lines->recordCount())
        lines->setCurrentRow(current);
    // The empty line that was dropped is started again, as the user had it.
    if (restartLine)
        lines->append();
    FTotalsActive = totals;
}

} // namespace zq::documents
