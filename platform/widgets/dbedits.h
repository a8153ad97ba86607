#pragma once

// All data-aware controls.
#include "platform/widgets/dbbuttonedit.h"
#include "platform/widgets/dbcheckbox.h"
#include "platform/widgets/dbcombobox.h"
#include "platform/widgets/dbcontrol.h"
#include "platform/widgets/dbdateedit.h"
#include "platform/widgets/dblineedit.h"
#include "platform/widgets/dblookupcombo.h"
#include "platform/widgets/dbmemo.h"
#include "platform/widgets/dbspinbox.h"
#include "platform/widgets/enternavigator.h"
#include "platform/widgets/fieldlink.h"
