// The picture control bound to a binary field: what it shows for each row, what loading a file
// stores, what it refuses, and that clearing is left to its owner.

#include "platform/widgets/dbpicture.h"
#include "platform/widgets/messageservice.h"

#include <QBuffer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using zq::dataset::ClientDataSet;
using zq::widgets::DbPicture;

namespace
{

QByteArray pictureBytes(const QSize &size, const char *format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Photos as a packet: ID, Ext, pict; the first row has a picture, the second none.
std::unique_ptr<ClientDataSet> photoDataSet()
{
    using zq::FieldType;
    using zq::UpdateRole;
    using zq::wire::FieldDesc;
    zq::wire::DataPacket p;
    p.fields = {FieldDesc{QStringLiteral("ID"), FieldType::Integer, 0, UpdateRole::Identity, false},
                FieldDesc{QStringLiteral("Ext"), FieldType::Text, 20, UpdateRole::Data, false},
                FieldDesc{QStringLiteral("pict"), FieldType::Binary, 0, UpdateRole::Data, false}};
    p.rows = {zq::wire::Row{1, QStringLiteral(".png"), pictureBytes(QSize(300, 100), "PNG")},
              zq::wire::Row{2, QVariant(), QVariant()}};
    p.eof = true;
    auto ds = std::make_unique<ClientDataSet>(QStringLiteral("Photos"));
    ds->loadFromPacket(p);
    return ds;
}

} // namespace

TEST(DbPicture, ShowsTheRowsPictureScaledAndStoresALoadedFileAsItIs)
{
    zq::widgets::ScriptedMessages messages;
    QTemporaryDir dir;
    auto ds = photoDataSet();
    DbPicture picture(nullptr, QSize(150, 180));
    picture.bind(ds.get(), QStringLiteral("pict"));
    picture.setExtField(QStringLiteral("Ext"));
    QSignalSpy loaded(&picture, &DbPicture::pictureLoaded);
    QSignalSpy cleared(&picture, &DbPicture::clearClicked);

    // A wide picture fits the width of the area, its proportions kept.
    ds->setCurrentRow(0);
    ASSERT_FALSE(picture.image().isNull());
    EXPECT_EQ(picture.image().size(), QSize(300, 100));
    const QPixmap shown = picture.pictureLabel()->pixmap();
    EXPECT_EQ(shown.width(), 146);
    EXPECT_NEAR(shown.height(), 146 / 3, 1);
    ds->setCurrentRow(1);
    EXPECT_TRUE(picture.image().isNull());
    EXPECT_TRUE(picture.pictureLabel()->pixmap().isNull());

    // A JPEG file: its bytes and extension go into the row unchanged.
    const QString path = dir.filePath(QStringLiteral("Face.JPG"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray jpeg = pictureBytes(QSize(90, 120), "JPEG");
    file.write(jpeg);
    file.close();
    picture.chooseFile = [&](QWidget *) { return path; };
    picture.loadButton()->click();
    EXPECT_EQ(ds->state(), ClientDataSet::State::Edit);
    EXPECT_EQ(ds->fieldByName(QStringLiteral("pict")).value().toByteArray(), jpeg);
    EXPECT_EQ(ds->fieldByName(QStringLiteral("Ext")).asString(), QStringLiteral(".jpg"));
    EXPECT_EQ(picture.image().size(), QSize(90, 120));
    EXPECT_EQ(loaded.count(), 1);
    EXPECT_TRUE(messages->shown().isEmpty());

    // A file that is no picture is refused and changes nothing.
    const QString text = dir.filePath(QStringLiteral("notes.png"));
    QFile notes(text);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("plain text");
    notes.close();
    EXPECT_FALSE(picture.loadFile(text));
    EXPECT_EQ(messages->last().text, QStringLiteral("不支持图片格式！"));
    EXPECT_EQ(ds->fieldByName(QStringLiteral("pict")).value().toByteArray(), jpeg);
    EXPECT_EQ(loaded.count(), 1);

    // "清空图片" is the owner's to decide; clearField empties the row.
    picture.clearButton()->click();
    EXPECT_EQ(cleared.count(), 1);
    EXPECT_EQ(ds->fieldByName(QStringLiteral("pict")).value().toByteArray(), jpeg);
    picture.clearField();
    EXPECT_TRUE(ds->fieldByName(QStringLiteral("pict")).isNull());
    EXPECT_TRUE(ds->fieldByName(QStringLiteral("Ext")).isNull());
    EXPECT_TRUE(picture.image().isNull());
    ds->cancel();

    // Read-only: nothing to load or clear.
    picture.setBindingReadOnly(true);
    EXPECT_FALSE(picture.loadButton()->isEnabled());
    EXPECT_FALSE(picture.clearButton()->isEnabled());
}
