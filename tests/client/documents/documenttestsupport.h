#pragma once

#include "client/data/data.h"
#include "client/documents/documentrules.h"
#include "client/documents/documentwindowfactory.h"
#include "client/documents/drilldown.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/datasetrules.h"
#include "platform/dataset/field.h"

#include <QApplication>
#include <memory>

// The document rules (line amounts, state texts) attached to the shared datasets as the program
// attaches them, for the life of the object (a fixture member created before the login).
class DocumentRulesInstalled
{
public:
    DocumentRulesInstalled() { zq::session::TData::setRules(&rules()); }
    ~DocumentRulesInstalled() { zq::session::TData::setRules(nullptr); }
    DocumentRulesInstalled(const DocumentRulesInstalled &) = delete;
    DocumentRulesInstalled &operator=(const DocumentRulesInstalled &) = delete;

    static const zq::dataset::DataSetRules &rules()
    {
        static const zq::dataset::DataSetRules r = [] {
            zq::dataset::DataSetRules built;
            zq::documents::registerDocumentRules(built);
            return built;
        }();
        return r;
    }
};

// Shows a document window in a mode on its kind's master dataset; with a number the dataset is
// opened on that document alone (its register's list query), as a register or drill-down does.
template <class W>
std::unique_ptr<W> showDocumentWindow(zq::session::TData &data, const QString &mode,
                                      const QString &billNo = {})
{
    auto w = std::make_unique<W>();
    if (!billNo.isEmpty()) {
        zq::dataset::ClientDataSet *zb = data.dataSet(w->MasterDataSetName);
        zb->close();
        zb->setCommandText(zq::documents::masterListSql(w->kind()) + QStringLiteral(" where Z.DJBH = ?"));
        zb->setParams({billNo});
        zb->open();
    }
    zq::documents::DocumentWindowRequest request;
    request.openMode = mode;
    w->applyRequest(request);
    w->show();
    QApplication::processEvents();
    return w;
}

// Sets a field of the current line, editing it when needed.
inline void setLineValue(zq::dataset::ClientDataSet &lines, const char *field, const QVariant &value)
{
    if (!lines.isEditing())
        lines.edit();
    lines.fieldByName(QLatin1String(field)).setValue(value);
}
