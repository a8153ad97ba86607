/*
 * Connects every document window class and register class to its registry by name. Register
 * classes go to the session window registry as a part wrapped in a ComDcView. Document windows go
 * to the document window factory as dialogs that receive the request through applyRequest. The
 * three templates differ only in what they construct and which registry they fill; the cash
 * section adds two entries written out by hand. registerDocumentWindows has to run before anything
 * asks for these classes by name, since CreateDocumentWindow returns null for a class not yet
 * registered.
 */
#include "client/documents/documentwindows.h"

#include "client/data/data.h"
#include "client/data/windowregistry.h"
#include "client/documents/comdcview.h"
#include "client/documents/documentwindowfactory.h"
#include "client/documents/frmarapfykzwork.h"
#include "client/documents/frmarappurwork.h"
#include "client/documents/frmarapqtsrwork.h"
#include "client/documents/frmarapsalwork.h"
#include "client/documents/frmarapyhck.h"
#include "client/documents/frmcgdd.h"
#include "client/documents/frmcgddzb.h"
#include "client/documents/frmcgfk.h"
#include "client/documents/frmfykz.h"
#include "client/documents/frmpd.h"
#include "client/documents/frmpdwork.h"
#include "client/documents/frmproductin.h"
#include "client/documents/frmproductinwork.h"
#include "client/documents/frmpurin.h"
#include "client/documents/frmpurinwork.h"
#include "client/documents/frmpurout.h"
#include "client/documents/frmpuroutwork.h"
#include "client/documents/frmqtkcbd.h"
#include "client/documents/frmqtsr.h"
#include "client/documents/frmsalin.h"
#include "client/documents/frmsalinwork.h"
#include "client/documents/frmsalount.h"
#include "client/documents/frmsalountwork.h"
#include "client/documents/frmstockdb.h"
#include "client/documents/frmstockdbwork.h"
#include "client/documents/frmstockll.h"
#include "client/documents/frmstockllwork.h"
#include "client/documents/frmstocktl.h"
#include "client/documents/frmstocktlwork.h"
#include "client/documents/frmxsdd.h"
#include "client/documents/frmxsddzb.h"
#include "client/documents/frmxssk.h"
#include "client/documents/frmyhckqkck.h"
#include "client/masterdata/comjbzlview.h"
#include "platform/dataset/clientdataset.h"

namespace zq::documents
{

namespace
{

// A register class: its part shown in the register view, with the menu's kind.
template <class Register> void registerRegister(const char *className)
{
    zq::session::RegisterWindowClass(QLatin1String(className), [](const zq::session::WindowRequest &request) {
        // Each request builds a fresh part, which is moved into the view.
        auto part = std::make_unique<Register>();
        // An empty mode keeps the part's own default FKind.
        if (!request.mode.isEmpty())
            part->FKind = request.mode;
        return new ComDcView(std::move(part), request.parent);
    });
}

// A document window class, opened by registers and drill-down through the window factory.
template <class Window> void registerDocument(const char *windowClass)
{
    RegisterDocumentWindow(QLatin1String(windowClass), [](const DocumentWindowRequest &request) -> QDialog * {
        // The dialog gets the request's parent, yet the factory's caller still deletes it, as
        // ShowDocumentWindow does through its unique_ptr.
        auto *window = new Window(request.parent);
        // The request reaches the window only after construction, through applyRequest.
        window->applyRequest(request);
        return window;
    });
}

// A document window of several kinds: the request's kind is chosen when it is made.
template <class Window> void registerKindDocument(const char *windowClass)
{
    RegisterDocumentWindow(QLatin1String(windowClass), [](const DocumentWindowRequest &request) -> QDialog * {
        // Unlike registerDocument, the kind is passed to the constructor rather than only through
        // applyRequest; it may be empty when the caller knows none.
        auto *window = new Window(request.kind, request.parent);
        window->applyRequest(request);
        return window;
    });
}

// Expenses, other income and the bank deposit/drawing records. The bank record view shows the
// record the drill-down left current in its dataset.
void registerCashWindows()
{
    registerRegister<TfrmArapFykzWork>("TfrmArapFykzWork");
    registerRegister<TfrmArapQtsrWork>("TfrmArapQtsrWork");
    registerDocument<TfrmFykz>("TfrmFykz");
    registerDocument<TfrmQtsr>("TfrmQtsr");
    // The bank record list is a master-data style view, so it is wrapped in ComJbzlView directly
    // instead of going through registerRegister, and the request's mode is not used.
    zq::session::RegisterWindowClass(QStringLiteral("TfrmArapYhck"), [](const zq::session::WindowRequest &r) {
        return new zq::masterdata::ComJbzlView(std::make_unique<TfrmArapYhck>(), r.parent);
    });
    RegisterDocumentWindow(
        QStringLiteral("TfrmYhckqkCk"), [](const DocumentWindowRequest &request) -> QDialog * {
            auto *view = new TfrmYhckqkCk(request.parent);
            zq::session::TData *data = zq::session::TData::instance();
            zq::dataset::ClientDataSet *records = data ? data->dataSet(QStringLiteral("Yhckqk")) : nullptr;
            // Without a data module or an open, non-empty Yhckqk dataset, the view comes back with
            // nothing loaded.
            if (records && records->isActive() && !records->isEmpty())
                view->load(records->fieldByName(QStringLiteral("ID")).asInteger());
            return view;
        });
}

} // namespace

// Registering a document window class again replaces its factory (QHash::insert), so the last
// registration of a name wins.
void registerDocumentWindows()
{
    registerRegister<TfrmPurInWork>("TfrmPurInWork");
    registerRegister<TfrmPurOutWork>("TfrmPurOutWork");
    registerRegister<TfrmCgddzb>("TfrmCgddzb");
    registerDocument<TfrmPurIn>("TfrmPurIn");
    registerDocument<TfrmPurOut>("TfrmPurOut");
    registerDocument<TfrmCgdd>("TfrmCgdd");
    registerRegister<TfrmSalOuntWork>("TfrmSalOuntWork");
    registerRegister<TfrmSalInWork>("TfrmSalInWork");
    registerRegister<TfrmXsddzb>("TfrmXsddzb");
    registerDocument<TfrmSalOunt>("TfrmSalOunt");
    registerDocument<TfrmSalIn>("TfrmSalIn");
    registerDocument<TfrmXsdd>("TfrmXsdd");
    registerRegister<TfrmArapSalWork>("TfrmArapSalWork");
    registerRegister<TfrmArapPurWork>("TfrmArapPurWork");
    registerDocument<TfrmXssk>("TfrmXssk");
    registerDocument<TfrmCgfk>("TfrmCgfk");
    registerRegister<TfrmStockLlWork>("TfrmStockLlWork");
    registerRegister<TfrmStockTlWork>("TfrmStockTlWork");
    registerRegister<TfrmProductInWork>("TfrmProductInWork");
    registerRegister<TFrmPdWork>("TFrmPdWork");
    registerRegister<TfrmStockdbWork>("TfrmStockdbWork");
    // These four windows show several kinds; a drill-down fills their kind from the master row's
    // column chosen by kindColumnOf.
    registerKindDocument<TfrmStockLl>("TfrmStockLl");
    registerDocument<TfrmStockTl>("TfrmStockTl");
    registerKindDocument<TfrmProductIn>("TfrmProductIn");
    registerKindDocument<TFrmpd>("TFrmpd");
    registerKindDocument<TfrmStockdb>("TfrmStockdb");
    registerDocument<TfrmQtkcbd>("TfrmQtkcbd");
    registerCashWindows();
}

} // namespace zq::documents
