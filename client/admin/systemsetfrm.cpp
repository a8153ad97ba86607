/*
 * Builds the 系统设置 edit window over the company's single CompanyInfo row and this workstation's
 * default register date range. CreateControls adds the audit-level combo, the date-range radio
 * group and the six margin edits to the edit view's pages. showSettings fills them from the
 * dataset and SystemSet.ini; it returns early until both the controls and an open dataset exist,
 * so whichever of FormShow and CreateControls runs second does the filling. On save,
 * CheckBeforeSave writes margins and levels into the row and, when the level count changed, sends
 * the audit items and the row in one guarded batch; btnOk_NewClick then writes the date range to
 * the ini file.
 */
#include "client/admin/systemsetfrm.h"

#include "client/data/clientsettings.h"
#include "client/data/data.h"
#include "client/data/datahelpers.h"
#include "client/data/inifile.h"
#include "client/data/texthelpers.h"
#include "client/masterdata/comeditview.h"
#include "client/masterdata/editfields.h"
#include "platform/dataset/datasetevents.h"
#include "platform/remote/remoteconnection.h"
#include "platform/widgets/messageservice.h"
#include "schema/documentkinds.h"
#include "schema/tabledef.h"
#include "wire/remoteerror.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDoubleValidator>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

using zq::dataset::ClientDataSet;
using zq::masterdata::EditField;
using zq::masterdata::EditorKind;
using zq::widgets::messages;

