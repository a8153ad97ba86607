/*
 * Reads and writes an INI-style file by re-reading the whole file on every call and rewriting it
 * whole on every change; nothing is cached between calls. Section and key names compare
 * case-insensitively, and lines starting with ";" or "#" are comments. The lookup functions search
 * every name=value line regardless of section, while readString and writeString stay within one
 * section. The file is read as UTF-8 and written back as UTF-8 with CRLF line ends.
 */
#include "client/data/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace zq::session
{

namespace
{

bool isSectionLine(const QString &trimmed)
{
    return trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'));
}

QString sectionName(const QString &trimmed)
{
    return trimmed.mid(1, trimmed.size() - 2).trimmed();
}

// Splits "name=value" into its parts; false for lines without "=" or comments.
bool splitPair(const QString &line, QString *name, QString *value)
{
    const QString trimmed = line.trimmed();
    if (trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#')))
        return false;
    // The split is at the first "=", so a value may contain "=". For " a = b=c " the name is "a"
    // and the value "b=c".
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    *name = line.left(eq).trimmed();
    *value = line.mid(eq + 1).trimmed();
    return true;
}

} // namespace

IniFile::IniFile(const QString &path) : m_path(path) {}

bool IniFile::exists() const
{
    return QFileInfo::exists(m_path);
}

QStringList IniFile::readLines() const
{
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(f.readAll());
    // Removing the byte-order mark lets a header on the first line still be recognised. After CRLF
    // is normalised, the empty piece left by the final newline is dropped so that rewriting adds
    // no blank line.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString IniFile::readString(const QString &section, const QString &name, const QString &defaultValue) const
{
    // Lines before the first header belong to no section. inSection is recomputed at every header,
    // so a section that appears twice is searched in both places and the first match wins. A
    // missing file gives the default.
    bool inSection = false;
    for (const QString &line : readLines()) {
        const QString trimmed = line.trimmed();
        if (isSectionLine(trimmed)) {
            inSection = sectionName(trimmed).compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        QString n, v;
        if (inSection && splitPair(line, &n, &v) && n.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    }
    return defaultValue;
}

int IniFile::lookupLine(const QStringList &lines, const QString &name)
{
    for (int i = 0; i < lines.size(); ++i) {
        if (isSectionLine(lines[i].trimmed()))
            continue;
        QString n, v;
        if (splitPair(lines[i], &n, &v) && n.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString IniFile::lookupValue(const QString &name) const
{
    const QStringList lines = readLines();
    const int i = lookupLine(lines, name);
    QString n, v;
    if (i >= 0)
        splitPair(lines[i], &n, &v);
    // An empty string both when the name is absent and when its value is empty.
    return v;
}

bool IniFile::writeLookupValue(const QString &name, const QString &value, const QString &section)
{
    QStringList lines = readLines();
    const int i = lookupLine(lines, name);
    // When no line anywhere has the name, it is added to the given section. Otherwise only the
    // value of the first match is replaced, keeping that line's name spelling and its section.
    if (i < 0)
        return writeString(section, name, value);
    QString n, v;
    splitPair(lines[i], &n, &v);
    lines[i] = n + QLatin1Char('=') + value;
    return writeLines(lines);
}

bool IniFile::writeLines(const QStringList &lines)
{
    // The parent directory is created first. QSaveFile writes to a temporary file and replaces the
    // target only on commit, so a failed write leaves the old file intact and returns false.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write((lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n")).toUtf8());
    return f.commit();
}

bool IniFile::writeString(const QString &section, const QString &name, const QString &value)
{
    QStringList lines = readLines();
    int sectionStart = -1; // index of the section header
    int insertAt = -1;     // where a new name goes: after the section's last non-blank line
    bool written = false;
    // With "[A]", "x=1", "", "[B]", writing y into A sets insertAt to 2, just after "x=1". The
    // blank line before "[B]" therefore stays as the separator.
    for (int i = 0; i < lines.size(); ++i) {
        const QString trimmed = lines[i].trimmed();
        if (isSectionLine(trimmed)) {
            // Stops at the next header, so only the first occurrence of the section is searched or
            // extended.
            if (sectionStart >= 0)
                break; // left our section
            if (sectionName(trimmed).compare(section, Qt::CaseInsensitive) == 0) {
                sectionStart = i;
                insertAt = i + 1;
            }
            continue;
        }
        if (sectionStart < 0)
            continue;
        if (!trimmed.isEmpty())
            insertAt = i + 1;
        QString n, v;
        if (splitPair(lines[i], &n, &v) && n.compare(name, Qt::CaseInsensitive) == 0) {
            lines[i] = n + QLatin1Char('=') + value;
            written = true;
            break;
        }
    }
    if (!written) {
        if (sectionStart < 0) {
            // A new section is appended at the end, after a blank separator line unless the file
            // already ends with one.
            if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
                lines << QString();
            lines << QLatin1Char('[') + section + QLatin1Char(']');
            lines << name + QLatin1Char('=') + value;
        } else {
            lines.insert(insertAt, name + QLatin1Char('=') + value);
        }
    }
    return writeLines(lines);
}

} // namespace zq::session
