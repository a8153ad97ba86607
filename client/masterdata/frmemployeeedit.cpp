#include "client/masterdata/frmemployeeedit.h"

#include "client/data/data.h"
#include "client/data/datahelpers.h"
#include "client/data/texthelpers.h"
#include "client/masterdata/comeditview.h"
#include "client/masterdata/departfrm.h"
#include "client/masterdata/treemodelfrm.h"
#include "platform/widgets/actionrunner.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbcombobox.h"
#include "platform/widgets/dblookupcombo.h"
#include "platform/widgets/messageservice.h"
#include "platform/widgets/pagecontrol.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zq::masterdata
{

using zq::dataset::ClientDataSet;
using zq::widgets::messages;

const TfrmEmployeeEdit::HistoryPage TfrmEmployeeEdit::kHistoryPages[4] = {
    {"培训", "pRs_PX", "Rs_PX", "F_EmpCode", "请到【员工培训管理】模块进行相关操作！"},
    {"奖惩", "pRs_JC", "Rs_JC", "F_Code", "请到【员工奖惩管理】模块进行相关操作！"},
    {"调动", "pRs_DD", "Rs_DD", "F_Code", "请到【员工调动管理】模块进行相关操作！"},
    {"考评", "pRs_KH", "RS_KH", "F_Code", "请到【员工考评管理】模块进行相关操作！"},
};

namespace
{

EditField line(const char *field, const char *label)
{
    EditField f;
    f.fieldName = QLatin1String(field);
    f.label = QString::fromUtf8(label);
    return f;
}

EditField ofKind(const char *field, const char *label, EditorKind kind)
{
    EditField f = line(field, label);
    f.kind = kind;
    return f;
}

EditField combo(const char *field, const char *label, const QStringList &items = {})
{
    EditField f = ofKind(field, label, EditorKind::Combo);
    f.items = items;
    return f;
}

EditField check(const char *field, const char *text)
{
    EditField f = ofKind(field, "", EditorKind::Check);
    f.checkText = QString::fromUtf8(text);
    return f;
}

EditField lookup(const char *field, const char *label, const char *dataSet)
{
    EditField f = ofKind(field, label, EditorKind::Lookup);
    f.lookupDataSet = QLatin1String(dataSet);
    f.lookupKey = QStringLiteral("ID");
    f.lookupDisplay = QStringLiteral("MC");
    return f;
}

// The option lists of the drop-downs: field -> the short name the code lists know it by.
const struct {
    const char *field;
    const char *listName;
} kCodeLists[] = {{"MZ", "MZ"},     {"XL", "XL"},     {"XLLB", "XLLB"}, {"ZZMM", "ZZMM"},   {"ZW", "ZW"},
                  {"JSZC", "JSZC"}, {"ZUANYE", "ZY"}, {"PYXS", "PYXS"}, {"LAIYUAN", "LYLY"}};

QString pictureFilter()
{
    QStringList patterns;
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    return QStringLiteral("图片文件 (%1);;所有文件 (*)").arg(patterns.join(QLatin1Char(' ')));
}

} // namespace

TfrmEmployeeEdit::TfrmEmployeeEdit()
{
    DesignCaption = QStringLiteral("员工信息");
    FCaptionText = QStringLiteral("员工信息");
    Pages = {QStringLiteral("培训"), QStringLiteral("奖惩"), QStringLiteral("调动"), QStringLiteral("考评")};
    EditField grjl = ofKind("GRJL", "个人简历", EditorKind::Memo);
    grjl.wide = true;
    EditField bz = line("BZ", "备注");
    bz.wide = true;
    EditField lzyy = line("LZYY", "离职原因");
    lzyy.wide = true;
    Fields = {
        line("BH", "编号"),
        line("XM", "姓名"),
        line("S1", "助记码"),
        combo("XB", "性别", {QStringLiteral("男"), QStringLiteral("女")}),
        lookup("BMID", "部门", "Bm"),
        lookup("YGLBID", "类别", "Yglb"),
        combo("MZ", "民族"),
        ofKind("CSRQ", "出生日期", EditorKind::Date),
        combo("XL", "学历"),
        combo("XLLB", "学历类别"),
        combo("ZZMM", "政治面貌"),
        line("JG", "籍贯"),
        combo("ZW", "职务"),
        combo("JSZC", "技术职称"),
        combo("ZUANYE", "专业"),
        line("XUEXIAO", "毕业院校"),
        ofKind("BYRQ", "毕业时间", EditorKind::Date),
        line("SFZCODE", "身份证号"),
        line("ZZ", "现居住地"),
        line("LXDH", "联系电话"),
        line("MOVEPHONE", "手机"),
        line("S2", "电子邮件"),
        combo("PYXS", "聘用形式"),
        combo("LAIYUAN", "录用来源"),
        ofKind("RZRQ", "入职日期", EditorKind::Date),
        ofKind("ZZRQ", "转正日期", EditorKind::Date),
        ofKind("QDRQ", "合同签订", EditorKind::Date),
        ofKind("HTDQSJ", "合同到期", EditorKind::Date),
        line("JBGZ", "基本工资"),
        line("GZKH", "工资卡号"),
        line("YBH", "医保号"),
        line("SBH", "社保号"),
        line("GJJ", "公积金"),
        line("DAH", "员工档案号"),
        ofKind("DWGL", "本单位工龄", EditorKind::Spin),
        ofKind("GL", "工龄", EditorKind::Spin),
        check("HF", "已 参 保"),
        check("CB", "已   婚"),
        check("YWYBZ", "业 务 员"),
        check("LZ", "已 离 职"),
        ofKind("LZRQ", "离职日期", EditorKind::Date),
        combo("LZLX", "离职类型", {QStringLiteral("辞职"), QStringLiteral("辞退"), QStringLiteral("退休")}),
        lzyy,
        grjl,
        bz};
    chooseFile = [](QWidget *parent) {
        return QFileDialog::getOpenFileName(parent, QStringLiteral("载入图片"), {}, pictureFilter());
    };
}

TfrmEmployeeEdit::~TfrmEmployeeEdit() = default;

void TfrmEmployeeEdit::FormShow()
{
    FAssignIdOnPost = true;
    FRequiredFields = QStringLiteral("BH;XM;BMID");
    zq::session::TData &data = *zq::session::TData::instance();
    for (const char *name : {"Bm", "Yglb"}) {
        ClientDataSet &lookupDs = data.ds(QLatin1String(name));
        if (!lookupDs.isActive())
            lookupDs.open();
    }
    TfrmComEdit::FormShow();
    // The drop-downs offer the option lists (a list that already holds entries keeps them).
    for (const auto &list : kCodeLists) {
        auto *box = qobject_cast<zq::widgets::DbComboBox *>(control(QLatin1String(list.field)));
        if (!box || box->count() > 1)
            continue;
        QStringList options;
        zq::session::FillProjectOptions(options,
                                        zq::session::CodeComboCategory(QLatin1String(list.listName)));
        box->setItems(options);
        box->refreshFromField();
    }
    refreshPhoto();
}

void TfrmEmployeeEdit::FormClose()
{
    for (auto &history : m_history)
        if (history && history->isActive())
            history->close();
    TfrmComEdit::FormClose();
}

void TfrmEmployeeEdit::dsOnNewRecord(ClientDataSet &ds)
{
    TfrmComEdit::dsOnNewRecord(ds);
    const QString today = zq::session::ServerDate();
    ds.fieldByName(QStringLiteral("RZRQ")).setAsString(today);
    ds.fieldByName(QStringLiteral("QDRQ")).setAsString(today);
    ds.fieldByName(QStringLiteral("MZ")).setAsString(QStringLiteral("汉族"));
    ds.fieldByName(QStringLiteral("XB")).setAsString(QStringLiteral("男"));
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
    if (!ds.isEditing())
        return;
    const QString name = field->fieldName().toUpper();
    const auto copyName = [&](const char *lookupName, const char *target) {
        zq::dataset::Field *shown = ds.findField(QLatin1String(target));
        if (!shown)
            return;
        QString text;
        if (!field->isNull())
            text = zq::session::TData::instance()
                       ->ds(QLatin1String(lookupName))
                       .lookup(QStringLiteral("ID"), {field->value()}, QStringLiteral("MC"))
                       .toString();
        if (shown->asString() != text)
            shown->setAsString(text);
    };
    if (name == QLatin1String("BMID"))
        copyName("Bm", "aBMMC");
    else if (name == QLatin1String("YGLBID"))
        copyName("Yglb", "aYGLBMC");
    else if (name == QLatin1String("XM")) {
        // The mnemonic code from the name, unless one was given.
        zq::dataset::Field &s1 = ds.fieldByName(QStringLiteral("S1"));
        const QString xm = field->asString().trimmed();
        if (!xm.isEmpty() && s1.asString().isEmpty())
            s1.setAsString(zq::session::PinyinInitials(xm).trimmed());
    }
}

qint64 TfrmEmployeeEdit::currentId() const
{
    if (!FDataSet || !FDataSet->isActive() || FDataSet->state() == ClientDataSet::State::Insert)
        return 0;
    const zq::dataset::Field *id = FDataSet->findField(QStringLiteral("ID"));
    return id && !id->isNull() ? id->asInteger() : 0;
}

void TfrmEmployeeEdit::setPhoto(const QImage &image)
{
    m_photo = image;
    if (showPhoto)
        showPhoto(m_photo);
}

void TfrmEmployeeEdit::refreshPhoto()
{
    m_photoRow = FDataSet && FDataSet->isActive() ? FDataSet->bookmark() : 0;
    m_pendingBytes.clear();
    m_pendingExt.clear();
    const qint64 id = currentId();
    QImage image;
    if (id > 0) {
        ClientDataSet &q = zq::session::AcquireTempDataSet();
        q.setCommandText(QStringLiteral("select ID, Ext, pict from yg_pict where YGID = ?"));
        q.setParams({id});
        q.open();
        if (!q.isEmpty())
            image = QImage::fromData(q.fieldByName(QStringLiteral("pict")).value().toByteArray());
        q.close();
    }
    setPhoto(image);
}

QString TfrmEmployeeEdit::readPicture(const QString &fileName, QByteArray *bytes, QString *ext)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("不能读取文件“%1”！").arg(QFileInfo(fileName).fileName());
    if (file.size() > kMaxPictureBytes)
        return QStringLiteral("图片文件不能大于5MB，请选择较小的图片！");
    *bytes = file.readAll();
    if (QImage::fromData(*bytes).isNull())
        return QStringLiteral("不支持图片格式！");
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    *ext = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    return {};
}

