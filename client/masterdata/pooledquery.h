#pragma once

#include <QString>
#include <QVariantList>
#include <functional>

namespace zq::dataset
{
class ClientDataSet;
}

namespace zq::masterdata
{

// Opens a query (all rows, values as typed parameters) on a dataset of the temporary pool, hands
// it to the reader and closes it again, also when the reader throws.
void readPooledQuery(const QString &sql, const QVariantList &params,
                     const std::function<void(zq::dataset::ClientDataSet &)> &read);

} // namespace zq::masterdata
