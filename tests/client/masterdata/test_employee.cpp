#include "client/data/datahelpers.h"
#include "client/data/global.h"
#include "client/masterdata/comeditview.h"
#include "client/masterdata/comjbzlview.h"
#include "client/masterdata/frmeemployee.h"
#include "client/masterdata/frmemployeeedit.h"
#include "client/support/sessionfixture.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/messageservice.h"
#include "platform/widgets/pagecontrol.h"
#include "platform/widgets/stdbtree.h"
#include "platform/widgets/visualsystem.h"

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using zq::dataset::ClientDataSet;
using zq::masterdata::ComEditView;
using zq::masterdata::TfrmEmployeeEdit;
using zq::widgets::ScriptedMessages;

namespace
{

QVariant scalar(const QString &sql, const QVariantList &params = {})
{
    return zq::session::QueryValue(sql, params);
}

// A small portrait in a format, written to a file of the given name.
QString writePicture(const QTemporaryDir &dir, const QString &name, const char *format)
{
    QImage image(120, 160, QImage::Format_RGB32);
    image.fill(QColor(0x2f, 0x6f, 0xca));
    QPainter p(&image);
    p.setBrush(QColor(0xf4, 0xc5, 0x9e));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPoint(60, 60), 32, 38);
    p.setBrush(QColor(0xee, 0xee, 0xee));
    p.drawEllipse(QPoint(60, 170), 55, 50);
    p.end();
    const QString path = dir.filePath(name);
    EXPECT_TRUE(image.save(path, format));
    return path;
}

class EmployeeDialogTest : public ServerSessionTest
{
protected:
    void SetUp() override
    {
        ServerSessionTest::SetUp();
        m_data = login(QStringLiteral("SYS"));
        ASSERT_TRUE(m_data);
        ClientDataSet &yg = m_data->ds(QStringLiteral("Yg"));
        if (yg.isActive())
            yg.close();
        yg.setPacketRecords(-1);
        yg.open();
    }
    void TearDown() override
    {
        m_data.reset();
        ServerSessionTest::TearDown();
    }
    ClientDataSet &yg() { return m_data->ds(QStringLiteral("Yg")); }

    // The dialog over the shared employee dataset, shown (not modally).
    struct Dialog {
        TfrmEmployeeEdit part;
        std::unique_ptr<ComEditView> view;
        Dialog(ClientDataSet &ds, const QString &mode)
        {
            part.FDataSet = &ds;
            part.FEditMode = mode;
            part.chooseFile = [this](QWidget *) { return nextFile; };
            view = std::make_unique<ComEditView>(part);
            view->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        }
        void set(const char *field, const QVariant &value)
        {
            ClientDataSet &ds = *part.FDataSet;
            if (!ds.isEditing())
                ds.edit();
            ds.fieldByName(QString::fromLatin1(field)).setValue(value);
        }
        void click(const char *button)
        {
            view->findChild<QPushButton *>(QString::fromLatin1(button))->click();
        }
        QString nextFile;
    };

    std::unique_ptr<zq::session::TData> m_data;
    QTemporaryDir m_files;
};

} // namespace

