#pragma once

#include "schema/providers.h"
#include "server/service/filterexpr.h"
#include "server/storage/statement.h"
#include "wire/types.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <memory>
#include <optional>

namespace zq::service
{

// State of one provider's dataset within a session: its current text and parameters, the
// fields it exposes, the open cursor and the filter.
struct ProviderDataset {
    const schema::ProviderDef *def = nullptr;
    QString text; // current Jet text; empty = the provider's default
    QVariantList params;
    bool opened = false;   // opened at least once (fields known)
    bool preLogin = false; // opened with the pre-login user list
    std::optional<storage::Statement> cursor;
    // Rows read ahead of the packets (the peeked row, or the rest drained before a write),
    // kept as the encoded CBOR row arrays they will be sent as.
    struct EncodedRows {
        QByteArray bytes;
        QList<qsizetype> ends; // end offset of each row in bytes
        qsizetype first = 0;   // rows before this one have been sent
        qsizetype count() const { return ends.size() - first; }
        bool isEmpty() const { return count() == 0; }
        void clear()
        {
            bytes.clear();
            ends.clear();
            first = 0;
        }
    } buffered;
    QList<wire::FieldDesc> fields;
    QList<int> columns;                    // result column of each field
    QList<bool> inferred;                  // type taken from the values (expressions)
    QList<bool> typePending;               // inferred, and the open's first packet has had no value yet
    QStringList originTable, originColumn; // where each field comes from (may be empty)
    std::shared_ptr<FilterExpr> filter;    // null: filtering off

    QString currentText() const { return text.isEmpty() ? def->defaultSql : text; }
    QStringList fieldNames() const
    {
        QStringList names;
        for (const auto &f : fields)
            names << f.name;
        return names;
    }
    QList<FieldType> fieldTypes() const
    {
        QList<FieldType> types;
        for (const auto &f : fields)
            types << f.type;
        return types;
    }
};

// Field and column names compare without regard to case.
inline bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The password column is never sent and never written through a dataset.
inline bool isPasswordName(const QString &name)
{
    return sameName(name, QStringLiteral("uPassword"));
}

inline bool isLazyType(FieldType t)
{
    return t == FieldType::Memo || t == FieldType::Binary;
}

// A value of a change-set map by field name, exact spelling first, then without regard to case.
inline QVariant valueByName(const QVariantMap &map, const QString &name, bool *present = nullptr)
{
    auto it = map.find(name);
    if (it == map.end()) {
        for (auto i = map.begin(); i != map.end(); ++i) {
            if (sameName(i.key(), name)) {
                it = i;
                break;
            }
        }
    }
    if (present)
        *present = it != map.end();
    return it == map.end() ? QVariant() : it.value();
}

} // namespace zq::service
