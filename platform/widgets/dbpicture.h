#pragma once

#include "platform/widgets/dbcontrol.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

namespace zq::widgets
{

// A picture file as it is stored: the file's own bytes and its extension (lower case, with its
// dot), or the refusal the user is shown.
struct PictureFile {
    QByteArray bytes;
    QString ext;
    QString refusal; // empty: the file is a picture and may be taken
    bool ok() const { return refusal.isEmpty(); }
};

// Largest picture file a picture control takes.
constexpr qint64 kMaxPictureFileBytes = 5 * 1024 * 1024;

// Reads a picture file in any format Qt reads; refuses files that cannot be opened, are larger
// than maxBytes or hold no picture.
PictureFile readPictureFile(const QString &fileName, qint64 maxBytes = kMaxPictureFileBytes);
// The open dialog's filter: every format Qt reads, then all files.
QString pictureFileFilter();

// The picture of a binary field (a photo), shown scaled into a framed area with "载入图片" and
// "清空图片" under it. Loading takes a file's bytes unchanged into the field (and its extension
// into the extension field, when one is set); files that are too large or not pictures are
// refused with a message and change nothing. What "清空图片" means (clear the field, delete a
// row, ask first) is the owner's: the control only reports the click.
class DbPicture : public QWidget, public DbControl
{
    Q_OBJECT
public:
    explicit DbPicture(QWidget *parent = nullptr, const QSize &pictureSize = QSize(150, 180));

    // The field that takes the file's extension (".png"); empty: none.
    void setExtField(const QString &name) { m_extField = name; }
    // The open dialog; tests replace it. Returns the chosen name or "".
    std::function<QString(QWidget *parent)> chooseFile;

    // "载入图片": asks for a file and takes it.
    void loadClick();
    // Takes a file into the fields; false (after the refusal was shown) when it is refused.
    bool loadFile(const QString &fileName);
    // Empties the fields (in edit state).
    void clearField();

    // The picture shown (null: none) and the area it is scaled into.
    const QImage &image() const { return m_image; }
    QLabel *pictureLabel() const { return m_picture; }
    QPushButton *loadButton() const { return m_load; }
    QPushButton *clearButton() const { return m_clear; }

    void refreshFromField() override;

Q_SIGNALS:
    void pictureLoaded();
    void clearClicked();

private:
    void showImage(const QImage &image);

    QLabel *m_picture;
    QPushButton *m_load;
    QPushButton *m_clear;
    QImage m_image;
    QString m_extField;
};

} // namespace zq::widgets
