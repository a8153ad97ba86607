#pragma once

#include "client/masterdata/frmcomedit.h"

namespace zq::masterdata
{

// Short ways of writing an edit dialog's field list, one control per call.

// A control of a kind with its caption (a line edit unless told otherwise).
inline EditField editField(const char *field, const char *label, EditorKind kind = EditorKind::Line)
{
    EditField f;
    f.fieldName = QLatin1String(field);
    f.label = QString::fromUtf8(label);
    f.kind = kind;
    return f;
}

// The same, taking a whole row of the form (memos, long texts).
inline EditField wideField(const char *field, const char *label, EditorKind kind = EditorKind::Line)
{
    EditField f = editField(field, label, kind);
    f.wide = true;
    return f;
}

// A drop-down list of options (items may be filled later, e.g. from the option lists).
inline EditField comboField(const char *field, const char *label, const QStringList &items = {})
{
    EditField f = editField(field, label, EditorKind::Combo);
    f.items = items;
    return f;
}

// A check box with its text beside it.
inline EditField checkField(const char *field, const char *text)
{
    EditField f = editField(field, "", EditorKind::Check);
    f.checkText = QString::fromUtf8(text);
    return f;
}

// A lookup of ID -> MC in a shared dataset; the shown name is copied into copyTo when given.
inline EditField lookupField(const char *field, const char *label, const char *dataSet,
                             const char *copyTo = "")
{
    EditField f = editField(field, label, EditorKind::Lookup);
    f.lookupDataSet = QLatin1String(dataSet);
    f.lookupKey = QStringLiteral("ID");
    f.lookupDisplay = QStringLiteral("MC");
    f.lookupCopyTo = QLatin1String(copyTo);
    return f;
}

// A radio group of two or more choices; a truth field takes true for the first, false for the second.
inline EditField radioField(const char *field, const char *label, const QStringList &choices)
{
    EditField f = editField(field, label, EditorKind::Radio);
    f.items = choices;
    return f;
}

} // namespace zq::masterdata
