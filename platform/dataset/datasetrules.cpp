/*
 * Matches registered rules to a dataset by name and wires them into it. Every other method goes
 * through rulesFor, which returns pointers into m_rules in registration order, so a later add can
 * invalidate them. The first matching rule with a packet size decides packetRecords, and any
 * matching rule turns on reconcileDialog. attach combines all matching rules into one onCalcFields
 * handler and one beforeOpen handler, then registers applyFieldRules as the dataset's field set-up
 * and runs it once.
 */
#include "platform/dataset/datasetrules.h"

#include "platform/dataset/clientdataset.h"

namespace zq::dataset
{

namespace
{

bool sameName(const QString &a, const QString &b)
{
    // Dataset names match without regard to case, so the same rules serve a dataset however its
    // name is capitalised.
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

// Goes through Field::asFloat, so a null value also gives 0 and a text value that is not a number
// throws DataSetError.
double numberOf(const ClientDataSet &dataSet, const char *fieldName)
{
    const Field *f = dataSet.findField(QLatin1String(fieldName));
    return f ? f->asFloat() : 0.0;
}

void DataSetRules::add(DataSetRule rule)
{
    m_rules.push_back(std::move(rule));
}

std::vector<const DataSetRule *> DataSetRules::rulesFor(const QString &dataSet) const
{
    // A rule with namePrefix also serves every dataset whose name begins with its dataSet: a rule
    // for "Item" covers "ItemPicker1" as well; an exact match needs no flag.
    std::vector<const DataSetRule *> out;
    for (const DataSetRule &r : m_rules)
        if (sameName(r.dataSet, dataSet) ||
            (r.namePrefix && dataSet.startsWith(r.dataSet, Qt::CaseInsensitive)))
            out.push_back(&r);
    return out;
}

bool DataSetRules::reconcileDialog(const QString &dataSet) const
{
    for (const DataSetRule *r : rulesFor(dataSet))
        if (r->reconcileDialog)
            return true;
    return false;
}

std::optional<int> DataSetRules::packetRecords(const QString &dataSet) const
{
    // The first matching rule that sets a count decides, even when a later rule sets another; a
    // count of 0 still counts as set.
    for (const DataSetRule *r : rulesFor(dataSet))
        if (r->packetRecords)
            return r->packetRecords;
    return std::nullopt;
}

void DataSetRules::attach(ClientDataSet &d, const RuleContext &context) const
{
    const std::vector<const DataSetRule *> rules = rulesFor(d.name());
    std::vector<std::function<void(ClientDataSet &, const RuleContext &)>> calculations;
    QStringList lookups;
    for (const DataSetRule *r : rules) {
        // Structure is changed only while the dataset is closed; for an open dataset only the
        // handlers below are installed.
        if (!d.isActive()) {
            if (r->prepare)
                r->prepare(d);
            // Calculated fields exist before the first open so that every window sees them.
            for (const CalculatedField &c : r->calculatedFields) {
                // A field already declared, by an earlier rule or by prepare, is left as it is, so
                // attaching twice adds no duplicates.
                if (d.findField(c.name))
                    continue;
                Field &f = d.addField(c.name, c.type, c.size, FieldKind::Calculated);
                if (!c.label.isEmpty())
                    f.setDisplayLabel(c.label);
                if (!c.displayFormat.isEmpty())
                    f.setDisplayFormat(c.displayFormat);
            }
        }
        if (r->calculate)
            calculations.push_back(r->calculate);
        lookups << r->lookups;
    }
    // The dataset's handler is replaced only when some rule contributes, so an existing
    // onCalcFields or beforeOpen survives otherwise.
    if (!calculations.empty()) {
        d.events().onCalcFields = [calculations, context](ClientDataSet &ds) {
            for (const auto &calculate : calculations)
                calculate(ds, context);
        };
    }
    if (!lookups.isEmpty()) {
        lookups.removeDuplicates();
        d.events().beforeOpen = [lookups, context](ClientDataSet &) {
            // Without a dataSet function the lookups cannot be found, and the handler does
            // nothing.
            if (!context.dataSet)
                return;
            for (const QString &name : lookups) {
                ClientDataSet *lookup = context.dataSet(name);
                if (lookup && !lookup->isActive())
                    lookup->open();
            }
        };
    }
    // The lambda captures this, so this object must outlive the dataset: the set-up can run again
    // later, for example from DataSetScope::release.
    d.setFieldSetup([this](ClientDataSet &ds) { applyFieldRules(ds); });
    applyFieldRules(d);
}

void DataSetRules::applyFieldRules(ClientDataSet &d) const
{
    for (const DataSetRule *r : rulesFor(d.name())) {
        for (const auto &[fieldName, text] : r->texts) {
            Field *f = d.findField(fieldName);
            // A field that already has a get-text handler keeps it, so a window's or an earlier
            // rule's handler wins over a later rule.
            if (!f || f->onGetText)
                continue;
            // Only the display text goes through the rule; the edit text stays the plain asString
            // value.
            f->onGetText = [text](const Field &field, bool displayText) {
                return displayText ? text(field) : field.asString();
            };
        }
        for (const auto &[fieldNames, change] : r->changes) {
            for (const QString &name : fieldNames) {
                Field *f = d.findField(name);
                if (f && !f->onChange)
                    f->onChange = change;
            }
        }
    }
    // Numeric fields edit without thousands separators.
    for (Field *f : d.fields())
        if (f->isNumeric() && !f->displayFormat().isEmpty() && f->editFormat().isEmpty())
            f->setEditFormat(QString(f->displayFormat()).remove(QLatin1Char(',')));
}

} // namespace zq::dataset
