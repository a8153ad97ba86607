#pragma once

#include "schema/fieldtype.h"
#include "schema/updatetarget.h"

#include <QString>
#include <vector>

namespace zq::schema
{

// Which remote class serves the provider.
enum class Module { Main, Report };
// Which connection the provider's dataset runs on.
enum class Connection { Account, System };
// How the WHERE clause of generated UPDATE and DELETE statements is built.
enum class UpdateMode { All, Changed, KeyOnly };

struct ProviderField {
    QString name;
    FieldType type = FieldType::Text;
    int size = 0; // text width; 0 otherwise
    UpdateRole role = UpdateRole::Data;
};

struct ProviderDef {
    QString name;    // e.g. "pKh"
    QString dataset; // e.g. "Kh" (exceptions such as dspAccounts -> adsAccounts)
    Module module = Module::Main;
    Connection connection = Connection::Account;
    QString defaultSql;                // Jet-flavoured text; may be empty (scratch providers)
    std::vector<ProviderField> fields; // declared fields; empty = expose whatever the text returns
    UpdateMode updateMode = UpdateMode::All;
};

// The whole catalogue: 140 main-module providers plus dspAccounts handling as described,
// and 54 report-module providers.
const std::vector<ProviderDef> &providers();
// Case-insensitive lookup within one module; nullptr if absent.
const ProviderDef *findProvider(Module module, const QString &name);
// Case-insensitive lookup by dataset name within one module; nullptr if absent.
const ProviderDef *findProviderByDataset(Module module, const QString &dataset);

} // namespace zq::schema

namespace zq::schema
{

// Case-insensitive lookup of a declared field; nullptr if the provider does not declare it.
const ProviderField *findField(const ProviderDef &provider, const QString &name);

} // namespace zq::schema
