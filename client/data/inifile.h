#pragma once

#include <QString>
#include <QStringList>

namespace zq::session
{

// A small INI file in the classic Windows form: "[section]" lines and "name=value" lines.
// Sections and names compare without regard to case; the text is UTF-8. Lines the class does
// not understand are kept as they are when the file is written back.
class IniFile
{
public:
    explicit IniFile(const QString &path);

    QString path() const { return m_path; }
    bool exists() const;

    QString readString(const QString &section, const QString &name, const QString &defaultValue = {}) const;
    // Writes the value at once (creating the file and its folder when missing).
    // Returns false when the file cannot be written.
    bool writeString(const QString &section, const QString &name, const QString &value);

    // Name=value lookup over all lines, ignoring sections: the value of the first line whose
    // name part equals name (case-insensitive); empty when there is none.
    QString lookupValue(const QString &name) const;
    // Writes the value where lookupValue reads it: into the first line whose name part equals
    // name, keeping that line's section and spelling; with no such line, under
    // [section] name=. Returns false when the file cannot be written.
    bool writeLookupValue(const QString &name, const QString &value, const QString &section);

private:
    QStringList readLines() const;
    bool writeLines(const QStringList &lines);
    static int lookupLine(const QStringList &lines, const QString &name);

    QString m_path;
};

} // namespace zq::session