TEST_F(EmployeeDialogTest, ANewEmployeeGetsDefaultsMnemonicAndThePhotoAfterTheSave)
{
    ScriptedMessages messages;
    Dialog d(yg(), QStringLiteral("A"));
    EXPECT_EQ(d.view->windowTitle(), QStringLiteral("员工信息"));
    ClientDataSet &ds = yg();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("MZ")).asString(), QStringLiteral("汉族"));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("XB")).asString(), QStringLiteral("男"));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("RZRQ")).asString().left(10), zq::session::ServerDate());
    EXPECT_EQ(ds.fieldByName(QStringLiteral("QDRQ")).asString().left(10), zq::session::ServerDate());
    for (const char *flag : {"YWYBZ", "LZ", "HF", "CB"})
        EXPECT_FALSE(ds.fieldByName(QLatin1String(flag)).isNull()) << flag;
    const QStringList pages{QStringLiteral("基本信息"), QStringLiteral("培训"), QStringLiteral("奖惩"),
                            QStringLiteral("调动"), QStringLiteral("考评")};
    for (int i = 0; i < pages.size(); ++i)
        EXPECT_EQ(d.view->pages()->tabText(i), pages.at(i));

    d.set("BH", QStringLiteral("E901"));
    d.set("XM", QStringLiteral("欧阳娜娜"));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("S1")).asString(), QStringLiteral("OYNN"));
    d.set("XM", QStringLiteral("张三"));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("S1")).asString(), QStringLiteral("OYNN"))
        << "a given code stays";
    d.set("BMID", 5);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("aBMMC")).asString(), QStringLiteral("销售一部"));
    d.set("BMID", QVariant());
    EXPECT_EQ(ds.fieldByName(QStringLiteral("aBMMC")).asString(), QString());

    // The department is required.
    d.click("btnOk_New");
    ASSERT_FALSE(messages->shown().isEmpty());
    EXPECT_TRUE(messages->last().text.contains(QStringLiteral("未录入")))
        << messages->last().text.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from YG where BH = 'E901'")).toInt(), 0);

    // A picture for the new employee waits for the save.
    const QByteArray before = scalar(QStringLiteral("select count(*) from yg_pict")).toByteArray();
    d.nextFile = writePicture(m_files, QStringLiteral("portrait.PNG"), "PNG");
    d.click("btnLoadPicture");
    EXPECT_FALSE(d.part.photo().isNull());
    EXPECT_TRUE(d.part.hasPendingPicture());
    EXPECT_FALSE(d.view->findChild<QLabel *>(QStringLiteral("Image1"))->pixmap().isNull());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from yg_pict")).toByteArray(), before);
    d.set("BMID", 5);
    messages->clearShown();
    d.click("btnOk_New");
    EXPECT_TRUE(messages->shown().isEmpty()) << messages->shownTexts().join(QLatin1Char('|')).toStdString();
    const qint64 id = scalar(QStringLiteral("select ID from YG where BH = 'E901'")).toLongLong();
    ASSERT_GT(id, 0);
    EXPECT_EQ(scalar(QStringLiteral("select XM from YG where ID = ?"), {id}).toString(),
              QStringLiteral("张三"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from yg_pict where YGID = ?"), {id}).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select Ext from yg_pict where YGID = ?"), {id}).toString(),
              QStringLiteral(".png"));
    QFile file(d.nextFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ClientDataSet &q = zq::session::AcquireTempDataSet();
    q.setCommandText(QStringLiteral("select ID, pict from yg_pict where YGID = ?"));
    q.setParams({id});
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("pict")).value().toByteArray(), file.readAll())
        << "the file's bytes";
    q.close();
}

