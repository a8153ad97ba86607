#pragma once

#include "platform/dataset/field.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace zq::dataset
{

class ClientDataSet;

// What the data module offers the rules it attaches to its datasets.
struct RuleContext {
    // Another dataset of the module by name; nullptr (or no function) when there is none.
    std::function<ClientDataSet *(const QString &name)> dataSet;
    // One value read from the server by a statement; no function: nothing can be read.
    std::function<QVariant(const QString &sql)> queryValue;
};

// A calculated field a rule fills; it is defined before the first open.
struct CalculatedField {
    QString name;
    FieldType type = FieldType::Float;
    int size = 0;
    QString label;
    QString displayFormat;
};

// A number field of the current record as a double; 0 when the dataset has no such field
// (rules shared by tables of which some lack a column).
double numberOf(const ClientDataSet &dataSet, const char *fieldName);

// The display and calculation rules of one dataset, registered by the library that owns the
// dataset's kind. The rules themselves are plain functions of field values.
struct DataSetRule {
    QString dataSet;         // compared without regard to case
    bool namePrefix = false; // also for datasets whose name starts with dataSet (picker copies)
    std::vector<CalculatedField> calculatedFields;
    // Sets calculated fields of the current record (runs inside onCalcFields).
    std::function<void(ClientDataSet &, const RuleContext &)> calculate;
    // Shown text of a field by its value (the edit text stays the plain value).
    std::vector<std::pair<QString, std::function<QString(const Field &)>>> texts;
    // Runs after any of the fields changed.
    std::vector<std::pair<QStringList, std::function<void(Field &)>>> changes;
    // Datasets opened (when not open yet) before this one opens.
    QStringList lookups;
    // Failed rows of applyUpdates go through the reconcile dialog.
    bool reconcileDialog = false;
    // Rows per packet; unset: the module's default.
    std::optional<int> packetRecords;
    // Fields declared before the first open (a provider that hides some of its columns).
    std::function<void(ClientDataSet &)> prepare;
};

// The rules of every dataset of the data module, filled once at start by the libraries that
// own the kinds; the module attaches them to each dataset it creates.
class DataSetRules
{
public:
    void add(DataSetRule rule);
    std::vector<const DataSetRule *> rulesFor(const QString &dataSet) const;
    bool reconcileDialog(const QString &dataSet) const;
    std::optional<int> packetRecords(const QString &dataSet) const;

    // Declares the structure and calculated fields, installs the calculation, the lookups and
    // the field set-up (ClientDataSet::fieldSetup, run now when the dataset is open). The
    // context must outlive the dataset's use of it; it is copied.
    void attach(ClientDataSet &dataSet, const RuleContext &context) const;
    // Gives the fields the dataset has now their shown texts and change rules (only where the
    // field has no handler of that kind yet) and numeric fields an edit format without
    // thousands separators.
    void applyFieldRules(ClientDataSet &dataSet) const;

private:
    std::vector<DataSetRule> m_rules;
};

} // namespace zq::dataset
