/*
 * Runs a parameterised query on a dataset from the temporary pool, fetches every row and passes
 * the dataset to the reader. A scope guard closes the dataset when the function ends.
 */
#include "client/masterdata/pooledquery.h"

#include "client/data/datahelpers.h"
#include "platform/dataset/clientdataset.h"

namespace zq::masterdata
{

void readPooledQuery(const QString &sql, const QVariantList &params,
                     const std::function<void(zq::dataset::ClientDataSet &)> &read)
{
    zq::dataset::ClientDataSet &q = zq::session::AcquireTempDataSet();
    struct Closer {
        zq::dataset::ClientDataSet &ds;
        ~Closer() { ds.close(); }
    } closer{q};
    q.close();
    q.setCommandText(sql);
    q.setParams(params);
    q.open();
    q.fetchAll();
    read(q);
}

} // namespace zq::masterdata