void TfrmEmployeeEdit::loadPictureClick()
{
    const QString fileName = chooseFile ? chooseFile(view()) : QString();
    if (!fileName.isEmpty())
        loadPicture(fileName);
}

void TfrmEmployeeEdit::loadPicture(const QString &fileName)
{
    QByteArray bytes;
    QString ext;
    const QString refusal = readPicture(fileName, &bytes, &ext);
    if (!refusal.isEmpty()) {
        messages().warning(refusal, {}, view());
        zq::dataset::abortSilently();
    }
    const qint64 id = currentId();
    if (id > 0) {
        storePicture(id, bytes, ext);
        setPhoto(QImage::fromData(bytes));
        return;
    }
    // A new employee: stored right after the row is saved.
    setPhoto(QImage::fromData(bytes));
    m_pendingBytes = bytes;
    m_pendingExt = ext;
}

void TfrmEmployeeEdit::storePicture(qint64 employeeId, const QByteArray &bytes, const QString &ext)
{
    // The old photo goes and the new one comes in one batch: never none after a failure, never two.
    try {
        const qint64 pictureId = zq::session::AllocateId(QStringLiteral("yg_pict"));
        zq::wire::BatchStep remove;
        remove.provider = QStringLiteral("pYg_Pict");
        remove.commandText = QStringLiteral("delete from yg_pict where YGID = ?");
        remove.params = {employeeId};
        zq::wire::BatchStep insert;
        insert.provider = QStringLiteral("pYg_Pict");
        insert.commandText = QStringLiteral("insert into yg_pict (ID, YGID, Ext, pict) values (?, ?, ?, ?)");
        insert.params = {pictureId, employeeId, ext, bytes};
        zq::session::TData::instance()->cn().applyBatch({remove, insert});
    } catch (const std::exception &) {
        messages().error(QStringLiteral("保存图片失败！"), {}, view());
        zq::dataset::abortSilently();
    }
}

