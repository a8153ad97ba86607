#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace zq::schema
{

// What the final audit writes into the inventory ledger for a document's lines.
enum class Posting {
    None,         // no ledger rows
    In,           // one row per line, Flag +1
    Out,          // one row per line, Flag -1
    Count,        // Flag +1 with a signed quantity (stock count: counted minus book quantity)
    Transfer,     // two rows per line: +1 into the receiving, -1 out of the issuing warehouse
    ByChangeType, // +1 or -1 as the change type's RKL says at the moment of the audit
};

// Which master columns feed the ledger row's columns (empty: the column stays empty). Each
// ledger row joins one line D with its master M; the quantity, price and item come from D.
struct PostingColumns {
    QString ledgerKind;       // master column holding the ledger kind (stock count: CZY, transfer:
                              // DBTYPE); empty: the number's type code
    QString partner;          // CustVendID: supplier GYSID or customer KHID
    QString employee;         // Employee: salesperson YWY or handler JSR
    QString warehouse;        // CKID; a transfer's receiving warehouse DRCID (its +1 row)
    QString issuingWarehouse; // a transfer's issuing warehouse DCCID (its -1 row)
    QString kindCode;         // F1: CGLX, THLX or XSLX
};

// A ledger kind (Inv_Itemlist.BillType) and the name the stock reports show for it.
struct LedgerKind {
    QString code;    // "CS", "CKDB", "KCPD", ...
    QString caption; // "采购收货"
};

// The calculated amount of a line (and the calculated field that holds it).
enum class LineAmount {
    None,
    Taxed,          // cJE = SL * DJ * (1 + NSL / 100)
    Plain,          // cJE = SL * DJ
    Adjustment,     // cJE = (DJ - JDJ) * SL
    OpenReceivable, // aWSJE = JE - YSJE
    OpenPayable,    // aWFJE = JE - YFJE
};

// Which client library owns the kind (and registers its rules and windows).
enum class KindOwner { Documents, Production, Payroll };

// One document kind: everything the document windows, posting, registers, pickers, reports
// and the data module need to know about it. Several kinds may share tables and a window
// (material issue "ll", "ls", "lw"); they differ in prefix, caption or register mode.
struct DocumentKind {
    QString typeCode;       // first letters of the number, e.g. "CS"; the ledger kind by default
    QString kind;           // the window's kind argument, empty when the window has one kind
    QString caption;        // "采购入库单"
    QString prefix;         // number prefix, e.g. "CS"
    QString numberingKey;   // counter name, e.g. "CGSH" (kinds of one window may share it)
    QString masterTable;    // "CGSHZB"
    QString lineTable;      // "CGSH"
    QString masterProvider; // "pCgshzb" (its dataset: "Cgshzb")
    QString lineProvider;   // "pCgsh"
    Posting posting = Posting::None;
    PostingColumns postingColumns; // used when posting is not None
    LineAmount lineAmount = LineAmount::None;
    QString orderTable;       // lines carry DDID of an order in this master table ("CGDDZB"); may be empty
    QStringList lookups;      // datasets opened before the master dataset opens
    QString windowClass;      // document window, "TfrmPurIn"; empty when no window edits it
    QString registerClass;    // register (list) window the menu opens, "TfrmPurInWork"; may be empty
    QString registerMode;     // mode the menu hands to the register ("ll", "KCPD"); may be empty
    QString permissionObject; // object name of the permission checks and saved layouts, "mnuCgsh"
    KindOwner owner = KindOwner::Documents;

    bool posts() const { return posting != Posting::None; }
};

// Every document kind, in the order of the document type table.
const std::vector<DocumentKind> &documentKinds();
// The kind of a numbering key and window kind ("LL" / "ls"): type codes are not unique (sales
// out and receipts share "XS"), numbering keys with the kind are. Both compare without regard
// to case; an empty kind finds the key's first (default) kind. nullptr if there is none.
const DocumentKind *findDocumentKind(const QString &numberingKey, const QString &kind = {});
// The first kind whose register class and mode are these (mode compares without case).
const DocumentKind *findKindByRegister(const QString &registerClass, const QString &mode = {});
// The kinds whose master or line dataset is this one (dataset names compare without case).
std::vector<const DocumentKind *> kindsOfMasterDataSet(const QString &dataSet);
std::vector<const DocumentKind *> kindsOfLineDataSet(const QString &dataSet);
// The kind among those sharing this kind's master table whose prefix begins the number
// ("LS2026010001" in the material-issue table is "ls"); the kind itself when none matches.
const DocumentKind &kindOfBillNo(const DocumentKind &kind, const QString &billNo);
// The ledger kinds with their display names, and the name of one code (empty if unknown).
const std::vector<LedgerKind> &ledgerKinds();
QString ledgerKindCaption(const QString &code);
// Dataset of a kind's master or lines (the provider's dataset name).
QString masterDataSet(const DocumentKind &kind);
QString lineDataSet(const DocumentKind &kind);

} // namespace zq::schema
