/*
 * Carries out a single-table window's operations on a borrowed ClientDataSet, calling the virtual
 * hooks a concrete window overrides around each dataset step. A save walks every modified row
 * through the required-field and record checks before any hook or send runs.
 */
#include "platform/widgets/singletablepart.h"

#include "platform/dataset/clientdataset.h"

namespace zq::widgets
{

using zq::dataset::ClientDataSet;
using zq::dataset::DataSetError;

SingleTablePart::SingleTablePart(ClientDataSet &dataSet, SingleTableSettings settings)
    : m_dataSet(dataSet), m_settings(std::move(settings)), m_scope(dataSet)
{
}

SingleTablePart::~SingleTablePart() = default;

void SingleTablePart::open()
{
    beforeOpen();
    if (!m_dataSet.isActive())
        m_dataSet.open();
    afterOpen();
}

void SingleTablePart::append()
{
    m_dataSet.append();
    initRecord(m_dataSet);
}

void SingleTablePart::save()
{
    // The pending edit is posted first, so that every row the loop visits carries its final values
    // and update status.
    m_dataSet.checkBrowseMode();
    // The loop moves the cursor, so the user's row is remembered here. A zero bookmark means there
    // is nothing to return to.
    const ClientDataSet::Bookmark here = m_dataSet.bookmark();
    for (int row = 0; row < m_dataSet.recordCount(); ++row) {
        m_dataSet.setCurrentRow(row);
        // Untouched rows skip every check, so an empty required field on an unmodified row never
        // blocks a save.
        if (m_dataSet.updateStatus() == ClientDataSet::UpdateStatus::Unmodified)
            continue;
        // A throw here ends the save on the failing row: the cursor stays there and the send and
        // save hooks never run.
        checkRequired();
        checkRecord(m_dataSet);
    }
    if (here)
        m_dataSet.gotoBookmark(here);
    beforeSave();
    sendChanges();
    afterSave();
}

void SingleTablePart::cancel()
{
    if (m_dataSet.isEditing())
        m_dataSet.cancel();
    m_dataSet.cancelUpdates();
}

bool SingleTablePart::hasChanges() const
{
    return m_dataSet.isModified() || m_dataSet.changeCount() > 0;
}

void SingleTablePart::sendChanges()
{
    if (m_dataSet.providerName().isEmpty()) {
        m_dataSet.mergeChangeLog();
        return;
    }
    // Any positive result from applyUpdates is refused with a message for the user.
    if (m_dataSet.applyUpdates(0) > 0)
        throw DataSetError(QStringLiteral("保存失败，请检查后重试"));
}

void SingleTablePart::checkRequired()
{
    for (int i = 0; i < m_settings.requiredFields.size(); ++i) {
        const QString &name = m_settings.requiredFields.at(i);
        const zq::dataset::Field &f = m_dataSet.fieldByName(name);
        if (f.isNull() || f.asString().trimmed().isEmpty()) {
            // Labels pair with fields by position. With three fields and two labels, the third
            // field is named by its displayLabel.
            const QString label =
                i < m_settings.requiredLabels.size() ? m_settings.requiredLabels.at(i) : f.displayLabel();
            throw DataSetError(QStringLiteral("%1不能为空").arg(label));
        }
    }
}

} // namespace zq::widgets