TEST_F(EmployeeDialogTest, PhotosOfASavedEmployeeAreStoredAtOnceAndRefusedWhenNoPicture)
{
    ScriptedMessages messages;
    ASSERT_TRUE(yg().locate(QStringLiteral("BH"), QStringLiteral("0003")));
    const qint64 id = yg().fieldByName(QStringLiteral("ID")).asInteger();
    Dialog d(yg(), QStringLiteral("M"));

    struct Case {
        const char *name;
        QString file;
        QString message;
    };
    QFile text(m_files.filePath(QStringLiteral("notes.jpg")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("这不是图片");
    text.close();
    QFile big(m_files.filePath(QStringLiteral("big.bmp")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write(QByteArray(int(TfrmEmployeeEdit::kMaxPictureBytes) + 1, 'x'));
    big.close();
    const Case refusals[] = {
        {"not a picture", text.fileName(), QStringLiteral("不支持图片格式！")},
        {"over 5 MB", big.fileName(), QStringLiteral("图片文件不能大于5MB，请选择较小的图片！")},
    };
    for (const Case &c : refusals) {
        messages->clearShown();
        d.nextFile = c.file;
        d.click("btnLoadPicture");
        ASSERT_EQ(messages->shown().size(), 1) << c.name;
        EXPECT_EQ(messages->last().text, c.message) << c.name;
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from yg_pict where YGID = ?"), {id}).toInt(), 0)
            << c.name;
    }

    // A JPEG saved as ".jpeg" is stored at once and shown again when the dialog reopens.
    d.nextFile = writePicture(m_files, QStringLiteral("face.jpeg"), "JPEG");
    messages->clearShown();
    d.click("btnLoadPicture");
    EXPECT_TRUE(messages->shown().isEmpty()) << messages->shownTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from yg_pict where YGID = ?"), {id}).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select Ext from yg_pict where YGID = ?"), {id}).toString(),
              QStringLiteral(".jpeg"));
    // A second picture replaces the first.
    d.nextFile = writePicture(m_files, QStringLiteral("face2.bmp"), "BMP");
    d.click("btnLoadPicture");
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from yg_pict where YGID = ?"), {id}).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select Ext from yg_pict where YGID = ?"), {id}).toString(),
              QStringLiteral(".bmp"));
    d.click("btnCancel_New");

    Dialog again(yg(), QStringLiteral("M"));
    EXPECT_FALSE(again.part.photo().isNull());
    // "清空图片": No keeps it, Yes deletes it.
    messages->script({QMessageBox::No});
    again.click("btnClearPicture");
    EXPECT_EQ(messages->last().text, QStringLiteral("确实要删除图片吗？"));
    EXPECT_EQ(messages->last().title, QStringLiteral("询问"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from yg_pict where YGID = ?"), {id}).toInt(), 1);
    messages->script({QMessageBox::Yes});
    again.click("btnClearPicture");
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from yg_pict where YGID = ?"), {id}).toInt(), 0);
    EXPECT_TRUE(again.part.photo().isNull());
    again.click("btnCancel_New");
}

TEST_F(EmployeeDialogTest, HistoryPagesShowTheEmployeesOwnRows)
{
    ScriptedMessages messages;
    adminSql(QStringLiteral("insert into Rs_PX (ID, F_EmpCode, F_name) values (9101, '0001', '安全培训')"));
    adminSql(QStringLiteral("insert into Rs_PX (ID, F_EmpCode, F_name) values (9102, '0001', '质量培训')"));
    adminSql(QStringLiteral("insert into Rs_PX (ID, F_EmpCode, F_name) values (9103, '0002', '财务培训')"));
    adminSql(QStringLiteral("insert into Rs_JC (ID, F_code, F_Xm) values (9104, '0001', '年度优秀')"));
    ASSERT_TRUE(yg().locate(QStringLiteral("BH"), QStringLiteral("0001")));
    Dialog d(yg(), QStringLiteral("M"));
    struct Case {
        int page;
        int rows;
        QString message;
    };
    const Case cases[] = {{1, 2, QStringLiteral("请到【员工培训管理】模块进行相关操作！")},
                          {2, 1, QStringLiteral("请到【员工奖惩管理】模块进行相关操作！")},
                          {3, 0, QStringLiteral("请到【员工调动管理】模块进行相关操作！")},
                          {4, 0, QStringLiteral("请到【员工考评管理】模块进行相关操作！")}};
    for (const Case &c : cases) {
        d.view->pages()->setCurrentIndex(c.page);
        EXPECT_EQ(d.part.historyDataSet(c.page).recordCount(), c.rows) << c.page;
        auto *grid = d.view->findChild<zq::widgets::DataGrid *>(QStringLiteral("GridHistory%1").arg(c.page));
        ASSERT_NE(grid, nullptr);
        Q_EMIT grid->doubleClicked(grid->model()->index(0, 0));
        EXPECT_EQ(messages->last().text, c.message) << c.page;
    }
    d.click("btnCancel_New");
    adminSql(QStringLiteral("delete from Rs_PX where ID in (9101, 9102, 9103)"));
    adminSql(QStringLiteral("delete from Rs_JC where ID = 9104"));
}

TEST_F(EmployeeDialogTest, Screenshot)
{
    const QFont font = QApplication::font();
    const QPalette palette = QApplication::palette();
    zq::widgets::applyVisualSystem(*qApp);
    if (QFontDatabase::families().contains(QStringLiteral("WenQuanYi Micro Hei"))) {
        QFont f(QStringLiteral("WenQuanYi Micro Hei"));
        f.setPointSize(10);
        QApplication::setFont(f);
    }
    ScriptedMessages messages;
    ASSERT_TRUE(yg().locate(QStringLiteral("BH"), QStringLiteral("0004")));
    {
        Dialog d(yg(), QStringLiteral("M"));
        d.nextFile = writePicture(m_files, QStringLiteral("wangli.png"), "PNG");
        d.click("btnLoadPicture");
        QTest::qWait(50);
        QDir().mkpath(QStringLiteral("/work/shots/m2"));
        EXPECT_TRUE(d.view->grab().save(QStringLiteral("/work/shots/m2/employee-dialog.png")));
        d.click("btnCancel_New");
    }
    QApplication::setFont(font);
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setPalette(palette);
}

namespace
{

class EmployeeListTest : public EmployeeDialogTest
{
protected:
    static std::unique_ptr<zq::masterdata::ComJbzlView> openList(bool picker = false)
    {
        auto part = std::make_unique<zq::masterdata::TfrmEemployee>();
        part->SetSelectMode(picker);
        auto view = std::make_unique<zq::masterdata::ComJbzlView>(std::move(part));
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return view;
    }
    static zq::masterdata::TfrmEemployee &list(zq::masterdata::ComJbzlView &view)
    {
        return static_cast<zq::masterdata::TfrmEemployee &>(view.part());
    }
    static QStringList codes(const ClientDataSet &ds)
    {
        QStringList out;
        const int bh = ds.fieldByName(QStringLiteral("BH")).index();
        for (int row = 0; row < ds.recordCount(); ++row)
            out << ds.valueAt(row, bh).toString();
        return out;
    }
};

} // namespace

TEST_F(EmployeeListTest, TheDepartmentTreeNarrowsTheListToADepartmentAndItsDescendants)
{
    ScriptedMessages messages;
    adminSql(QStringLiteral("update YG set LZ = 1 where BH = '0006'"));
    auto view = openList();
    EXPECT_EQ(view->windowTitle(), QStringLiteral("员工资料"));
    ASSERT_TRUE(view->tree()->isVisible());
    ClientDataSet &ds = *view->part().dataSet();
    const int all = scalar(QStringLiteral("select count(*) from YG")).toInt();
    EXPECT_EQ(ds.recordCount(), all) << "those who left are listed too";
    QStringList sorted = codes(ds);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(codes(ds), sorted);

    ASSERT_TRUE(view->tree()->selectKey(QStringLiteral("4")));
    const int sales = scalar(QStringLiteral("select count(*) from YG where BMID in (4, 5, 6)")).toInt();
    EXPECT_GT(sales, 0);
    EXPECT_EQ(ds.recordCount(), sales);
    ASSERT_TRUE(view->tree()->selectKey(QStringLiteral("6")));
    EXPECT_EQ(ds.recordCount(), scalar(QStringLiteral("select count(*) from YG where BMID = 6")).toInt());
    EXPECT_TRUE(codes(ds).contains(QStringLiteral("0006")));
    view->tree()->selectRoot();
    EXPECT_EQ(ds.recordCount(), all);
    adminSql(QStringLiteral("update YG set LZ = 0 where BH = '0006'"));
}

TEST_F(EmployeeListTest, TheListShowsOnlyTheDepartmentsTheUserMaySee)
{
    zq::session::TGlobal global;
    global.rights().SetDepartmentScope(QStringLiteral("4,5,6"));
    auto view = openList();
    EXPECT_EQ(view->tree()->nodeCount(), 3);
    ClientDataSet &ds = *view->part().dataSet();
    EXPECT_EQ(ds.recordCount(),
              scalar(QStringLiteral("select count(*) from YG where BMID in (4, 5, 6)")).toInt());
}

TEST_F(EmployeeListTest, ThePickerRefusesThoseWhoLeft)
{
    ScriptedMessages messages;
    adminSql(QStringLiteral("update YG set LZ = 1 where BH = '0005'"));
    auto view = openList(true);
    EXPECT_EQ(view->windowTitle(), QStringLiteral("请选择员工"));
    ClientDataSet &ds = *view->part().dataSet();
    ASSERT_TRUE(ds.locate(QStringLiteral("BH"), QStringLiteral("0005")));
    view->action(QStringLiteral("aSelectExit"))->trigger();
    EXPECT_EQ(messages->last().text, QStringLiteral("不能选择已经离职的员工!"));
    EXPECT_EQ(messages->last().title, QStringLiteral("信息"));
    EXPECT_FALSE(view->part().FSelected);
    EXPECT_TRUE(view->isVisible());

    ASSERT_TRUE(ds.locate(QStringLiteral("BH"), QStringLiteral("0004")));
    view->action(QStringLiteral("aSelectExit"))->trigger();
    EXPECT_TRUE(view->part().FSelected);
    EXPECT_EQ(list(*view).FSelectedCode, QStringLiteral("0004"));
    EXPECT_EQ(view->part().FSelectedName, QStringLiteral("王丽"));
    EXPECT_EQ(list(*view).FSelectedDept, QStringLiteral("销售一部"));
    adminSql(QStringLiteral("update YG set LZ = 0 where BH = '0005'"));
}

TEST_F(EmployeeListTest, DeletingAnEmployeeDeletesHisPhoto)
{
    ScriptedMessages messages;
    adminSql(QStringLiteral("insert into YG (ID, BH, XM, BMID) values (9201, 'E9201', '临时工', 8)"));
    adminSql(QStringLiteral("insert into yg_pict (ID, YGID, Ext) values (9201, 9201, '.png')"));
    auto view = openList();
    ClientDataSet &ds = *view->part().dataSet();
    ASSERT_TRUE(ds.locate(QStringLiteral("BH"), QStringLiteral("E9201")));
    messages->script({QMessageBox::No});
    view->action(QStringLiteral("aDel"))->trigger();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from YG where ID = 9201")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from yg_pict where YGID = 9201")).toInt(), 1);
    ASSERT_TRUE(ds.locate(QStringLiteral("BH"), QStringLiteral("E9201")));
    messages->script({QMessageBox::Yes});
    view->action(QStringLiteral("aDel"))->trigger();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from YG where ID = 9201")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from yg_pict where YGID = 9201")).toInt(), 0);
}
