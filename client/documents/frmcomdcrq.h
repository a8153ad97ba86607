#pragma once

#include "client/documents/frmcomdczl.h"

#include <QDate>
#include <QVariantList>

namespace zq::documents
{

// The default date range of the registers, as the system settings keep it in
// System/SystemSet.ini, section "CurrentWork".
struct RegisterDateRange {
    QDate from;
    QDate to;
    bool useDate = true; // "日期:" checked (ItemIndex 4: all dates, dates disabled)
};
RegisterDateRange defaultRegisterDateRange(const QDate &today);

// A register with a date range: "日期:" (F2 toggles it), the dates dtpRqa "至" dtpRqb, and the
// list query built from the register's select, the range, the status tab and the kind filter.
class TfrmComDcrq : public TfrmComDczl
{
public:
    TfrmComDcrq();

    // ---- settings ----
    // The select with its display joins, without condition and order; empty: the kind's
    // master list (masterListSql).
    QString SelectText;
    // The kind filter: "Z.CZY" compared with KindValue (KindCaseless: without regard to case).
    QString KindField;
    QString KindValue;
    bool KindCaseless = false;

    // ---- state ----
    bool FUseDate = true;
    QDate dtpRqa;
    QDate dtpRqb;

    void FormCreate() override;
    void OpenDataSet() override;

    // "按日期查看(&C)" (F2): toggles "日期:" and reloads.
    void aDateExecute();
    void setUseDate(bool use);
    // A date changed (drop-down closed, left, Enter): reloads.
    void setDates(const QDate &from, const QDate &to);

    // The list query and its parameters.
    QString listQuery(QVariantList &params) const;
};

} // namespace zq::documents
