// The configuration of the current conference (AREAINFO.DAT beside its
// AREAS.LST) and the Configure Conference screen.
#pragma once

#include <cstdint>

namespace yorl {

extern char dlpathlist[10][30];
extern char ConfHeaderName[36];
extern char ConfListingName[36];
extern char ConfDirHeader[30];
extern uint8_t dirinfo[10][50];
extern int16_t listmin, listmax;
extern char keyword[10][25];
extern uint16_t LastScanDate, LastAccessDate;
extern char DizPath[60];

// 0 when AREAINFO.DAT was read, -1 when it does not exist (defaults set).
int16_t load_conf_config();
// 0, or -1 when the file could not be created (after the message).
int16_t save_conf_config();
// The Configure Conference form: 0 saved with F10, -1 left with ESC.
int16_t extrapath();
// A hook the File Manager calls after each processed marked file; does nothing.
int16_t QueueIndexRequest(const char* text1, const char* text2, int16_t dest_conf,
                          int16_t dest_area, int16_t operation);

}  // namespace yorl
