/*
 * Builds the employee dialog: its fields, the drop-down option lists, four read-only history grids
 * keyed by the employee's BH, and a photo panel bound to the shared Yg_Pict dataset. refreshPhoto
 * reopens that dataset for the current row when the dialog shows, the row changes, a new record
 * starts, or a picture is stored or cleared; FormClose discards and closes it. A picture loaded
 * for a saved employee is written at once by storePicture in a single batch. For a new employee
 * the picture waits in the dataset until MyAfterApplyUpdates has FLastId and stores it. While
 * editing, sDataChange clears stale lookup names and derives S1 from XM.
 */
#include "client/masterdata/frmemployeeedit.h"

#include "client/data/data.h"
#include "client/data/datahelpers.h"
#include "client/data/texthelpers.h"
#include "client/masterdata/comeditview.h"
#include "client/masterdata/departfrm.h"
#include "client/masterdata/editfields.h"
#include "client/masterdata/gridcolumns.h"
#include "client/masterdata/treemodelfrm.h"
#include "platform/widgets/actionrunner.h"
#include "platform/widgets/dbcombobox.h"
#include "platform/widgets/dbpicture.h"
#include "platform/widgets/dbradiogroup.h"
#include "platform/widgets/icons.h"
#include "platform/widgets/messageservice.h"

#include <QGridLayout>
#include <QPushButton>

