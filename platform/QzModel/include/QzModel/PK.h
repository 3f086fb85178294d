// The modelling library's PK interface: every family header in one include.
// Each function answers PK_ERROR_no_errors or an error code after calling the error handler.
#pragma once

#include "QzModel/PK_types.h"
#include "QzModel/PK_session.h"
#include "QzModel/PK_partition.h"
#include "QzModel/PK_attrib.h"
#include "QzModel/PK_entity.h"
#include "QzModel/PK_topol.h"
#include "QzModel/PK_body.h"
#include "QzModel/PK_boolean.h"
#include "QzModel/PK_sweep.h"
#include "QzModel/PK_offset.h"
#include "QzModel/PK_section.h"
#include "QzModel/PK_extrude.h"
#include "QzModel/PK_part.h"
#include "QzModel/PK_geom.h"
#include "QzModel/PK_topol_edit.h"
#include "QzModel/PK_blend.h"
#include "QzModel/PK_imprint.h"
#include "QzModel/PK_facet.h"
#include "QzModel/PK_replace_surfs.h"
