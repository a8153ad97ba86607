/*
 * Exercises picture-file reading, the employee edit dialog, and the employee list and picker
 * against the running server. Picture files are generated into temporary directories and reach the
 * dialog through its file-chooser hook, so no file dialog opens. The Dialog helper wraps a
 * TfrmEmployeeEdit in a ComEditView over the session's shared "Yg" dataset, which EmployeeFixture
 * reopens before each case. EmployeeListTest opens TfrmEemployee in a ComJbzlView. Several cases
 * insert rows with adminSql and delete them again at their end, so the demo data the next case
 * reads is left as it was.
 */
#include "client/data/datahelpers.h"
#include "client/data/global.h"
#include "client/masterdata/comeditview.h"
#include "client/masterdata/comjbzlview.h"
#include "client/masterdata/frmeemployee.h"
#include "client/masterdata/frmemployeeedit.h"
#include "client/masterdata/treemodelfrm.h"
#include "client/support/sessionfixture.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbpicture.h"
#include "platform/widgets/dbradiogroup.h"
#include "platform/widgets/messageservice.h"
#include "platform/widgets/pagecontrol.h"
#include "platform/widgets/stdbtree.h"
#include "platform/widgets/visualsystem.h"

#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <sqlite3.h>

using zq::dataset::ClientDataSet;
using zq::masterdata::ComEditView;
using zq::masterdata::TfrmEmployeeEdit;
using zq::widgets::ScriptedMessages;

namespace
{

// A single value from a query, used to read the server's tables directly instead of through the
// dialog.
QVariant scalar(const QString &sql, const QVariantList &params = {})
{
    return zq::session::QueryValue(sql, params);
}

// A small portrait in a format, written to a file of the given name.
QString writePicture(const QTemporaryDir &dir, const QString &name, const char *format)
{
    // 120 by 160, taller than wide; this is the size the reopened dialog is checked against. The
    // second ellipse is centred at y 170, below the bottom edge of the 160-high image, so only its
    // upper part is drawn.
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
    // A failed save fails the expectation, but the path is returned anyway.
    EXPECT_TRUE(image.save(path, format));
    return path;
}

// The bytes of a file as they are on disk.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A picture file padded with trailing bytes to an exact size (decoders stop at the picture's end).
QString paddedPicture(const QTemporaryDir &dir, const QString &name, qint64 size)
{
    // Writes a PNG, then appends zero bytes up to the exact size. With size equal to
    // kMaxPictureFileBytes the file sits right at the limit, and one more byte puts it just over.
    const QString path = writePicture(dir, name, "PNG");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::Append));
    file.write(QByteArray(int(size - file.size()), '\0'));
    file.close();
    EXPECT_EQ(QFileInfo(path).size(), size);
    return path;
}

} // namespace