void TfrmEmployeeEdit::clearPictureClick()
{
    const qint64 id = currentId();
    if (id <= 0) {
        m_pendingBytes.clear();
        m_pendingExt.clear();
        setPhoto({});
        return;
    }
    if (messages().question(QStringLiteral("确实要删除图片吗？"), QStringLiteral("询问"),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton,
                            view()) != QMessageBox::Yes)
        return;
    if (!zq::session::RunSql(QStringLiteral("delete from yg_pict where YGID = ?"), {id})) {
        messages().error(QStringLiteral("删除图片失败！"), {}, view());
        zq::dataset::abortSilently();
    }
    setPhoto({});
}

void TfrmEmployeeEdit::MyAfterApplyUpdates()
{
    // A picture chosen for a new employee is stored once the employee row stands.
    if (m_pendingBytes.isEmpty() || FLastId.isEmpty())
        return;
    const QByteArray bytes = m_pendingBytes;
    const QString ext = m_pendingExt;
    m_pendingBytes.clear();
    m_pendingExt.clear();
    storePicture(FLastId.toLongLong(), bytes, ext);
}

void TfrmEmployeeEdit::btnInsert_NewClick()
{
    TfrmComEdit::btnInsert_NewClick();
    m_pendingBytes.clear();
    m_pendingExt.clear();
    setPhoto({});
    if (auto *v = qobject_cast<ComEditView *>(view()))
        v->pages()->setCurrentIndex(0);
}

