/*
 * Maps window class names to factories in the session's window registry. List classes are wrapped
 * in a ComJbzlView and tree code tables in a TTreeModelFrm; each receives a freshly made part and
 * the request's parent. The spreadsheet import is created through CreateTranExcel with the
 * request's mode. registerMasterDataWindows has to run before any of these names can be opened by
 * name.
 */
#include "client/masterdata/masterdatawindows.h"

#include "client/data/windowregistry.h"
#include "client/masterdata/comjbzlview.h"
#include "client/masterdata/departfrm.h"
#include "client/masterdata/frmaraptype.h"
#include "client/masterdata/frmarapzclb.h"
#include "client/masterdata/frmarapzh.h"
#include "client/masterdata/frmarea.h"
#include "client/masterdata/frmcjcode.h"
#include "client/masterdata/frmcust.h"
#include "client/masterdata/frmeemployee.h"
#include "client/masterdata/frmhp.h"
#include "client/masterdata/frmqtkcbdlx.h"
#include "client/masterdata/frmstockcode.h"
#include "client/masterdata/frmtranexcel.h"
#include "client/masterdata/frmvendcust.h"
#include "client/masterdata/itemtypefrm.h"
#include "client/masterdata/pub_projectfrm.h"
#include "client/masterdata/treemodelfrm.h"

namespace zq::masterdata
{

namespace
{

// A list window class: its part shown in the list view.
template <class List> void registerList(const char *className)
{
    // Each request builds a new part, which the view receives as a unique_ptr and so owns.
    zq::session::RegisterWindowClass(QLatin1String(className), [](const zq::session::WindowRequest &request) {
        return new ComJbzlView(std::make_unique<List>(), request.parent);
    });
}

// A tree code-table window class: its part shown in the tree window.
template <class Part> void registerTree(const char *className)
{
    zq::session::RegisterWindowClass(QLatin1String(className),
                                     [](const zq::session::WindowRequest &request) -> QDialog * {
                                         return new TTreeModelFrm(std::make_unique<Part>(), request.parent);
                                     });
}

} // namespace

void registerMasterDataWindows()
{
    // Each name registered is the class's own name, so opening by that name creates that class.
    registerList<TfrmArea>("TfrmArea");
    registerList<TfrmCust>("TfrmCust");
    registerList<TfrmVendCust>("TfrmVendCust");
    registerList<TfrmStockCode>("TfrmStockCode");
    registerList<TfrmCjCode>("TfrmCjCode");
    registerList<TfrmEemployee>("TfrmEemployee");
    registerList<TfrmHp>("TfrmHp");
    // These three are tree code tables, so they go to the tree window rather than the list view.
    registerTree<TItemTypeFrm>("TItemTypeFrm");
    registerTree<TDepartFrm>("TDepartFrm");
    registerTree<TPub_ProjectFrm>("TPub_ProjectFrm");
    registerList<TfrmArapZh>("TfrmArapZh");
    registerList<TfrmArapType>("TfrmArapType");
    registerList<TfrmArapZcLb>("TfrmArapZcLb");
    registerList<TfrmQtkcbdlx>("TfrmQtkcbdlx");
    // The spreadsheet import; the menu's mode names the table, the items' import numbers rows.
    zq::session::RegisterWindowClass(
        QStringLiteral("TFrmTranExcel"), [](const zq::session::WindowRequest &r) {
            // The table name "vtx" and the true flag are the same for every request; only the mode
            // and parent vary.
            return CreateTranExcel(QStringLiteral("vtx"), r.mode, true, r.parent);
        });
}

} // namespace zq::masterdata
