#pragma once

// Every report window of the account ledgers, for the report table.
#include "client/reports/frmrptszhz.h"
#include "client/reports/frmrptszlsz.h"
#include "client/reports/frmrptszmx.h"
#include "client/reports/frmrptxjyhhz.h"
#include "client/reports/frmrptyfkzb.h"
#include "client/reports/frmrptyskzb.h"
#include "client/reports/frmyfkmx.h"
#include "client/reports/frmyskmx.h"