ClientDataSet &TfrmEmployeeEdit::historyDataSet(int page)
{
    const int i = qBound(1, page, 4) - 1;
    if (!m_history[i]) {
        m_history[i] = std::make_unique<ClientDataSet>();
        ClientDataSet &ds = *m_history[i];
        ds.setObjectName(QLatin1String(kHistoryPages[i].provider).mid(1));
        if (zq::session::TData *data = zq::session::TData::instance())
            ds.setConnection(&data->cn());
        ds.setProviderName(QLatin1String(kHistoryPages[i].provider));
        ds.setReadOnly(true);
    }
    return *m_history[i];
}

void TfrmEmployeeEdit::openHistory(int page)
{
    if (page < 1 || page > 4 || !FDataSet)
        return;
    const HistoryPage &h = kHistoryPages[page - 1];
    ClientDataSet &ds = historyDataSet(page);
    if (ds.isActive())
        ds.close();
    ds.setCommandText(QStringLiteral("select * from %1 where %2 = ?")
                          .arg(QLatin1String(h.table), QLatin1String(h.codeField)));
    ds.setParams({FDataSet->fieldByName(QStringLiteral("BH")).asString()});
    ds.open();
}

void TfrmEmployeeEdit::historyDoubleClick(int page)
{
    if (page >= 1 && page <= 4)
        messages().information(QString::fromUtf8(kHistoryPages[page - 1].message), {}, view());
}

void TfrmEmployeeEdit::CreateControls(ComEditView &view)
{
    // The photo at the right of the first page, with its two buttons under it.
    QWidget *first = view.page(0);
    auto *panel = new QWidget(first);
    panel->setObjectName(QStringLiteral("PhotoPanel"));
    auto *box = new QVBoxLayout(panel);
    box->setContentsMargins(0, 0, 0, 0);
    auto *picture = new QLabel(panel);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setFixedSize(150, 180);
    picture->setAlignment(Qt::AlignCenter);
    picture->setFrameShape(QFrame::StyledPanel);
    picture->setText(QStringLiteral("照片"));
    box->addWidget(picture);
    auto *load = new QPushButton(QStringLiteral("载入图片"), panel);
    load->setObjectName(QStringLiteral("btnLoadPicture"));
    load->setAutoDefault(false);
    auto *clear = new QPushButton(QStringLiteral("清空图片"), panel);
    clear->setObjectName(QStringLiteral("btnClearPicture"));
    clear->setAutoDefault(false);
    box->addWidget(load);
    box->addWidget(clear);
    box->addStretch();
    if (auto *grid = qobject_cast<QGridLayout *>(first->layout()))
        grid->addWidget(panel, 0, 4, 9, 1, Qt::AlignTop);
    QObject::connect(load, &QPushButton::clicked, &view,
                     [this, &view] { zq::widgets::runAction(&view, [this] { loadPictureClick(); }); });
    QObject::connect(clear, &QPushButton::clicked, &view,
                     [this, &view] { zq::widgets::runAction(&view, [this] { clearPictureClick(); }); });
    showPhoto = [picture](const QImage &image) {
        if (image.isNull()) {
            picture->setPixmap({});
            picture->setText(QStringLiteral("照片"));
            return;
        }
        picture->setPixmap(QPixmap::fromImage(
            image.scaled(picture->size() - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    };

    // "新增部门": the department window, then the department list afresh.
    view.addSideButton(QStringLiteral("btnNewDepart"), QStringLiteral("新增部门"), [this, &view] {
        TTreeModelFrm departments(std::make_unique<TDepartFrm>(), &view);
        departments.exec();
        ClientDataSet &bm = zq::session::TData::instance()->ds(QStringLiteral("Bm"));
        if (bm.isActive())
            bm.close();
        bm.open();
    });

    // The history pages: read-only grids filled when the page is turned to.
    for (int page = 1; page <= 4; ++page) {
        auto *grid = new zq::widgets::DataGrid(view.page(page));
        grid->setObjectName(QStringLiteral("GridHistory%1").arg(page));
        grid->setReadOnly(true);
        grid->setRowSelect(true);
        grid->setDataSet(&historyDataSet(page));
        auto *layout = qobject_cast<QGridLayout *>(view.page(page)->layout());
        if (layout) {
            layout->addWidget(grid, 0, 0, 1, 4);
            layout->setRowStretch(0, 1);
            layout->setRowStretch(1, 0);
        }
        QObject::connect(grid, &QAbstractItemView::doubleClicked, &view,
                         [this, page] { historyDoubleClick(page); });
    }
    QObject::connect(view.pages(), &QTabWidget::currentChanged, &view, [this, &view](int index) {
        if (index >= 1 && index <= 4)
            zq::widgets::runAction(&view, [this, index] { openHistory(index); });
    });
}

} // namespace zq::masterdata
