#pragma once

#include "client/masterdata/frmcomedit.h"
#include "platform/dataset/clientdataset.h"

#include <QByteArray>
#include <QPointer>

namespace zq::widgets
{
class DbPicture;
}

namespace zq::masterdata
{

// "员工信息": the employee dialog. Besides the fields of the employee row it keeps the
// employee's photo (yg_pict: one row per employee holding the file's bytes and extension) and
// shows the employee's HR history on the pages 培训, 奖惩, 调动 and 考评 (read only).
class TfrmEmployeeEdit : public TfrmComEdit
{
public:
    TfrmEmployeeEdit();
    ~TfrmEmployeeEdit() override;

    // ---- photo ----
    // The picture just loaded: stored at once for a saved employee, after the save for a new one.
    void pictureLoaded();
    // "清空图片".
    void clearPictureClick();
    // The photo control (its picture, its "载入图片" and the file dialog it asks).
    zq::widgets::DbPicture *picture() const;
    bool hasPendingPicture() const;
    // Reads the current employee's photo again and forgets a picture not yet stored.
    void refreshPhoto();

    // ---- the hooks ----
    void FormShow() override;
    void FormClose() override;
    void dsOnNewRecord(zq::dataset::ClientDataSet &ds) override;
    void sDataChange(zq::dataset::Field *field) override;
    void MyAfterApplyUpdates() override;
    void btnInsert_NewClick() override;
    void CreateControls(ComEditView &view) override;

private:
    zq::dataset::ClientDataSet &photos() const;
    qint64 currentId() const;
    void storePicture(qint64 employeeId);

    QPointer<zq::widgets::DbPicture> m_picture;
    zq::dataset::ClientDataSet::Bookmark m_photoRow = 0; // the row the photo belongs to
};

} // namespace zq::masterdata