TEST(PictureFileTest, TakesEveryPictureFormatAsItsOwnBytesAndRefusesTheRest)
{
    QTemporaryDir dir;
    // A text file with a picture extension, which is refused for its content despite its name.
    QFile text(dir.filePath(QStringLiteral("notes.jpg")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("这不是图片");
    text.close();
    struct Case {
        const char *name;
        QString path;
        QString ext;     // expected extension when taken
        QString refusal; // expected refusal, empty when taken
    };
    const qint64 limit = zq::widgets::kMaxPictureFileBytes;
    // What the cases show: "c.JPEG" is taken as ".jpeg", so the extension is lowercased; a file
    // without an extension gives an empty one; a file of exactly the limit is taken and one byte
    // more is refused, so the limit is inclusive; the message for a missing file names only the
    // file, not the path.
    const Case cases[] = {
        {"png", writePicture(dir, QStringLiteral("a.png"), "PNG"), QStringLiteral(".png"), {}},
        {"jpg", writePicture(dir, QStringLiteral("b.jpg"), "JPEG"), QStringLiteral(".jpg"), {}},
        {"jpeg upper case", writePicture(dir, QStringLiteral("c.JPEG"), "JPEG"), QStringLiteral(".jpeg"), {}},
        {"bmp", writePicture(dir, QStringLiteral("d.bmp"), "BMP"), QStringLiteral(".bmp"), {}},
        {"no extension", writePicture(dir, QStringLiteral("portrait"), "PNG"), QString(), {}},
        {"exactly 5 MB", paddedPicture(dir, QStringLiteral("e.png"), limit), QStringLiteral(".png"), {}},
        {"one byte over 5 MB",
         paddedPicture(dir, QStringLiteral("f.png"), limit + 1),
         {},
         QStringLiteral("图片文件不能大于5MB，请选择较小的图片！")},
        {"not a picture", text.fileName(), {}, QStringLiteral("不支持图片格式！")},
        {"missing", dir.filePath(QStringLiteral("gone.png")), {}, QStringLiteral("不能读取文件“gone.png”！")},
    };
    for (const Case &c : cases) {
        // A taken picture keeps the file's bytes unchanged, with no re-encoding; a refused one
        // carries no bytes.
        const zq::widgets::PictureFile picture = zq::widgets::readPictureFile(c.path);
        EXPECT_EQ(picture.refusal, c.refusal) << c.name;
        if (!c.refusal.isEmpty()) {
            EXPECT_TRUE(picture.bytes.isEmpty()) << c.name;
            continue;
        }
        EXPECT_EQ(picture.ext, c.ext) << c.name;
        EXPECT_EQ(picture.bytes, fileBytes(c.path)) << c.name << ": the file's own bytes";
    }
    // The file dialog's filter has to offer each of the four accepted patterns.
    const QString filter = zq::widgets::pictureFileFilter();
    for (const char *pattern : {"*.png", "*.jpg", "*.jpeg", "*.bmp"})
        EXPECT_TRUE(filter.contains(QLatin1String(pattern))) << pattern;
}

namespace
{

// The dialog over the shared employee dataset, shown (not modally).
struct Dialog {
    // Declared before view, so it is constructed first and, because members are destroyed in
    // reverse order, outlives the view built over it.
    TfrmEmployeeEdit part;
    std::unique_ptr<ComEditView> view;
    Dialog(ClientDataSet &ds, const QString &mode)
    {
        // The part works on the given dataset in the given mode, set before the view is built from
        // the part: the cases use "A" for a new employee and "M" for the current one.
        part.FDataSet = &ds;
        part.FEditMode = mode;
        view = std::make_unique<ComEditView>(part);
        // The hook returns nextFile at the time of the click, so nextFile has to be set before
        // "btnLoadPicture" is clicked. It captures this, so a Dialog has to stay where it was
        // constructed.
        part.picture()->chooseFile = [this](QWidget *) { return nextFile; };
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    // Enters edit mode only if the dataset is not already editing, then sets the field; this is
    // how S1 and aBMMC get derived in the new-employee case.
    void set(const char *field, const QVariant &value)
    {
        ClientDataSet &ds = *part.FDataSet;
        if (!ds.isEditing())
            ds.edit();
        ds.fieldByName(QString::fromLatin1(field)).setValue(value);
    }
    void click(const char *button) { view->findChild<QPushButton *>(QString::fromLatin1(button))->click(); }
    QString nextFile;
};

// A session as SYS with the shared employee dataset open, every row read.
template <class Session> class EmployeeFixture : public Session
{
protected:
    // Stops if the base set-up already failed fatally. Otherwise "Yg" is closed if it was left
    // open and then opened again with a packet size of -1, so the read picks up rows that other
    // cases changed on the server.
    void SetUp() override
    {
        Session::SetUp();
        if (this->HasFatalFailure())
            return;
        ClientDataSet &ds = yg();
        if (ds.isActive())
            ds.close();
        ds.setPacketRecords(-1);
        ds.open();
    }
    ClientDataSet &yg() { return this->m_data->ds(QStringLiteral("Yg")); }
    // A fresh temporary directory per case for the generated picture files.
    QTemporaryDir m_files;
};

using EmployeeDialogTest = EmployeeFixture<SysSessionTest>;
// In the program's look with the Chinese font, for the screenshots.
using EmployeeShotsTest = EmployeeFixture<LookSessionTest>;

} // namespace

TEST_F(EmployeeDialogTest, ANewEmployeeGetsDefaultsMnemonicAndThePhotoAfterTheSave)
{
    ScriptedMessages messages;
    Dialog d(yg(), QStringLiteral("A"));
    // Mode "A" starts a new row with defaults: MZ and XB get fixed values, RZRQ and QDRQ get the
    // server's date, and the four flags are not null.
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

    // S1 is derived from the name's initials while it is empty: 欧阳娜娜 gives OYNN. Once set, it is
    // kept, so renaming the employee to 张三 leaves OYNN.
    d.set("BH", QStringLiteral("E901"));
    d.set("XM", QStringLiteral("欧阳娜娜"));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("S1")).asString(), QStringLiteral("OYNN"));
    d.set("XM", QStringLiteral("张三"));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("S1")).asString(), QStringLiteral("OYNN"))
        << "a given code stays";
    // Setting BMID looks the department name up into aBMMC (5 gives 销售一部); clearing BMID clears
    // the name.
    d.set("BMID", 5);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("aBMMC")).asString(), QStringLiteral("销售一部"));
    d.set("BMID", QVariant());
    EXPECT_EQ(ds.fieldByName(QStringLiteral("aBMMC")).asString(), QString());
    // The pay method is kept as its number.
    auto *pay = d.view->findChild<zq::widgets::DbRadioGroup *>(QStringLiteral("RzDBEdit_JSFF"));
    ASSERT_NE(pay, nullptr);
    EXPECT_EQ(pay->items(), QStringList({QStringLiteral("月薪"), QStringLiteral("计件")}));
    // The radio group's index starts at 0 and the stored number is one higher: the second item,
    // 计件, is stored as 2.
    pay->choose(1);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("JSFF")).asInteger(), 2);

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
    EXPECT_FALSE(d.part.picture()->image().isNull());
    EXPECT_TRUE(d.part.hasPendingPicture());
    EXPECT_FALSE(d.view->findChild<QLabel *>(QStringLiteral("Image1"))->pixmap().isNull());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from yg_pict")).toByteArray(), before);
    // With BMID set, the save goes through with no message. It writes the YG row with the last
    // name and the pay method, then a single yg_pict row with the extension ".png", lowercased
    // from "portrait.PNG", and the file's bytes.
    d.set("BMID", 5);
    messages->clearShown();
    d.click("btnOk_New");
    EXPECT_TRUE(messages->shown().isEmpty()) << messages->shownTexts().join(QLatin1Char('|')).toStdString();
    const qint64 id = scalar(QStringLiteral("select ID from YG where BH = 'E901'")).toLongLong();
    ASSERT_GT(id, 0);
    EXPECT_EQ(scalar(QStringLiteral("select XM from YG where ID = ?"), {id}).toString(),
              QStringLiteral("张三"));
    EXPECT_EQ(scalar(QStringLiteral("select JSFF from YG where ID = ?"), {id}).toInt(), 2);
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
    // Employee 0003 is an existing employee; the checks below expect no yg_pict row for this
    // employee after the refusals.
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
    // A file both over the limit and not a picture; the size refusal is the one shown, so size is
    // checked before content.
    QFile big(m_files.filePath(QStringLiteral("big.bmp")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write(QByteArray(int(zq::widgets::kMaxPictureFileBytes) + 1, 'x'));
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
    // In mode "M" the picture is stored at once, with ".jpeg" taken from the file's name;
    // cancelling the dialog keeps it, and a reopened dialog loads it back at 120 by 160.
    messages->clearShown();
    d.click("btnLoadPicture");
    EXPECT_TRUE(messages->shown().isEmpty()) << messages->shownTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from yg_pict where YGID = ?"), {id}).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select Ext from yg_pict where YGID = ?"), {id}).toString(),
              QStringLiteral(".jpeg"));
    d.click("btnCancel_New");
    {
        Dialog reopened(yg(), QStringLiteral("M"));
        EXPECT_EQ(reopened.part.picture()->image().size(), QSize(120, 160)) << "the .jpeg photo";
        reopened.click("btnCancel_New");
    }

    // A second picture replaces the first.
    Dialog again(yg(), QStringLiteral("M"));
    // A second load keeps one row per employee and replaces both the extension and the picture.
    again.nextFile = writePicture(m_files, QStringLiteral("face2.bmp"), "BMP");
    again.click("btnLoadPicture");
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from yg_pict where YGID = ?"), {id}).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select Ext from yg_pict where YGID = ?"), {id}).toString(),
              QStringLiteral(".bmp"));
    EXPECT_FALSE(again.part.picture()->image().isNull());
    // "清空图片": No keeps it, Yes deletes it.
    messages->script({QMessageBox::No});
    // Clearing asks first; No keeps the stored row, while Yes deletes it and empties the shown
    // picture.
    again.click("btnClearPicture");
    EXPECT_EQ(messages->last().text, QStringLiteral("确实要删除图片吗？"));
    EXPECT_EQ(messages->last().title, QStringLiteral("询问"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from yg_pict where YGID = ?"), {id}).toInt(), 1);
    messages->script({QMessageBox::Yes});
    again.click("btnClearPicture");
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from yg_pict where YGID = ?"), {id}).toInt(), 0);
    EXPECT_TRUE(again.part.picture()->image().isNull());
    again.click("btnCancel_New");
}

TEST_F(EmployeeDialogTest, HistoryPagesShowTheEmployeesOwnRows)
{
    ScriptedMessages messages;
    // Three training rows, two of them for 0001, and one reward row for 0001; all of them are
    // removed at the end.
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
    // For each history page: the number of rows expected for 0001, and the message a double-click
    // gives, which points to the module that maintains those rows. Pages 3 and 4 have no rows, and
    // a double-click there still gives the message.
    const Case cases[] = {{1, 2, QStringLiteral("请到【员工培训管理】模块进行相关操作！")},
                          {2, 1, QStringLiteral("请到【员工奖惩管理】模块进行相关操作！")},
                          {3, 0, QStringLiteral("请到【员工调动管理】模块进行相关操作！")},
                          {4, 0, QStringLiteral("请到【员工考评管理】模块进行相关操作！")}};
    for (const Case &c : cases) {
        d.view->pages()->setCurrentIndex(c.page);
        auto *grid = d.view->findChild<zq::widgets::DataGrid *>(QStringLiteral("GridDetail%1").arg(c.page));
        ASSERT_NE(grid, nullptr);
        ASSERT_NE(grid->dataSet(), nullptr);
        EXPECT_EQ(grid->dataSet()->recordCount(), c.rows) << c.page;
        // The signal is emitted directly with the first cell's index, which is invalid on an empty
        // grid.
        Q_EMIT grid->doubleClicked(grid->model()->index(0, 0));
        EXPECT_EQ(messages->last().text, c.message) << c.page;
    }
    // Exactly the employee's own training rows, read again for the next employee.
    auto *training = d.view->findChild<zq::widgets::DataGrid *>(QStringLiteral("GridDetail1"));
    ASSERT_NE(training, nullptr);
    d.view->pages()->setCurrentIndex(1);
    ClientDataSet &rows = *training->dataSet();
    QStringList names;
    for (rows.first(); !rows.eof(); rows.next()) {
        EXPECT_EQ(rows.fieldByName(QStringLiteral("F_EmpCode")).asString(), QStringLiteral("0001"));
        names << rows.fieldByName(QStringLiteral("F_name")).asString();
    }
    names.sort();
    EXPECT_EQ(names, QStringList({QStringLiteral("安全培训"), QStringLiteral("质量培训")}));
    // After Yg moves to 0002, leaving the training page and coming back shows only 0002's one row.
    ASSERT_TRUE(yg().locate(QStringLiteral("BH"), QStringLiteral("0002")));
    d.view->pages()->setCurrentIndex(0);
    d.view->pages()->setCurrentIndex(1);
    ASSERT_EQ(rows.recordCount(), 1);
    EXPECT_EQ(rows.fieldByName(QStringLiteral("F_name")).asString(), QStringLiteral("财务培训"));
    d.click("btnCancel_New");
    adminSql(QStringLiteral("delete from Rs_PX where ID in (9101, 9102, 9103)"));
    adminSql(QStringLiteral("delete from Rs_JC where ID = 9104"));
}

TEST_F(EmployeeDialogTest, ThePhotoIsShownScaledAndFollowsTheRowShown)
{
    ScriptedMessages messages;
    // The demo staff: some with a photo, some without.
    const qint64 withPhoto = scalar(QStringLiteral("select min(YGID) from yg_pict")).toLongLong();
    // Picks one demo employee with a photo and one without, taking the lowest ID in each group.
    const qint64 without =
        scalar(QStringLiteral("select min(ID) from YG where ID not in (select YGID from yg_pict)"))
            .toLongLong();
    ASSERT_GT(withPhoto, 0);
    ASSERT_GT(without, 0);
    ASSERT_TRUE(yg().locate(QStringLiteral("ID"), without));
    Dialog d(yg(), QStringLiteral("M"));
    auto *label = d.view->findChild<QLabel *>(QStringLiteral("Image1"));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(d.part.picture()->image().isNull());
    EXPECT_EQ(label->text(), QStringLiteral("照片"));

    // A tall picture much larger than the area: scaled down into it, its proportions kept.
    QImage tall(600, 1200, QImage::Format_RGB32);
    // 600 by 1200, a ratio of 0.5. It is shown scaled into the label with that ratio kept and its
    // height within 8 pixels of the label's, while the part keeps the picture at full size. In
    // mode "M" it is stored at once.
    tall.fill(Qt::darkCyan);
    const QString path = m_files.filePath(QStringLiteral("tall.png"));
    ASSERT_TRUE(tall.save(path, "PNG"));
    d.nextFile = path;
    d.click("btnLoadPicture");
    EXPECT_TRUE(messages->shown().isEmpty()) << messages->shownTexts().join(QLatin1Char('|')).toStdString();
    const QPixmap shown = label->pixmap();
    ASSERT_FALSE(shown.isNull());
    EXPECT_LE(shown.width(), label->width());
    EXPECT_LE(shown.height(), label->height());
    EXPECT_GE(shown.height(), label->height() - 8) << "fills the area's height";
    EXPECT_NEAR(double(shown.width()) / shown.height(), 0.5, 0.02);
    EXPECT_EQ(d.part.picture()->image().size(), tall.size()) << "the picture itself stays whole";
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from yg_pict where YGID = ?"), {without}).toInt(), 1);

    // Walking the rows shows each employee's own photo.
    for (int step = 0; step < 4 && d.part.canNext(); ++step) {
        // Up to four steps forward; each employee shows a picture exactly when yg_pict has a row
        // for that ID.
        d.click("btnNext_New");
        const qint64 id = yg().fieldByName(QStringLiteral("ID")).asInteger();
        const bool has =
            scalar(QStringLiteral("select count(*) from yg_pict where YGID = ?"), {id}).toInt() > 0;
        EXPECT_EQ(!d.part.picture()->image().isNull(), has) << "employee " << id;
    }
    ASSERT_TRUE(yg().locate(QStringLiteral("ID"), withPhoto));
    EXPECT_FALSE(d.part.picture()->image().isNull()) << "a demo portrait";
    d.click("btnCancel_New");
    // Removes the picture stored for the employee who had none, as the demo data was before.
    adminSql(QStringLiteral("delete from yg_pict where YGID = %1").arg(without));
}

TEST_F(EmployeeDialogTest, APictureForANewEmployeeIsDroppedWithTheEmployeeAndKeptByNew)
{
    ScriptedMessages messages;
    const int pictures = scalar(QStringLiteral("select count(*) from yg_pict")).toInt();
    {
        // Cancelled: neither the employee nor his picture.
        Dialog d(yg(), QStringLiteral("A"));
        // Cancelling a new employee discards the pending picture too: neither row is written, and
        // yg_pict keeps its count.
        d.set("BH", QStringLiteral("E902"));
        d.set("XM", QStringLiteral("取消者"));
        d.set("BMID", 5);
        d.nextFile = writePicture(m_files, QStringLiteral("x.png"), "PNG");
        d.click("btnLoadPicture");
        EXPECT_TRUE(d.part.hasPendingPicture());
        // "清空图片" of a new employee drops the waiting picture without asking.
        d.click("btnClearPicture");
        // For an unsaved employee, clearing only drops the held picture, so no question is asked.
        EXPECT_TRUE(messages->shown().isEmpty());
        EXPECT_FALSE(d.part.hasPendingPicture());
        EXPECT_TRUE(d.part.picture()->image().isNull());
        d.click("btnLoadPicture");
        d.click("btnCancel_New");
    }
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from YG where BH = 'E902'")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from yg_pict")).toInt(), pictures);

    // "新增": saved with the picture, then a fresh row with an empty picture on the first page.
    Dialog d(yg(), QStringLiteral("A"));
    d.set("BH", QStringLiteral("E903"));
    d.set("XM", QStringLiteral("李新"));
    d.set("BMID", 5);
    d.nextFile = writePicture(m_files, QStringLiteral("new.bmp"), "BMP");
    d.click("btnLoadPicture");
    // The page is switched away from the first one, to show that "新增" brings the dialog back to
    // the first page.
    d.view->pages()->setCurrentIndex(2);
    // Saves with the picture, then starts a new row in insert state with no picture and nothing
    // pending; the cancel afterwards drops only that blank row.
    d.click("btnInsert_New");
    EXPECT_TRUE(messages->shown().isEmpty()) << messages->shownTexts().join(QLatin1Char('|')).toStdString();
    const qint64 id = scalar(QStringLiteral("select ID from YG where BH = 'E903'")).toLongLong();
    ASSERT_GT(id, 0);
    EXPECT_EQ(scalar(QStringLiteral("select Ext from yg_pict where YGID = ?"), {id}).toString(),
              QStringLiteral(".bmp"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from yg_pict")).toInt(), pictures + 1);
    EXPECT_TRUE(d.part.picture()->image().isNull());
    EXPECT_FALSE(d.part.hasPendingPicture());
    EXPECT_EQ(d.view->pages()->currentIndex(), 0);
    EXPECT_EQ(yg().state(), ClientDataSet::State::Insert);
    d.click("btnCancel_New");
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from yg_pict")).toInt(), pictures + 1);
    // Both rows for E903 are deleted directly, because the dialog saved them.
    adminSql(QStringLiteral("delete from yg_pict where YGID = %1").arg(id));
    adminSql(QStringLiteral("delete from YG where ID = %1").arg(id));
}

TEST_F(EmployeeDialogTest, APhotoThatCannotBeStoredIsReportedAndNothingIsWritten)
{
    ScriptedMessages messages;
    // Inserted on the server, then Yg is reopened so the row is in the client dataset.
    adminSql(QStringLiteral("insert into YG (ID, BH, XM, BMID) values (9301, 'E9301', '离开者', 8)"));
    yg().close();
    yg().open();
    ASSERT_TRUE(yg().locate(QStringLiteral("BH"), QStringLiteral("E9301")));
    Dialog d(yg(), QStringLiteral("M"));
    // Another user deletes the employee while his dialog is open.
    adminSql(QStringLiteral("delete from YG where ID = 9301"));
    // The employee row is already gone when the picture is loaded, so storing it fails: one
    // message, no yg_pict row and no picture shown.
    d.nextFile = writePicture(m_files, QStringLiteral("late.png"), "PNG");
    d.click("btnLoadPicture");
    ASSERT_EQ(messages->shown().size(), 1) << messages->shownTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(messages->last().text, QStringLiteral("保存图片失败！"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from yg_pict where YGID = 9301")).toInt(), 0);
    EXPECT_TRUE(d.part.picture()->image().isNull()) << "the picture not stored is not shown";
    d.click("btnCancel_New");
}

TEST_F(EmployeeDialogTest, DropDownsOfferTheOptionListsAndNewDepartmentRereadsTheDepartments)
{
    ScriptedMessages messages;
    ASSERT_TRUE(yg().locate(QStringLiteral("BH"), QStringLiteral("0002")));
    Dialog d(yg(), QStringLiteral("M"));
    // Each combo box paired with the name of the option list it is filled from.
    const struct {
        const char *control;
        const char *list;
    } lists[] = {
        {"RzDBEdit_MZ", "民族"},       {"RzDBEdit_XL", "学历"},       {"RzDBEdit_XLLB", "学历类别"},
        {"RzDBEdit_ZZMM", "政治面貌"}, {"RzDBEdit_ZW", "职务"},       {"RzDBEdit_JSZC", "技术职称"},
        {"RzDBEdit_ZUANYE", "专业"},   {"RzDBEdit_PYXS", "聘用形式"}, {"RzDBEdit_LAIYUAN", "录用来源"}};
    int filled = 0;
    for (const auto &l : lists) {
        auto *box = d.view->findChild<QComboBox *>(QLatin1String(l.control));
        ASSERT_NE(box, nullptr) << l.control;
        // The expected entries of a list are the Pub_Project rows whose parent is the row carrying
        // the list's name; each must be found in the box.
        ClientDataSet &q = zq::session::AcquireTempDataSet();
        q.setCommandText(QStringLiteral("select TypeName from Pub_Project where ParentCode in "
                                        "(select ItemType from Pub_Project where TypeName = ?)"));
        q.setParams({QString::fromUtf8(l.list)});
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            EXPECT_GE(box->findText(q.fieldByName(QStringLiteral("TypeName")).asString()), 0) << l.control;
            ++filled;
        }
        q.close();
    }
    EXPECT_GT(filled, 0) << "the demo option lists have entries";
    auto *leaving = d.view->findChild<QComboBox *>(QStringLiteral("RzDBEdit_LZLX"));
    ASSERT_NE(leaving, nullptr);
    // The leaving kinds are checked by their text rather than read from a table.
    for (const QString &kind : {QStringLiteral("辞职"), QStringLiteral("辞退"), QStringLiteral("退休")})
        EXPECT_GE(leaving->findText(kind), 0) << kind.toStdString();

    // "新增部门": the department window, and afterwards the department list holds what was added.
    adminSql(QStringLiteral("insert into BM (ID, MC, ParentCode) values (9401, '新设部门', 0)"));
    // Inserted on the server only, so Bm does not have it until the department window opened by
    // "新增部门" closes and the department list is read again.
    EXPECT_FALSE(m_data->ds(QStringLiteral("Bm")).locate(QStringLiteral("ID"), 9401));
    bool opened = false;
    whenModal<zq::masterdata::TTreeModelFrm>([&opened](zq::masterdata::TTreeModelFrm *w) {
        opened = true;
        static_cast<QDialog *>(w)->reject();
    });
    d.click("btnNewDepart");
    EXPECT_TRUE(opened);
    EXPECT_TRUE(m_data->ds(QStringLiteral("Bm")).locate(QStringLiteral("ID"), 9401));
    d.click("btnCancel_New");
    adminSql(QStringLiteral("delete from BM where ID = 9401"));
}

TEST_F(EmployeeDialogTest, TheDemoStaffHavePortraits)
{
    // Each portrait row is joined to its employee, so an empty XM shows a picture with no
    // employee.
    ClientDataSet &q = zq::session::AcquireTempDataSet();
    q.setCommandText(
        QStringLiteral("select P.YGID, P.Ext, P.pict, Y.XM from yg_pict P left join YG Y on P.YGID = Y.ID"));
    q.open();
    EXPECT_GE(q.recordCount(), 10);
    for (q.first(); !q.eof(); q.next()) {
        const QString who = q.fieldByName(QStringLiteral("YGID")).asString();
        EXPECT_FALSE(q.fieldByName(QStringLiteral("XM")).asString().isEmpty())
            << who.toStdString() << ": an employee's";
        const QImage portrait = QImage::fromData(q.fieldByName(QStringLiteral("pict")).value().toByteArray());
        EXPECT_FALSE(portrait.isNull()) << who.toStdString();
        // Taller than wide, like the portraits writePicture generates.
        EXPECT_GT(portrait.height(), portrait.width()) << who.toStdString() << ": a portrait";
        EXPECT_EQ(q.fieldByName(QStringLiteral("Ext")).asString(), QStringLiteral(".png"))
            << who.toStdString();
    }
    q.close();
}

// The employee list with its department tree and the employee dialog with a demo portrait,
// rendered with the Chinese font and the program's look, kept for review (zq-employees.png,
// zq-employee-edit.png, zq-employee-history.png in $ZQ_SHOTS_DIR, else /tmp).
TEST_F(EmployeeShotsTest, Screenshots)
{
    // Records any message instead of showing it.
    ScriptedMessages messages;
    {
        zq::masterdata::ComJbzlView list(std::make_unique<zq::masterdata::TfrmEemployee>());
        list.resize(1100, 600);
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        EXPECT_TRUE(list.grab().save(shotPath(QStringLiteral("zq-employees.png"))));
    }
    // The list closes the dataset it used when it is destroyed, so Yg is opened again for the
    // dialog.
    if (!yg().isActive())
        yg().open(); // the list closed what it opened
    // 王丽: a demo portrait and a few HR events.
    ASSERT_TRUE(yg().locate(QStringLiteral("BH"), QStringLiteral("0004")));
    {
        Dialog d(yg(), QStringLiteral("M"));
        QApplication::processEvents();
        EXPECT_FALSE(d.part.picture()->image().isNull());
        // Every field and the photo are inside the window, the fields wide enough to read.
        for (QWidget *w : d.view->findChildren<QWidget *>()) {
            // Only visible RzDBEdit_ fields and PhotoPanel are checked: each has to lie inside the
            // dialog, and each field has to be at least 60 pixels wide.
            const bool field = w->objectName().startsWith(QStringLiteral("RzDBEdit_"));
            if ((!field && w->objectName() != QLatin1String("PhotoPanel")) || !w->isVisibleTo(d.view.get()))
                continue;
            const QRect r(w->mapTo(d.view.get(), QPoint(0, 0)), w->size());
            EXPECT_TRUE(d.view->rect().contains(r)) << w->objectName().toStdString();
            if (field) {
                EXPECT_GE(w->width(), 60) << w->objectName().toStdString();
            }
        }
        EXPECT_TRUE(d.view->grab().save(shotPath(QStringLiteral("zq-employee-edit.png"))));
        d.view->pages()->setCurrentIndex(1);
        QApplication::processEvents();
        auto *training = d.view->findChild<zq::widgets::DataGrid *>(QStringLiteral("GridDetail1"));
        ASSERT_NE(training, nullptr);
        // 0004 has two demo training rows, and the first column is 开始日期.
        EXPECT_EQ(training->model()->rowCount(), 2);
        EXPECT_EQ(training->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("开始日期"));
        EXPECT_TRUE(d.view->grab().save(shotPath(QStringLiteral("zq-employee-history.png"))));
        d.click("btnCancel_New");
    }
}

namespace
{

class EmployeeListTest : public EmployeeDialogTest
{
protected:
    // Select mode is set on the part before the view is built from it and shown.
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
    // The BH of every row in dataset order, so the order check can compare it with a sorted copy.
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
    // Marks 0006 as left, to show that the plain list still lists that employee; it is reset at
    // the end.
    adminSql(QStringLiteral("update YG set LZ = 1 where BH = '0006'"));
    auto view = openList();
    EXPECT_EQ(view->windowTitle(), QStringLiteral("员工资料"));
    ASSERT_TRUE(view->tree()->isVisible());
    EXPECT_TRUE(view->findChild<QWidget *>(QStringLiteral("btnExcel"))->isVisible());
    ClientDataSet &ds = *view->part().dataSet();
    const int all = scalar(QStringLiteral("select count(*) from YG")).toInt();
    EXPECT_EQ(ds.recordCount(), all) << "those who left are listed too";
    QStringList sorted = codes(ds);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(codes(ds), sorted);

    // Department 4 narrows the list to departments 4, 5 and 6; department 6 alone narrows it to
    // its own rows, which include 0006; the root brings back every row.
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
    // Limits the user to departments 4, 5 and 6, so the tree shows three nodes and the list only
    // the employees of those departments.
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
    // Marks 0005 as left. Choosing that row by the action or by a double-click is refused with a
    // message, and the picker stays open with nothing chosen.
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
    // A double-click on the grid chooses the same way.
    messages->clearShown();
    Q_EMIT view->grid()->doubleClicked(view->grid()->currentIndex());
    ASSERT_EQ(messages->shown().size(), 1);
    EXPECT_EQ(messages->last().text, QStringLiteral("不能选择已经离职的员工!"));
    EXPECT_FALSE(view->part().FSelected);
    EXPECT_TRUE(list(*view).FSelectedCode.isEmpty());
    EXPECT_TRUE(view->isVisible());
    // A picker offers no export.
    auto *excel = view->findChild<QWidget *>(QStringLiteral("btnExcel"));
    // In picker mode the export button is hidden.
    ASSERT_NE(excel, nullptr);
    EXPECT_FALSE(excel->isVisible());
    // ... and neither does its separator: no two separators side by side.
    auto *bar = view->findChild<QToolBar *>();
    // Hidden actions are skipped; among the visible ones no separator may follow another, so
    // hiding export has to hide its separator too.
    ASSERT_NE(bar, nullptr);
    bool previousWasSeparator = false;
    for (QAction *a : bar->actions()) {
        if (!a->isVisible())
            continue;
        EXPECT_FALSE(previousWasSeparator && a->isSeparator()) << "two separators in a row";
        previousWasSeparator = a->isSeparator();
    }

    // 0004 is not marked as left, so the double-click chooses that row and fills in code, name and
    // department.
    ASSERT_TRUE(ds.locate(QStringLiteral("BH"), QStringLiteral("0004")));
    Q_EMIT view->grid()->doubleClicked(view->grid()->currentIndex());
    EXPECT_TRUE(view->part().FSelected);
    EXPECT_EQ(list(*view).FSelectedCode, QStringLiteral("0004"));
    EXPECT_EQ(view->part().FSelectedName, QStringLiteral("王丽"));
    EXPECT_EQ(list(*view).FSelectedDept, QStringLiteral("销售一部"));
    adminSql(QStringLiteral("update YG set LZ = 0 where BH = '0005'"));
}

TEST_F(EmployeeListTest, DeletingAnEmployeeDeletesHisPhoto)
{
    ScriptedMessages messages;
    // A photo row for the new employee, which deleting the employee has to remove as well.
    adminSql(QStringLiteral("insert into YG (ID, BH, XM, BMID) values (9201, 'E9201', '临时工', 8)"));
    adminSql(QStringLiteral("insert into yg_pict (ID, YGID, Ext) values (9201, 9201, '.png')"));
    auto view = openList();
    ClientDataSet &ds = *view->part().dataSet();
    ASSERT_TRUE(ds.locate(QStringLiteral("BH"), QStringLiteral("E9201")));
    // No leaves both rows; the row is located again before the Yes, so the deletion is aimed at
    // E9201.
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

// The photo goes in the delete's own transaction: when removing the photo fails (here a trigger
// refuses it), the employee stays too, and the row shows again.
TEST_F(EmployeeListTest, AFailedPhotoDeleteKeepsTheEmployee)
{
    ScriptedMessages messages;
    adminSql(QStringLiteral("insert into YG (ID, BH, XM, BMID) values (9202, 'E9202', '临时工', 8)"));
    adminSql(QStringLiteral("insert into yg_pict (ID, YGID, Ext) values (9202, 9202, '.png')"));
    // Clients may not make triggers: this one is written into the file beside the server.
    const QByteArray db = QDir(server()->dataDir()).filePath(QStringLiteral("001/ZqData.db")).toLocal8Bit();
    // Runs SQL directly on the database file under the server's data directory, through a separate
    // SQLite connection; the 5-second busy timeout waits out any locks the server holds.
    auto fileSql = [&db](const char *sql) {
        sqlite3 *c = nullptr;
        ASSERT_EQ(sqlite3_open_v2(db.constData(), &c, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        sqlite3_busy_timeout(c, 5000);
        EXPECT_EQ(sqlite3_exec(c, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(c);
        sqlite3_close(c);
    };
    // The trigger aborts every delete on yg_pict, so the photo delete inside the employee's delete
    // fails.
    fileSql("create trigger KeepPict before delete on yg_pict begin select raise(abort, 'kept'); end");
    auto view = openList();
    ClientDataSet &ds = *view->part().dataSet();
    ASSERT_TRUE(ds.locate(QStringLiteral("BH"), QStringLiteral("E9202")));
    // Yes answers the delete question, and Ok answers the error message that follows.
    messages->script({QMessageBox::Yes, QMessageBox::Ok});
    view->action(QStringLiteral("aDel"))->trigger();
    // The trigger is dropped before the checks, so a failing check cannot leave it in place for
    // later cases.
    fileSql("drop trigger KeepPict");
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from YG where ID = 9202")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from yg_pict where YGID = 9202")).toInt(), 1);
    // The whole delete is undone: both rows stay on the server, and the row shows in the list
    // again.
    EXPECT_TRUE(ds.locate(QStringLiteral("ID"), 9202)) << "the refused row shows again";
}

TEST_F(EmployeeListTest, ThePickerHelperReturnsTheChosenEmployeeOrNothing)
{
    ScriptedMessages messages;
    // Chosen: 李强 of 销售一部.
    whenModal<zq::masterdata::ComJbzlView>([](zq::masterdata::ComJbzlView *view) {
        // Runs when the picker opens modally: it checks the title, moves to 0005 and chooses it,
        // so PickEmployee returns that employee's ID, code, name and department.
        EXPECT_EQ(view->windowTitle(), QStringLiteral("请选择员工"));
        ASSERT_TRUE(view->part().dataSet()->locate(QStringLiteral("BH"), QStringLiteral("0005")));
        view->action(QStringLiteral("aSelectExit"))->trigger();
    });
    const auto chosen = zq::masterdata::PickEmployee(nullptr);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->id, QStringLiteral("5"));
    EXPECT_EQ(chosen->code, QStringLiteral("0005"));
    EXPECT_EQ(chosen->name, QStringLiteral("李强"));
    EXPECT_EQ(chosen->dept, QStringLiteral("销售一部"));

    // Left with "取消退出": nothing.
    whenModal<zq::masterdata::ComJbzlView>(
        [](zq::masterdata::ComJbzlView *view) { view->action(QStringLiteral("aExit"))->trigger(); });
    // Leaving through aExit makes PickEmployee return no value, and no message is shown by either
    // pick.
    EXPECT_FALSE(zq::masterdata::PickEmployee(nullptr).has_value());
    EXPECT_TRUE(messages->shown().isEmpty()) << messages->shownTexts().join(QLatin1Char('|')).toStdString();
}
