#pragma once

// A data folder whose demo account set "001" is made big on purpose (a table of random rows),
// so that backing it up or restoring it takes many steps: for tests of long calls.
#include "server/service/datafolder.h"
#include "server/storage/connection.h"

#include <QString>

namespace zq::test
{

// Prepares dir as a server data folder with the demo account set plus about megabytes of rows.
inline void makeBigAccount(const QString &dir, int megabytes)
{
    service::DataFolder folder(dir);
    folder.ensure();
    folder.ensureDemoAccount();
    storage::Connection db(folder.accountDbPath(QStringLiteral("001")));
    db.execScript(
        QStringLiteral("CREATE TABLE BulkRows (ID INTEGER PRIMARY KEY, Body BLOB); "
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                       "INSERT INTO BulkRows (Body) SELECT randomblob(4000) FROM n;")
            .arg(megabytes * 256));
}

} // namespace zq::test
