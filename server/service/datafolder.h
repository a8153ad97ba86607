#pragma once

#include <QString>

namespace zq::service
{

// The server's data folder: ZqSys.db (registry), ZqData.db (template of a new account set),
// one sub-folder per account number holding ZqData.db, and Backup/ for backups.
class DataFolder
{
public:
    explicit DataFolder(const QString &root);

    QString root() const { return m_root; }
    QString systemDbPath() const;                          // <root>/ZqSys.db
    QString templateDbPath() const;                        // <root>/ZqData.db
    QString accountDbPath(const QString &accountNo) const; // <root>/<accountNo>/ZqData.db
    QString backupDir() const;                             // <root>/Backup

    // Creates the folder, ZqSys.db and the template ZqData.db where missing; never overwrites.
    // Throws storage::StorageError on failure.
    void ensure();
    // Creates (when missing) the demo account set "001" "演示帐套": its registry row and
    // its database filled with the seeds and the demo company's master data.
    void ensureDemoAccount();

    // True when accountNo is a plain folder name (not empty, no separators, not "." or "..")
    // and not one of the server's own folders (Backup, Deleted).
    static bool isPlainAccountNo(const QString &accountNo);

private:
    QString m_root;
};

} // namespace zq::service
