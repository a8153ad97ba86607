#pragma once

#include <QString>
#include <functional>

class QDialog;
class QWidget;

namespace zq::documents
{

// How a register or a drill-down asks for a document window.
struct DocumentWindowRequest {
    QString windowClass; // "TfrmPurIn"
    QString kind;        // the window's kind where it has several ("ll", "KCPD"); may be empty
    QString openMode = QStringLiteral("M"); // "A", "I", "M" or "V"
    bool singleBill = false;                // opened on one document only (drill-down)
    QWidget *parent = nullptr;
};

// Creates a document window on the shared master dataset of its kind, positioned where the
// caller left that dataset. The caller shows it modally and deletes it.
using DocumentWindowFactory = std::function<QDialog *(const DocumentWindowRequest &)>;

void RegisterDocumentWindow(const QString &windowClass, DocumentWindowFactory factory);
bool IsDocumentWindowRegistered(const QString &windowClass);
// Creates the window (nullptr for a class nobody registered).
QDialog *CreateDocumentWindow(const DocumentWindowRequest &request);
// Creates it, shows it modally and frees it; a class nobody registered shows "此功能尚未提供"
// and returns false.
bool ShowDocumentWindow(const DocumentWindowRequest &request);

} // namespace zq::documents
