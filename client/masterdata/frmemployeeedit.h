#pragma once

#include "client/masterdata/frmcomedit.h"
#include "platform/dataset/clientdataset.h"

#include <QByteArray>
#include <QImage>
#include <functional>
#include <memory>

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

    // Largest photo file accepted.
    static constexpr qint64 kMaxPictureBytes = 5 * 1024 * 1024;
    // Reads a picture file: its bytes and extension (lower case, with its dot), or the refusal
    // the user sees ("" when the file is a picture Qt reads and not too large).
    static QString readPicture(const QString &fileName, QByteArray *bytes, QString *ext);
    // The HR tables of the history pages (1: 培训 ... 4: 考评), their employee-code column and
    // the message a double-click shows.
    struct HistoryPage {
        const char *caption;
        const char *provider;
        const char *table;
        const char *codeField;
        const char *message;
    };
    static const HistoryPage kHistoryPages[4];

    // ---- photo ----
    // "载入图片": asks for a file (chooseFile) and takes it.
    void loadPictureClick();
    // Takes a picture file: shown at once; stored at once for a saved employee, after the save
    // for a new one.
    void loadPicture(const QString &fileName);
    // "清空图片".
    void clearPictureClick();
    // The photo shown (null: none).
    const QImage &photo() const { return m_photo; }
    bool hasPendingPicture() const { return !m_pendingBytes.isEmpty(); }
    // Reads the current employee's photo again and forgets a picture not yet stored.
    void refreshPhoto();
    // The file dialog; tests replace it. Returns the chosen name or "".
    std::function<QString(QWidget *parent)> chooseFile;
    // The view shows the photo through this.
    std::function<void(const QImage &)> showPhoto;

    // ---- history ----
    // Opens the rows of a history page (1..4) for the current employee's code.
    void openHistory(int page);
    zq::dataset::ClientDataSet &historyDataSet(int page);
    void historyDoubleClick(int page);

    // ---- the hooks ----
    void FormShow() override;
    void FormClose() override;
    void dsOnNewRecord(zq::dataset::ClientDataSet &ds) override;
    void sDataChange(zq::dataset::Field *field) override;
    void MyAfterApplyUpdates() override;
    void btnInsert_NewClick() override;
    void CreateControls(ComEditView &view) override;

private:
    qint64 currentId() const;
    void storePicture(qint64 employeeId, const QByteArray &bytes, const QString &ext);
    void setPhoto(const QImage &image);

    QImage m_photo;
    QByteArray m_pendingBytes;
    QString m_pendingExt;
    std::unique_ptr<zq::dataset::ClientDataSet> m_history[4];
    zq::dataset::ClientDataSet::Bookmark m_photoRow = 0; // the row the photo belongs to
};

} // namespace zq::masterdata
