#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace zq::dataset
{
class ClientDataSet;
}

namespace zq::session
{

// One department row as the scope walk sees it.
struct DepartmentRow {
    QString id;
    QString parentCode;
    QString name;
};

// The session's permission object: rights of the object last loaded, audit levels, the
// company settings of CompanyInfo and the department scope of the user's group.
// "SYS" (any case) is the built-in administrator and bypasses every check and scope.
class TSystemFunctionRight
{
public:
    TSystemFunctionRight();

    // Rights for the object last loaded by LoadObjectRights.
    bool CanInsert = false;
    bool CanDelete = false;
    bool CanAudit = false;
    bool CanUnAudit = false;
    bool CanPrint = false;
    bool AuditAllowed = false;
    QStringList AuditLevels;
    QStringList AccessibleObjects;

    // Company settings.
    int fAuditNum = 1;
    QString fCompanyName;
    bool fIsAutoAlarm = false;
    QString fExportModalFile;
    int fExportModalRow = 0;
    bool fIsOrderKC = false;
    QString fExcelPageSetup;
    // Page margins (top, bottom, left, right, header, footer) in centimetres.
    double PageMargins[6] = {1.5, 1.5, 1, 1, 0.5, 0.5};

    // Department scope. An empty scope reads as "sees nothing": DeptIds is then "-1", which no
    // department has, so every statement built from it stays valid and returns no rows.
    QString DeptId;
    QString DeptIds = QStringLiteral(" select id from bm ");
    QString CkSql = QStringLiteral(" select * from CK ");
    QString CkFrom = QStringLiteral(" CK C ");
    QString BmSql =
        QStringLiteral(" SELECT A.MC  AS ParentName, C.* FROM BM C LEFT JOIN  BM  A ON C.ParentCode=A.ID");
    QString BmFrom = QStringLiteral(" BM C ");
    QString BmTreeSql = QStringLiteral(" select id,mc,ParentCode  FROM BM  ");
    QString YgSql = QStringLiteral("select XM from YG  order by XM ");

    // Reads the FuncItems of the group's row for the object through the given dataset.
    void LoadObjectRights(const QString &group, const QString &userCode, zq::dataset::ClientDataSet &dataSet,
                          const QString &objectName);
    // The rights of a FuncItems text (no database involved).
    void ApplyFuncItems(const QString &funcItems);
    bool CanAuditLevel(const QString &userCode, int level);
    void LoadCompanySettings();
    // Applies six margins from a comma list when it holds more than five entries.
    void ApplyPageSetup(const QString &list);
    void ApplyDepartmentScope(const QString &userCode, const QString &group);
    // Builds the scope statements from a comma list of department IDs (empty: sees nothing).
    void SetDepartmentScope(const QString &deptIds);

    // Values of column ("id", "mc" (quoted), "ParentCode") of the rows at or below root.
    static QStringList CollectSubtree(const QString &root, const QString &column,
                                      const std::vector<DepartmentRow> &rows);
    static QStringList CollectSubtree(const QString &root, const QString &column, const QString &query);
    QString ScopeDepartmentNames();

private:
    QString m_deptNames;
    bool m_deptNamesKnown = false;
    bool m_scoped = false; // a department scope applies (not the administrator)
};

inline bool isAdministratorCode(const QString &userCode)
{
    return userCode.compare(QLatin1String("SYS"), Qt::CaseInsensitive) == 0;
}

} // namespace zq::session
