#pragma once

// A fresh SQLite file built from the schema's statements, for the schema tests.

#include "schema/seeds.h"
#include "schema/tabledef.h"
#include "server/storage/connection.h"

#include <QTemporaryDir>
#include <memory>

namespace zq::test
{

class SchemaDb
{
public:
    enum Content { TablesOnly, Seeded, Demo };

    explicit SchemaDb(schema::Database db, Content content = TablesOnly)
    {
        m_conn = std::make_unique<storage::Connection>(m_dir.filePath(QStringLiteral("test.db")), true);
        run(schema::createStatements(db));
        if (db == schema::Database::Account && content != TablesOnly)
            run(schema::accountSeedStatements());
        if (db == schema::Database::Account && content == Demo)
            run(schema::demoAccountStatements());
    }

    storage::Connection &conn() { return *m_conn; }

    void run(const QStringList &statements)
    {
        for (const QString &s : statements)
            m_conn->exec(s);
    }

    // Error message of a statement that must fail, or an empty text when it succeeded.
    QString failure(const QString &sql, const QVariantList &params = {})
    {
        try {
            m_conn->exec(sql, params);
        } catch (const storage::StorageError &e) {
            return e.message();
        }
        return {};
    }

    QVariant value(const QString &sql, const QVariantList &params = {})
    {
        return m_conn->scalar(sql, params);
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<storage::Connection> m_conn;
};

} // namespace zq::test
