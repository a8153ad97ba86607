#pragma once

#include "client/masterdata/searchmodalfrm.h"

namespace zq::masterdata
{

// The tree picker of the code tables: the kind chooses the table ("itemtype", "depart",
// "pub_project", compared without regard to case; anything else: the item categories).
class TSearchItemTypeFrm : public TSearchModalFrm
{
    Q_OBJECT
public:
    explicit TSearchItemTypeFrm(QWidget *parent = nullptr);
    void setKind(const QString &kind);
    QString kind() const { return m_kind; }

    // The picker's settings of a kind (display-free; the department kind reads the scope of the
    // shared department dataset).
    static SearchModalSettings settingsOfKind(const QString &kind);

private:
    QString m_kind;
};

} // namespace zq::masterdata
