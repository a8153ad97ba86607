/*
 * Reads picture files and shows and stores a binary picture field. readPictureFile checks that a
 * file can be opened, is within the size limit and decodes as an image. loadFile writes the file's
 * bytes into the bound field and its extension into an optional second field. refreshFromField
 * decodes the field again and shows it scaled. The clear button only emits clearClicked;
 * clearField has to be called by whoever handles that signal.
 */
#include "platform/widgets/dbpicture.h"

#include "platform/widgets/icons.h"
#include "platform/widgets/messageservice.h"
#include "platform/widgets/visualsystem.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zq::widgets
{

PictureFile readPictureFile(const QString &fileName, qint64 maxBytes)
{
    // The checks run in order: open, size, decode. The first one that fails sets refusal and
    // returns.
    PictureFile out;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        out.refusal = QStringLiteral("不能读取文件“%1”！").arg(QFileInfo(fileName).fileName());
        return out;
    }
    if (file.size() > maxBytes) {
        out.refusal =
            QStringLiteral("图片文件不能大于%1MB，请选择较小的图片！").arg(maxBytes / (1024 * 1024));
        return out;
    }
    out.bytes = file.readAll();
    if (QImage::fromData(out.bytes).isNull()) {
        // A refused result carries no bytes.
        out.bytes.clear();
        out.refusal = QStringLiteral("不支持图片格式！");
        return out;
    }
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    // "Photo.JPG" gives ".jpg". A name with no suffix gives an empty ext, which loadFile stores as
    // null.
    out.ext = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    return out;
}

QString pictureFileFilter()
{
    QStringList patterns;
    // One "*.fmt" pattern for each format the installed Qt image readers report.
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    return QStringLiteral("图片文件 (%1);;所有文件 (*)").arg(patterns.join(QLatin1Char(' ')));
}

DbPicture::DbPicture(QWidget *parent, const QSize &pictureSize)
    : QWidget(parent), DbControl(this), m_picture(new QLabel(this)),
      m_load(new QPushButton(icon(StandardAction::Import), QStringLiteral("载入图片"), this)),
      m_clear(new QPushButton(icon(StandardAction::Delete), QStringLiteral("清空图片"), this))
{
    m_picture->setObjectName(QStringLiteral("Image1"));
    m_picture->setFixedSize(pictureSize);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setFrameShape(QFrame::StyledPanel);
    m_load->setObjectName(QStringLiteral("btnLoadPicture"));
    m_clear->setObjectName(QStringLiteral("btnClearPicture"));
    for (QPushButton *b : {m_load, m_clear}) {
        b->setAutoDefault(false);
        b->setMinimumHeight(look::kButtonHeight);
    }
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(look::kSpacing / 2);
    box->addWidget(m_picture);
    box->addWidget(m_load);
    box->addWidget(m_clear);
    box->addStretch();

    // Tests can replace this before calling loadClick.
    chooseFile = [](QWidget *owner) {
        return QFileDialog::getOpenFileName(owner, QStringLiteral("载入图片"), {}, pictureFileFilter());
    };
    connect(m_link, &FieldLink::refreshNeeded, this, [this] { refreshFromField(); });
    connect(m_load, &QPushButton::clicked, this, [this] { loadClick(); });
    connect(m_clear, &QPushButton::clicked, this, [this] { Q_EMIT clearClicked(); });
    // The first refresh shows the placeholder or the field's picture and sets the button states.
    refreshFromField();
}

void DbPicture::loadClick()
{
    // An empty chooseFile, or a cancelled dialog (empty name), loads nothing.
    const QString fileName = chooseFile ? chooseFile(window()) : QString();
    if (!fileName.isEmpty())
        loadFile(fileName);
}

bool DbPicture::loadFile(const QString &fileName)
{
    const PictureFile picture = readPictureFile(fileName);
    if (!picture.ok()) {
        messages().warning(picture.refusal, {}, window());
        return false;
    }
    // If the field refuses the write, this returns false without showing any message, and the
    // extension field is left untouched.
    if (!m_link->write(picture.bytes))
        return false;
    if (!m_extField.isEmpty())
        if (dataset::Field *ext = dataSet()->findField(m_extField))
            ext->setValue(picture.ext.isEmpty() ? QVariant() : QVariant(picture.ext));
    refreshFromField();
    Q_EMIT pictureLoaded();
    return true;
}

void DbPicture::clearField()
{
    if (!m_link->write(QVariant()))
        return;
    if (!m_extField.isEmpty())
        if (dataset::Field *ext = dataSet()->findField(m_extField))
            ext->setValue(QVariant());
    refreshFromField();
}

void DbPicture::refreshFromField()
{
    QImage image;
    // A null field, or bytes that do not decode, both show the placeholder text.
    if (linkActive(m_link) && !field()->isNull())
        image = QImage::fromData(field()->value().toByteArray());
    showImage(image);
    const bool editable = canEdit();
    m_load->setEnabled(editable);
    m_clear->setEnabled(editable);
}

void DbPicture::showImage(const QImage &image)
{
    // m_image keeps the image at full size; only the pixmap is scaled.
    m_image = image;
    if (image.isNull()) {
        m_picture->setPixmap({});
        m_picture->setText(QStringLiteral("照片"));
        return;
    }
    // Scaled to the area, keeping its proportions, so a portrait is never distorted.
    const QSize room = m_picture->size() - QSize(4, 4);
    m_picture->setPixmap(
        QPixmap::fromImage(image.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

} // namespace zq::widgets