namespace zq::admin
{

namespace
{

// The ini section that RegisterDateSetting reads and writes.
const QString kSection = QStringLiteral("CurrentWork");
// Both the stored text form of DateA and DateB and the display format of the two date editors.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
// Sets both the combo's entries 1..9 and the clamp applied in showSettings.
constexpr int kMaxAuditLevels = 9; // every level has a Chinese numeral name

// Adds a widget under everything on a page of the edit view, keeping the page's stretch last.
void addBelow(QWidget *page, QWidget *w)
{
    // A page whose layout is not a grid gets nothing added.
    auto *grid = qobject_cast<QGridLayout *>(page->layout());
    if (!grid)
        return;
    // The widget takes a fresh row spanning four columns, and the stretch moves from the row above
    // to the row below it; for a grid of 4 rows the widget goes into row 4, row 3 loses its
    // stretch and row 5 gets it.
    const int row = grid->rowCount();
    grid->setRowStretch(row - 1, 0);
    grid->addWidget(w, row, 0, 1, 4);
    grid->setRowStretch(row + 1, 1);
}

} // namespace

// Used for all six margin edits whenever the stored fExcelPageSetup has fewer than six
// comma-separated parts.
const QStringList TSystemSetFrm::kMarginDefaults = {QStringLiteral("1.5"), QStringLiteral("1.5"),
                                                    QStringLiteral("1"),   QStringLiteral("1"),
                                                    QStringLiteral("0.5"), QStringLiteral("0.5")};
const QString TSystemSetFrm::kAuditedMessage =
    QStringLiteral("重新设置多层审核时，不能有已经审核的单据。请把已经审核的单据全部消审！");

// ---- the register date range ---------------------------------------------------------------

RegisterDateSetting RegisterDateSetting::read(const QDate &today)
{
    const zq::session::IniFile ini(zq::session::ClientSettings::systemSetPath());
    RegisterDateSetting s;
    // Missing or non-numeric text gives 0 (当日) through toInt, and any other number is clamped to
    // 0..4, so m_choices.at(itemIndex) always stays in range.
    s.itemIndex = qBound(
        0, ini.readString(kSection, QStringLiteral("ItemIndex"), QStringLiteral("0")).trimmed().toInt(), 4);
    bool ok = false;
    // An unreadable day falls back to 1, and a number is clamped to the spin box's 1..30 range;
    // for example "45" reads as 30 and "abc" as 1.
    const int day = ini.readString(kSection, QStringLiteral("Day"), QStringLiteral("1")).trimmed().toInt(&ok);
    s.day = ok ? qBound(1, day, 30) : 1;
    // A missing or badly formed date becomes the given day, so both editors always receive a valid
    // date.
    const auto date = [&](const char *key) {
        const QDate d =
            QDate::fromString(ini.readString(kSection, QLatin1String(key)).trimmed(), kDateFormat);
        return d.isValid() ? d : today;
    };
    s.dateA = date("DateA");
    s.dateB = date("DateB");
    return s;
}

bool RegisterDateSetting::write() const
{
    zq::session::IniFile ini(zq::session::ClientSettings::systemSetPath());
    // The && chain stops at the first failed write, so a false result can leave the earlier keys
    // already written.
    return ini.writeString(kSection, QStringLiteral("ItemIndex"), QString::number(itemIndex)) &&
           ini.writeString(kSection, QStringLiteral("Day"), QString::number(day)) &&
           ini.writeString(kSection, QStringLiteral("DateA"), dateA.toString(kDateFormat)) &&
           ini.writeString(kSection, QStringLiteral("DateB"), dateB.toString(kDateFormat));
}

// ---- the window ------------------------------------------------------------------------------

TSystemSetFrm::TSystemSetFrm()
{
    // fIsOrderKC goes to page 1 (单据) and the two Excel export fields go to page 2 (打印设置); the
    // contact fields keep EditField's default page.
    DesignCaption = QStringLiteral("系统设置");
    FCaptionText = QStringLiteral("系统设置");
    FEditMode = QStringLiteral("M");
    ShowNavigation = false;
    Pages = {QStringLiteral("单据"), QStringLiteral("打印设置")};
    const auto line = [](const char *field, const char *label, bool wide = false) {
        return EditField{.fieldName = QLatin1String(field), .label = QString::fromUtf8(label), .wide = wide};
    };
    Fields = {
        line("fCompanyName", "企业名称：", true),
        line("fLawMan", "联系人："),
        line("fTel", "联系电话："),
        line("fAddress", "联系地址：", true),
        line("fWhich", "邮政编码："),
        line("fPostCode", "传真："),
        line("fHomePage", "电子信箱：", true),
        EditField{.fieldName = QStringLiteral("fIsOrderKC"),
                  .label = QStringLiteral("影响库存单据设置"),
                  .kind = EditorKind::Check,
                  .page = 1,
                  .wide = true,
                  .checkText = QStringLiteral("销售订单影响库存")},
        EditField{.fieldName = QStringLiteral("fExportModalRow"),
                  .label = QStringLiteral("表头行数"),
                  .kind = EditorKind::Spin,
                  .page = 2,
                  .width = 90},
        EditField{.fieldName = QStringLiteral("fExportModalFile"),
                  .label = QStringLiteral("Excel模板文件"),
                  .kind = EditorKind::Button,
                  .page = 2,
                  .wide = true},
    };
    // The default browser starts in the program folder; FieldPicker calls whatever function is
    // stored here, so a test can return a path without opening a dialog.
    chooseTemplateFile = [this] {
        return QFileDialog::getOpenFileName(
            view(), QStringLiteral("Excel模板文件"), QCoreApplication::applicationDirPath(),
            QStringLiteral("所有文件(*.*);;Excel 2000 模板(*.xls);;Excel 2007 模板(*.xlsx)"));
    };
}

// Level 1 needs no item, so levels = 1 yields only the delete. For levels = 3 the list is the
// delete, then the rows ('041', 'Auditing2') and ('042', 'Auditing3'), each named by the Chinese
// numeral of its level followed by 审.
QList<std::pair<QString, QVariantList>> TSystemSetFrm::AuditLevelStatements(int levels)
{
    QList<std::pair<QString, QVariantList>> out;
    out.append({QStringLiteral("delete from Sys_FuncItem where IndexNo like '04%'"), {}});
    for (int k = 2; k <= levels; ++k) {
        out.append({QStringLiteral("insert into Sys_FuncItem (ObjectType, IndexNo, FuncItemNo, FuncItemName, "
                                   "PrevItemNo, FuncItemDesc) values ('Bill', ?, ?, ?, '', ?)"),
                    {QStringLiteral("04%1").arg(k - 1), QStringLiteral("Auditing%1").arg(k),
                     zq::session::DigitToChinese(QString::number(k)) + QStringLiteral("审"),
                     zq::session::DigitToChinese(QString::number(k)) + QStringLiteral("审")}});
    }
    return out;
}

QString TSystemSetFrm::AuditedDocumentsQuery()
{
    // Every master table of every document kind, once: orders, payments and other documents
    // that write no ledger rows count as much as the posting ones.
    QStringList tables;
    for (const schema::DocumentKind &k : schema::documentKinds()) {
        const schema::TableDef *t = schema::findTable(schema::Database::Account, k.masterTable);
        // A kind whose master table is already listed, lacks a uFlag column or is not in the
        // Account schema adds nothing.
        if (t && t->column(QStringLiteral("uFlag")) && !tables.contains(t->name, Qt::CaseInsensitive))
            tables << t->name;
    }
    QStringList parts;
    for (const QString &t : tables)
        parts << QStringLiteral("select ID from %1 where uFlag > 0").arg(t);
    // Tables A and B give "select ID from A where uFlag > 0 union all select ID from B where uFlag
    // > 0"; if no table qualifies, the result is an empty string.
    return parts.join(QStringLiteral(" union all "));
}

void TSystemSetFrm::FormShow()
{
    // A part created without a dataset falls back to the session's CompanyInfo;
    // CreateSystemSetWindow sets the dataset beforehand.
    if (!FDataSet)
        if (zq::session::TData *data = zq::session::TData::instance())
            FDataSet = &data->ds(QStringLiteral("CompanyInfo"));
    TfrmComEdit::FormShow();
    if (FDataSet->isEmpty())
        throw zq::dataset::DataSetError(QStringLiteral("帐套中没有公司资料"));
    // This is the level count as loaded; CheckBeforeSave compares against it to decide whether the
    // audit items must be rebuilt.
    FOldAuditNum = FDataSet->fieldByName(QStringLiteral("fAuditNum")).asInteger();
    showSettings();
}

void TSystemSetFrm::showSettings()
{
    // Called from both FormShow and CreateControls; it does nothing until the controls exist and
    // the dataset is open.
    if (!m_audit || !FDataSet || !FDataSet->isActive())
        return;
    // The combo index is the level count minus one, so a stored 0 shows as 1 and a stored 15 shows
    // as 9.
    m_audit->setCurrentIndex(qBound(1, FOldAuditNum, kMaxAuditLevels) - 1);
    const QStringList stored =
        FDataSet->fieldByName(QStringLiteral("fExcelPageSetup")).asString().split(u',');
    // Fewer than six stored parts means all defaults, so "2,2,1" shows 1.5, 1.5, 1, 1, 0.5, 0.5;
    // parts beyond the sixth are ignored.
    const QStringList margins = stored.size() > 5 ? stored : kMarginDefaults;
    for (int i = 0; i < m_margins.size(); ++i)
        m_margins.at(i)->setText(margins.at(i).trimmed());
    const RegisterDateSetting s = RegisterDateSetting::read(QDate::currentDate());
    m_choices.at(s.itemIndex)->setChecked(true);
    m_day->setValue(s.day);
    m_dateA->setDate(s.dateA);
    m_dateB->setDate(s.dateB);
    updateDateControls();
}

void TSystemSetFrm::updateDateControls()
{
    // The day count only applies to 当日前 (index 2), and the two dates only apply to 时间由 (index 3).
    m_day->setEnabled(m_choices.at(2)->isChecked());
    m_dateA->setEnabled(m_choices.at(3)->isChecked());
    m_dateB->setEnabled(m_choices.at(3)->isChecked());
}

RegisterDateSetting TSystemSetFrm::dateSetting() const
{
    RegisterDateSetting s;
    // The last checked button wins; if none is checked, itemIndex stays 0.
    for (int i = 0; i < m_choices.size(); ++i) {
        if (m_choices.at(i)->isChecked())
            s.itemIndex = i;
    }
    s.day = m_day->value();
    s.dateA = m_dateA->date();
    s.dateB = m_dateB->date();
    return s;
}

void TSystemSetFrm::CreateControls(zq::masterdata::ComEditView &view)
{
    // 单据: the audit levels and the registers' date range.
    auto *levels = new QWidget(view.page(1));
    auto *levelRow = new QHBoxLayout(levels);
    levelRow->setContentsMargins(0, 0, 0, 0);
    m_audit = new QComboBox(levels);
    m_audit->setObjectName(QStringLiteral("cbAuditNum"));
    // The entries run from 1 to 9, so the current index plus one is the level count.
    for (int k = 1; k <= kMaxAuditLevels; ++k)
        m_audit->addItem(QString::number(k));
    levelRow->addWidget(new QLabel(QStringLiteral("多层审核"), levels));
    levelRow->addWidget(m_audit);
    levelRow->addWidget(new QLabel(QStringLiteral("重审核"), levels));
    levelRow->addStretch(1);
    addBelow(view.page(1), levels);

    auto *range = new QGroupBox(QStringLiteral("单据总表默认日期范围设置"), view.page(1));
    range->setObjectName(QStringLiteral("gbDateRange"));
    auto *grid = new QGridLayout(range);
    const char *captions[] = {"当日", "当月", "当日前", "时间由", "所有"};
    for (int i = 0; i < 5; ++i) {
        auto *b = new QRadioButton(QString::fromUtf8(captions[i]), range);
        b->setObjectName(QStringLiteral("rbDate%1").arg(i));
        // The buttons share the group box as parent, so Qt makes them exclusive; every toggle,
        // including the unchecking of the old button, refreshes which editors are enabled.
        QObject::connect(b, &QRadioButton::toggled, range, [this] { updateDateControls(); });
        m_choices << b;
        grid->addWidget(b, i, 0);
    }
    m_day = new QSpinBox(range);
    m_day->setObjectName(QStringLiteral("seDay"));
    // This matches the 1..30 range that RegisterDateSetting::read clamps to.
    m_day->setRange(1, 30);
    auto *dayRow = new QHBoxLayout;
    dayRow->addWidget(m_day);
    dayRow->addWidget(new QLabel(QStringLiteral("天"), range));
    dayRow->addStretch(1);
    // The day editor sits beside 当日前 in row 2 and the date pair beside 时间由 in row 3, matching the
    // indices that updateDateControls checks.
    grid->addLayout(dayRow, 2, 1);
    m_dateA = new QDateEdit(range);
    m_dateA->setObjectName(QStringLiteral("deDateA"));
    m_dateB = new QDateEdit(range);
    m_dateB->setObjectName(QStringLiteral("deDateB"));
    for (QDateEdit *d : {m_dateA, m_dateB}) {
        d->setDisplayFormat(kDateFormat);
        d->setCalendarPopup(true);
        // The whole date and the drop-down button, whatever the font.
        d->setMinimumWidth(d->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + 56);
    }
    auto *dates = new QHBoxLayout;
    dates->addWidget(m_dateA);
    dates->addWidget(new QLabel(QStringLiteral("至"), range));
    dates->addWidget(m_dateB);
    dates->addStretch(1);
    grid->addLayout(dates, 3, 1);
    grid->setColumnStretch(1, 1);
    addBelow(view.page(1), range);

    // 打印设置: the six margins.
    auto *page = new QGroupBox(QStringLiteral("页边距"), view.page(2));
    page->setObjectName(QStringLiteral("gbMargins"));
    auto *marginGrid = new QGridLayout(page);
    const char *sides[] = {"上", "下", "左", "右", "页眉", "页脚"};
    // Each row holds two margins: i / 2 picks the row and i % 2 the label-and-edit column pair, so
    // i = 3 (右) puts its label in row 1, column 2 and its edit in column 3.
    for (int i = 0; i < 6; ++i) {
        auto *e = new QLineEdit(page);
        e->setObjectName(QStringLiteral("edtMargin%1").arg(i));
        // The validator limits typing to 0..99 with two decimals; CheckBeforeSave still parses
        // each text, because a validator can leave intermediate input.
        e->setValidator(new QDoubleValidator(0, 99, 2, e));
        e->setMaximumWidth(80);
        auto *label = new QLabel(QString::fromUtf8(sides[i]), page);
        label->setBuddy(e);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        marginGrid->addWidget(label, i / 2, (i % 2) * 2);
        marginGrid->addWidget(e, i / 2, (i % 2) * 2 + 1);
        m_margins << e;
    }
    marginGrid->setColumnStretch(4, 1);
    addBelow(view.page(2), page);
    // This fills the new controls when FormShow has already run.
    showSettings();
}

void TSystemSetFrm::FieldPicker(const QString &fieldName)
{
    // Only the template-file button opens the chooser, and the field name is compared without
    // regard to case; all other fields are ignored.
    if (fieldName.compare(QLatin1String("fExportModalFile"), Qt::CaseInsensitive) != 0 || !chooseTemplateFile)
        return;
    try {
        const QString file = chooseTemplateFile();
        if (file.isEmpty())
            return;
        // The row enters edit mode only when it isn't already editing, so pending edits stay in
        // place.
        if (!FDataSet->isEditing())
            FDataSet->edit();
        FDataSet->fieldByName(QStringLiteral("fExportModalFile")).setAsString(file);
    } catch (const std::exception &) {
        // a path the field cannot take leaves it as it was
    }
}

bool TSystemSetFrm::CheckBeforeSave()
{
    ClientDataSet &ds = *FDataSet;
    QStringList margins;
    // The first margin that isn't a non-negative number stops the save and takes the focus;
    // nothing has been written to the row at that point.
    for (int i = 0; i < m_margins.size(); ++i) {
        bool ok = false;
        const double v = m_margins.at(i)->text().trimmed().toDouble(&ok);
        if (!ok || v < 0) {
            static const char *sides[] = {"上", "下", "左", "右", "页眉", "页脚"};
            messages().warning(
                QStringLiteral("页边距“%1”必须是不小于 0 的数字").arg(QString::fromUtf8(sides[i])), {},
                view());
            m_margins.at(i)->setFocus();
            return false;
        }
        margins << m_margins.at(i)->text().trimmed();
    }
    // Margins and levels go into the row in every case; when the level count is unchanged, that is
    // all this method does before returning true.
    const int levels = m_audit->currentIndex() + 1;
    if (!ds.isEditing())
        ds.edit();
    ds.fieldByName(QStringLiteral("fExcelPageSetup")).setAsString(margins.join(u','));
    ds.fieldByName(QStringLiteral("fAuditNum")).setAsInteger(levels);
    if (levels == FOldAuditNum)
        return true;

    // A new number of audit levels: the level items and the company row go together, in one
    // batch that refuses while any document stands audited (checked again as it commits, so a
    // document audited meanwhile by another user still stops it).
    ds.post();
    // The post turns the row's edits into the change set sent as the last step. The guard comes
    // first, so its query runs before any statement; the level items go through pTmp and the
    // company row goes through the dataset's own provider.
    QList<zq::wire::BatchStep> steps;
    zq::wire::BatchStep guard;
    guard.guardText = AuditedDocumentsQuery();
    guard.guardMessage = kAuditedMessage;
    guard.guardCode = zq::wire::ErrorCode::GuardRefused;
    steps << guard;
    for (const auto &[sql, params] : AuditLevelStatements(levels)) {
        zq::wire::BatchStep step;
        step.provider = QStringLiteral("pTmp");
        step.commandText = sql;
        step.params = params;
        steps << step;
    }
    zq::wire::BatchStep company;
    company.provider = ds.providerName();
    company.changes = ds.changeSet();
    steps << company;
    try {
        // Only a guard refusal is handled here, with the warning and a false result; any other
        // remote error propagates to the caller.
        ds.connection()->applyBatch(steps);
    } catch (const zq::wire::RemoteError &e) {
        if (e.code() != zq::wire::ErrorCode::GuardRefused)
            throw;
        messages().warning(kAuditedMessage, {}, view());
        return false;
    }
    // After the batch commits, the change log is merged so the row counts as saved, and the new
    // count becomes the baseline for the next save.
    ds.mergeChangeLog();
    FOldAuditNum = levels;
    return true;
}

void TSystemSetFrm::btnOk_NewClick()
{
    // The ini file is written after the base OK handling; a failed write only warns, and the
    // closing notice shows either way.
    TfrmComEdit::btnOk_NewClick();
    if (!dateSetting().write())
        messages().warning(
            QStringLiteral("无法写入设置文件 %1").arg(zq::session::ClientSettings::systemSetPath()), {},
            view());
    messages().information(QStringLiteral("修改系统设置后，请关闭软件重新登录！"), {}, view());
}

namespace
{

// The part a view shows, made before the view and gone after it; its dataset is set before the
// view's controls bind to it.
struct PartHolder {
    // PartHolder is SystemSetView's first base, so it is built before ComEditView and destroyed
    // after it; the view therefore binds to a part whose FDataSet is already set, and the part
    // outlives the view.
    explicit PartHolder(zq::session::TData &data) : owned(std::make_unique<TSystemSetFrm>())
    {
        ClientDataSet &ds = data.ds(QStringLiteral("CompanyInfo"));
        // The settings as they stand now, not as this session first read them; read before the
        // controls bind to the fields.
        if (ds.isActive() && ds.changeCount() == 0)
            ds.close();
        // A dataset with pending changes stays open as it is; a closed dataset is opened.
        if (!ds.isActive())
            ds.open();
        owned->FDataSet = &ds;
    }
    std::unique_ptr<TSystemSetFrm> owned;
};

class SystemSetView : private PartHolder, public zq::masterdata::ComEditView
{
public:
    SystemSetView(zq::session::TData &data, QWidget *parent) : PartHolder(data), ComEditView(*owned, parent)
    {
    }
};

} // namespace

QDialog *CreateSystemSetWindow(zq::session::TData &data, QWidget *parent)
{
    // The dialog owns the part through PartHolder; its parent and lifetime are the caller's
    // concern.
    return new SystemSetView(data, parent);
}

} // namespace zq::admin