namespace zq::masterdata
{

using zq::dataset::ClientDataSet;
using zq::widgets::messages;

namespace
{

// The option lists of the drop-downs: field -> the short name the code lists know it by.
const struct {
    // The field names both the data field and its editor, looked up through control().
    const char *field;
    // Passed to CodeComboCategory; it differs from the field only for ZUANYE (ZY) and LAIYUAN
    // (LYLY).
    const char *listName;
} kCodeLists[] = {{"MZ", "MZ"},     {"XL", "XL"},     {"XLLB", "XLLB"}, {"ZZMM", "ZZMM"},   {"ZW", "ZW"},
                  {"JSZC", "JSZC"}, {"ZUANYE", "ZY"}, {"PYXS", "PYXS"}, {"LAIYUAN", "LYLY"}};

} // namespace

TfrmEmployeeEdit::TfrmEmployeeEdit()
{
    DesignCaption = QStringLiteral("员工信息");
    FCaptionText = QStringLiteral("员工信息");
    Pages = {QStringLiteral("培训"), QStringLiteral("奖惩"), QStringLiteral("调动"), QStringLiteral("考评")};
    Fields = {editField("BH", "编号"),
              editField("XM", "姓名"),
              editField("S1", "助记码"),
              comboField("XB", "性别", {QStringLiteral("男"), QStringLiteral("女")}),
              lookupField("BMID", "部门", "Bm", "aBMMC"),
              lookupField("YGLBID", "类别", "Yglb", "aYGLBMC"),
              comboField("MZ", "民族"),
              editField("CSRQ", "出生日期", EditorKind::Date),
              comboField("XL", "学历"),
              comboField("XLLB", "学历类别"),
              comboField("ZZMM", "政治面貌"),
              editField("JG", "籍贯"),
              comboField("ZW", "职务"),
              comboField("JSZC", "技术职称"),
              comboField("ZUANYE", "专业"),
              editField("XUEXIAO", "毕业院校"),
              editField("BYRQ", "毕业时间", EditorKind::Date),
              editField("SFZCODE", "身份证号"),
              editField("ZZ", "现居住地"),
              editField("LXDH", "联系电话"),
              editField("MOVEPHONE", "手机"),
              editField("S2", "电子邮件"),
              comboField("PYXS", "聘用形式"),
              comboField("LAIYUAN", "录用来源"),
              editField("RZRQ", "入职日期", EditorKind::Date),
              editField("ZZRQ", "转正日期", EditorKind::Date),
              editField("QDRQ", "合同签订", EditorKind::Date),
              editField("HTDQSJ", "合同到期", EditorKind::Date),
              editField("JBGZ", "基本工资"),
              editField("JSFF", "计薪方式", EditorKind::Radio),
              editField("GZKH", "工资卡号"),
              editField("YBH", "医保号"),
              editField("SBH", "社保号"),
              editField("GJJ", "公积金"),
              editField("DAH", "员工档案号"),
              editField("DWGL", "本单位工龄", EditorKind::Spin),
              editField("GL", "工龄", EditorKind::Spin),
              checkField("HF", "已 参 保"),
              checkField("CB", "已   婚"),
              checkField("YWYBZ", "业 务 员"),
              checkField("LZ", "已 离 职"),
              editField("LZRQ", "离职日期", EditorKind::Date),
              comboField("LZLX", "离职类型",
                         {QStringLiteral("辞职"), QStringLiteral("辞退"), QStringLiteral("退休")}),
              wideField("LZYY", "离职原因"),
              wideField("GRJL", "个人简历", EditorKind::Memo),
              wideField("BZ", "备注")};
    // The history pages: each kind of HR event by the employee's code, read when turned to.
    const struct {
        // The page index the grid is placed on; page 0 is the field page that CreateControls puts
        // the photo on.
        int page;
        const char *provider;
        const char *table;
        // The history table's column holding the employee code: F_EmpCode for training, F_Code for
        // the other three.
        const char *codeField;
        const char *hint;
        QList<zq::widgets::GridColumn> columns;
    } history[] = {
        {1,
         "pRs_PX",
         "Rs_PX",
         "F_EmpCode",
         "请到【员工培训管理】模块进行相关操作！",
         {gridColumn("F_fromDate", "开始日期", 90), gridColumn("F_toDate", "结束日期", 90),
          gridColumn("F_name", "培训机构", 150), gridColumn("F_address", "培训地点", 110),
          gridColumn("F_kecheng", "培训项目", 100), gridColumn("F_zhengshu", "获得证书", 80),
          gridColumn("F_mem", "详细描叙", 160)}},
        {2,
         "pRs_JC",
         "Rs_JC",
         "F_Code",
         "请到【员工奖惩管理】模块进行相关操作！",
         {gridColumn("F_JCdate", "奖惩日期", 90), gridColumn("F_Xm", "奖惩项目", 120),
          gridColumn("F_Lx", "奖惩类型", 70), gridColumn("F_PZemp", "批准人员", 70),
          gridColumn("F_Memo1", "奖惩原因", 150), gridColumn("F_Memo2", "奖惩内容", 150),
          gridColumn("F_CXdate", "撤销日期", 90)}},
        {3,
         "pRs_DD",
         "Rs_DD",
         "F_Code",
         "请到【员工调动管理】模块进行相关操作！",
         {gridColumn("F_DDdate", "调动日期", 90), gridColumn("F_OLDdept", "原部门", 90),
          gridColumn("F_NewDept", "新部门", 90), gridColumn("F_NewDuty", "新职务", 90),
          gridColumn("F_PZemp", "批准人员", 70), gridColumn("F_DAcode", "新档案号", 80),
          gridColumn("F_Memo1", "调动原因", 160)}},
        {4,
         "pRs_KH",
         "RS_KH",
         "F_Code",
         "请到【员工考评管理】模块进行相关操作！",
         {gridColumn("F_KHdate", "考评日期", 90), gridColumn("F_KHtype", "考评类型", 90),
          gridColumn("F_PJemp", "评价人员", 70), gridColumn("F_KHcj", "考核成绩", 70),
          gridColumn("F_KHdj", "考核等级", 70), gridColumn("F_Memo1", "考核评价", 200)}},
    };
    // Each entry becomes a detail grid whose query takes the employee's BH as its parameter. For
    // example, the second entry gives "select * from Rs_JC where F_Code = ?".
    for (const auto &h : history)
        DetailGrids.append({h.page, QLatin1String(h.provider),
                            QStringLiteral("select * from %1 where %2 = ?")
                                .arg(QLatin1String(h.table), QLatin1String(h.codeField)),
                            QStringLiteral("BH"), QString::fromUtf8(h.hint), h.columns});
}

TfrmEmployeeEdit::~TfrmEmployeeEdit() = default;

void TfrmEmployeeEdit::FormShow()
{
    FAssignIdOnPost = true;
    // The required fields are separated by semicolons: BH, XM and BMID.
    FRequiredFields = QStringLiteral("BH;XM;BMID");
    zq::session::TData &data = *zq::session::TData::instance();
    // The lookups of BMID and YGLBID read Bm and Yglb. Each is opened only when closed, so an open
    // list is not read again.
    for (const char *name : {"Bm", "Yglb"}) {
        ClientDataSet &lookupDs = data.ds(QLatin1String(name));
        if (!lookupDs.isActive())
            lookupDs.open();
    }
    TfrmComEdit::FormShow();
    // The drop-downs offer the option lists (a list that already holds entries keeps them).
    for (const auto &list : kCodeLists) {
        auto *box = qobject_cast<zq::widgets::DbComboBox *>(control(QLatin1String(list.field)));
        // A missing control is skipped, and a box already holding more than one entry keeps its
        // items. A box with one or no entry gets the code list.
        if (!box || box->count() > 1)
            continue;
        QStringList options;
        zq::session::FillProjectOptions(options,
                                        zq::session::CodeComboCategory(QLatin1String(list.listName)));
        box->setItems(options);
        // Reread from the field so the row's stored value is shown against the new items.
        box->refreshFromField();
    }
    refreshPhoto();
}

void TfrmEmployeeEdit::FormClose()
{
    // Checked for null here, unlike in photos().
    if (zq::session::TData *data = zq::session::TData::instance()) {
        ClientDataSet &p = data->ds(QStringLiteral("Yg_Pict"));
        if (p.isActive()) {
            // cancel ends a pending edit and cancelUpdates drops cached changes, so a picture
            // never stored is discarded before the close.
            p.cancel();
            p.cancelUpdates();
            p.close();
        }
    }
    TfrmComEdit::FormClose();
}

void TfrmEmployeeEdit::dsOnNewRecord(ClientDataSet &ds)
{
    TfrmComEdit::dsOnNewRecord(ds);
    // RZRQ and QDRQ take the server's date, not the local clock.
    const QString today = zq::session::ServerDate();
    ds.fieldByName(QStringLiteral("RZRQ")).setAsString(today);
    ds.fieldByName(QStringLiteral("QDRQ")).setAsString(today);
    ds.fieldByName(QStringLiteral("MZ")).setAsString(QStringLiteral("汉族"));
    ds.fieldByName(QStringLiteral("XB")).setAsString(QStringLiteral("男"));
    // The four flags start as false rather than null.
    for (const char *flag : {"YWYBZ", "LZ", "HF", "CB"})
        ds.fieldByName(QLatin1String(flag)).setAsBoolean(false);
}

void TfrmEmployeeEdit::sDataChange(zq::dataset::Field *field)
{
    if (!FDataSet)
        return;
    ClientDataSet &ds = *FDataSet;
    if (!field) {
        // Another row: its own photo (a picture chosen for the row left behind is forgotten).
        if (ds.bookmark() != m_photoRow)
            refreshPhoto();
        return;
    }
    // A field change outside edit or insert, for example while a row is being loaded, does
    // nothing.
    if (!ds.isEditing())
        return;
    const QString name = field->fieldName().toUpper();
    if (name == QLatin1String("BMID") || name == QLatin1String("YGLBID")) {
        // A cleared department or category leaves no name behind (a chosen one is copied by the base).
        zq::dataset::Field *shown =
            ds.findField(name == QLatin1String("BMID") ? QStringLiteral("aBMMC") : QStringLiteral("aYGLBMC"));
        // Only a cleared id clears the name, and a name already null is left as it is.
        if (field->isNull() && shown && !shown->isNull())
            shown->clear();
    }
    if (name == QLatin1String("XM")) {
        // The mnemonic code from the name, unless one was given.
        zq::dataset::Field &s1 = ds.fieldByName(QStringLiteral("S1"));
        const QString xm = field->asString().trimmed();
        // A non-blank XM fills S1 with its trimmed pinyin initials only while S1 is empty. A typed
        // S1 is kept, and a blank XM leaves S1 untouched.
        if (!xm.isEmpty() && s1.asString().isEmpty())
            s1.setAsString(zq::session::PinyinInitials(xm).trimmed());
    }
}

ClientDataSet &TfrmEmployeeEdit::photos() const
{
    // Yg_Pict is a shared dataset of TData, not owned by the dialog; instance() is not checked for
    // null here.
    return zq::session::TData::instance()->ds(QStringLiteral("Yg_Pict"));
}

qint64 TfrmEmployeeEdit::currentId() const
{
    // 0 means no stored employee: no dataset, a closed one, an insert in progress, or a missing or
    // null ID.
    if (!FDataSet || !FDataSet->isActive() || FDataSet->state() == ClientDataSet::State::Insert)
        return 0;
    const zq::dataset::Field *id = FDataSet->findField(QStringLiteral("ID"));
    return id && !id->isNull() ? id->asInteger() : 0;
}

zq::widgets::DbPicture *TfrmEmployeeEdit::picture() const
{
    return m_picture;
}

bool TfrmEmployeeEdit::hasPendingPicture() const
{
    const ClientDataSet &p = photos();
    // A picture is pending while the photo dataset is in edit or holds unapplied changes; a closed
    // dataset has none.
    return p.isActive() && (p.isEditing() || p.changeCount() > 0);
}

void TfrmEmployeeEdit::refreshPhoto()
{
    // The row is recorded first so sDataChange can tell when the row has moved; it is 0 when there
    // is no open dataset.
    m_photoRow = FDataSet && FDataSet->isActive() ? FDataSet->bookmark() : 0;
    ClientDataSet &p = photos();
    if (p.isActive()) {
        p.cancel();
        p.cancelUpdates();
        p.close();
    }
    // A new employee has no photo yet; his picture waits in this (empty) dataset for the save.
    const qint64 id = currentId();
    p.setCommandText(QStringLiteral("select * from yg_pict where YGID = ?"));
    // Ids of 0 or less are sent as -1, and the dataset is opened even for a new employee so the
    // picture control has a dataset to load into.
    p.setParams({id > 0 ? id : qint64(-1)});
    p.open();
}

void TfrmEmployeeEdit::pictureLoaded()
{
    const qint64 id = currentId();
    // For a new employee (id 0) nothing is written now; the picture stays pending for
    // MyAfterApplyUpdates.
    if (id > 0)
        storePicture(id);
}

void TfrmEmployeeEdit::storePicture(qint64 employeeId)
{
    ClientDataSet &p = photos();
    // The bytes and the extension are read from the photo dataset before the batch, as the picture
    // control left them.
    const QByteArray bytes = p.fieldByName(QStringLiteral("pict")).value().toByteArray();
    const QVariant ext = p.fieldByName(QStringLiteral("Ext")).value();
    // The old photo goes and the new one comes in one batch: never none after a failure, never
    // two; and never a photo of an employee another user has deleted meanwhile.
    try {
        // The new row's ID is allocated inside the try, so a failure here takes the same path as a
        // failed batch.
        const qint64 pictureId = zq::session::AllocateId(QStringLiteral("yg_pict"));
        zq::wire::BatchStep stillThere;
        // The select yields a row only when no YG row has the id: a count of 1 gives no row, while
        // a count of 0 gives N = 0.
        stillThere.guardText =
            QStringLiteral("select N from (select count(*) as N from YG where ID = ?) T where N = 0");
        stillThere.params = {employeeId};
        stillThere.guardMessage = QStringLiteral("保存图片失败！");
        zq::wire::BatchStep remove;
        remove.provider = QStringLiteral("pYg_Pict");
        remove.commandText = QStringLiteral("delete from yg_pict where YGID = ?");
        remove.params = {employeeId};
        zq::wire::BatchStep insert;
        insert.provider = QStringLiteral("pYg_Pict");
        insert.commandText = QStringLiteral("insert into yg_pict (ID, YGID, Ext, pict) values (?, ?, ?, ?)");
        insert.params = {pictureId, employeeId, ext, bytes};
        // The steps run in order: the check, removing the old photo, then inserting the new one.
        zq::session::TData::instance()->cn().applyBatch({stillThere, remove, insert});
    } catch (const std::exception &) {
        // Show what is stored, not the picture that failed (if even that cannot be read, the
        // refusal below is still the one message the user needs).
        try {
            refreshPhoto();
        } catch (const std::exception &) {
        }
        messages().error(QStringLiteral("保存图片失败！"), {}, view());
        zq::dataset::abortSilently();
    }
    // Rereading shows what the table now holds and leaves no pending change, so hasPendingPicture
    // turns false.
    refreshPhoto();
}

void TfrmEmployeeEdit::clearPictureClick()
{
    const qint64 id = currentId();
    // A new employee has nothing stored, so there is no question and no delete.
    if (id <= 0) {
        refreshPhoto(); // a new employee: the picture waiting for the save is dropped
        return;
    }
    // Any answer but Yes, closing the box included, keeps the photo.
    if (messages().question(QStringLiteral("确实要删除图片吗？"), QStringLiteral("询问"),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton,
                            view()) != QMessageBox::Yes)
        return;
    // The delete is by YGID, so every photo row of the employee goes; a false result is reported.
    if (!zq::session::RunSql(QStringLiteral("delete from yg_pict where YGID = ?"), {id})) {
        messages().error(QStringLiteral("删除图片失败！"), {}, view());
        zq::dataset::abortSilently();
    }
    // Rereading shows the stored state after the delete, or the unchanged photo after a failure.
    refreshPhoto();
}

void TfrmEmployeeEdit::MyAfterApplyUpdates()
{
    // A picture chosen for a new employee is stored once the employee row stands.
    if (hasPendingPicture() && !FLastId.isEmpty())
        storePicture(FLastId.toLongLong());
}

void TfrmEmployeeEdit::btnInsert_NewClick()
{
    TfrmComEdit::btnInsert_NewClick();
    // After the base starts the new row, the photo is reopened empty, so the previous employee's
    // picture is not carried over.
    refreshPhoto();
}

void TfrmEmployeeEdit::CreateControls(ComEditView &view)
{
    // The photo at the right of the first page, with its two buttons under it.
    m_picture = new zq::widgets::DbPicture(view.page(0));
    // m_picture is a QPointer, so picture() returns null once the widget is destroyed with its
    // page.
    m_picture->setObjectName(QStringLiteral("PhotoPanel"));
    m_picture->bind(&photos(), QStringLiteral("pict"));
    m_picture->setExtField(QStringLiteral("Ext"));
    if (auto *grid = qobject_cast<QGridLayout *>(view.page(0)->layout()))
        grid->addWidget(m_picture, 0, 4, 9, 1, Qt::AlignTop);
    // The pay method is kept as its number.
    if (auto *pay = qobject_cast<zq::widgets::DbRadioGroup *>(control(QStringLiteral("JSFF"))))
        pay->setItems({QStringLiteral("月薪"), QStringLiteral("计件")}, {1, 2});
    QObject::connect(m_picture, &zq::widgets::DbPicture::pictureLoaded, &view,
                     [this, &view] { zq::widgets::runAction(&view, [this] { pictureLoaded(); }); });
    QObject::connect(m_picture, &zq::widgets::DbPicture::clearClicked, &view,
                     [this, &view] { zq::widgets::runAction(&view, [this] { clearPictureClick(); }); });

    // "新增部门": the department window, then the department list afresh.
    QPushButton *newDepart =
        view.addSideButton(QStringLiteral("btnNewDepart"), QStringLiteral("新增部门"), [&view] {
            TTreeModelFrm departments(std::make_unique<TDepartFrm>(), &view);
            // The department window runs modally. Afterwards Bm is reopened so that departments
            // added there appear in the BMID lookup.
            departments.exec();
            ClientDataSet &bm = zq::session::TData::instance()->ds(QStringLiteral("Bm"));
            // Closed first when open, so open() reads the departments again.
            if (bm.isActive())
                bm.close();
            bm.open();
        });
    newDepart->setIcon(zq::widgets::icon(zq::widgets::StandardAction::New));
}

} // namespace zq::masterdata
