// The program-wide state the database layer and everything above it share:
// the database root, the current conference, the loaded area list and the
// settings of YORL.CFG in force.
#pragma once

#include <cstdint>

#include "core/area_record.h"
#include "core/yorl_cfg.h"

namespace yorl {

// Database root: the directory of the program file, or YORL_DIR; a DOS path
// without a trailing backslash ("C:\YORL"). Paths are built as "%s\MAIN\...".
extern char YORL_Dir[80];

// The conference whose area list is loaded (0 = main board, -1 = none).
extern int16_t Conference;

// The loaded area list: entries 0 .. Number_Areas - 1 (the last two are the
// upload areas); entry 500 is the spare slot of the add and move operations.
extern arealist* area[kMaxAreas + 1];
extern int16_t Number_Areas;

// The settings of YORL.CFG in force (ListingName, Def_Op1, AllUpper, ...).
// The viewer table lives in the toolkit (ui/viewer.h `viewers`) and the video
// state in ui/screen.h; the configuration loader keeps them in step.
extern YorlConfig Settings;

// The area being worked on (the File Manager's area); the area chooser
// starts on it.
extern int16_t Areanumber;

// 1 = never write DLPATH.LST (the command-line option I).
extern int16_t Exclude_DLPATH;

// The default sort settings of a blank area record, from Settings.
SortDefaults sort_defaults();

}  // namespace yorl
